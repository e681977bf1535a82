#pragma once

#include "core/models.h"

#include <QAbstractScrollArea>

#include <functional>
#include <utility>
#include <vector>

// The customers found by a search, as rows made only for what is in view:
// a person icon, the name in bold, the phone under it (Persian digits, left
// to right) and the balance pill at the end, with thin dividers between the
// rows. At most 300 px high; fewer rows shrink it. A tap on a row chooses its
// customer.
class CustomerRows : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 60;
    static constexpr int maxHeight = 300;

    explicit CustomerRows(std::function<void(const Customer &)> onTap, QWidget *parent = nullptr);

    void setCustomers(std::vector<Customer> customers);
    const std::vector<Customer> &customers() const { return m_customers; }
    // The row widget showing the customer at index, made when it is in view;
    // null otherwise.
    QWidget *rowWidget(std::size_t index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    void layoutRows();

    std::function<void(const Customer &)> m_onTap;
    std::vector<Customer> m_customers;
    // Row widgets in use, by customer index; spare ones wait hidden.
    std::vector<std::pair<std::size_t, QWidget *>> m_rows;
    std::vector<QWidget *> m_spare;
};
