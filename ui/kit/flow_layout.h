#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows that wrap onto as many lines as the width needs,
// from the leading edge (the right one in a right-to-left widget), with fixed
// gaps between items and between lines. Hidden widgets take no room; a widget
// added shows at once unless it was hidden on purpose.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    void setSpacings(int horizontal, int vertical);
    int horizontalSpacing() const { return m_h; }
    int verticalSpacing() const { return m_v; }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    // Takes every item out; their widgets are hidden and deleted later.
    void clear();

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_h;
    int m_v;
};
