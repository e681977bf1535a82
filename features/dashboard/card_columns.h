#pragma once

#include <QLayout>
#include <QList>

#include <optional>

// Lays the dashboard's cards out in columns: card i goes into column i mod
// N, each column stacks its cards 14 px apart at its full width, and the N
// columns share the width equally, 14 px apart, aligned at the top. N is
// fixed when given, else it follows the width (columnsFor).
class CardColumns : public QLayout
{
public:
    static constexpr int gap = 14;

    explicit CardColumns(QWidget *parent = nullptr, std::optional<int> columns = std::nullopt);
    ~CardColumns() override;

    // The columns for a body of this width: 3 from 880 + 36 px, 2 from
    // 560 + 36, else 1.
    static int columnsFor(int bodyWidth);
    // Columns counted from the layout's own width, which is the body's less
    // its 18 px sides.
    static int columnsForInner(int innerWidth) { return columnsFor(innerWidth + 36); }

    void setColumns(std::optional<int> columns);
    // The columns used at this width.
    int columnsAt(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    std::optional<int> m_columns;
};
