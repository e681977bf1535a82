#pragma once

#include "core/models.h"

#include "core/launcher_palette.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>

#include <functional>
#include <vector>

class BalancePill;

// The customers page's list: one painted row per customer (person icon, name,
// phone, masked national id, note, balance pill, chevron), 1-px dividers
// between rows. Only the rows in view are painted, so thousands of customers
// cost no widgets. A tap on a row hands its customer to the tap action.
class CustomerListView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 58;

    explicit CustomerListView(QWidget *parent = nullptr);

    void setCustomers(std::vector<Customer> customers);
    const std::vector<Customer> &customers() const { return m_customers; }
    void setOnTap(std::function<void(const Customer &)> onTap);

    // The row's rectangle in the viewport, for tests; empty when out of range.
    QRect rowRect(int index) const;
    // The row under a viewport point, or -1.
    int rowAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateScrollRange();
    void setHovered(int row);
    // The balance pill of a balance as a picture, kept per palette.
    const QPixmap &pillPicture(qint64 balance, const PalettePtr &palette);

    std::vector<Customer> m_customers;
    std::function<void(const Customer &)> m_onTap;
    BalancePill *m_pill; // drawn into pictures for the rows, never shown itself
    QHash<qint64, QPixmap> m_pills;
    PalettePtr m_pillPalette;
    qreal m_pillRatio = 0;
    int m_hovered = -1;
    int m_pressed = -1;
};
