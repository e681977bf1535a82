#pragma once

#include "core/launcher_palette.h"
#include "core/models.h"
#include "ui/kit/row_list_view.h"

#include <QHash>
#include <QPixmap>

#include <functional>
#include <vector>

class BalancePill;

// The customers page's list: one painted row per customer (person icon, name,
// phone, masked national id, note, balance pill, chevron), 1-px dividers
// between rows. A tap on a row hands its customer to the tap action.
class CustomerListView : public RowListView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 58;

    explicit CustomerListView(QWidget *parent = nullptr);

    void setCustomers(std::vector<Customer> customers);
    const std::vector<Customer> &customers() const { return m_customers; }
    void setOnTap(std::function<void(const Customer &)> onTap);

protected:
    int rowCount() const override { return int(m_customers.size()); }
    void paintRow(QPainter &painter, int index, const QRectF &row) override;
    void tapRow(int index, const QPoint &at) override;

private:
    // The balance pill of a balance as a picture, kept per palette.
    const QPixmap &pillPicture(qint64 balance, const PalettePtr &palette);

    std::vector<Customer> m_customers;
    std::function<void(const Customer &)> m_onTap;
    BalancePill *m_pill; // drawn into pictures for the rows, never shown itself
    QHash<qint64, QPixmap> m_pills;
    PalettePtr m_pillPalette;
    qreal m_pillRatio = 0;
};
