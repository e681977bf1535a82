#pragma once

#include "core/models.h"
#include "features/common/pill.h"

// A customer's balance as a pill: debt in the danger colour with a warning
// triangle, settled muted, credit in the success colour (both with a wallet).
class BalancePill : public Pill
{
    Q_OBJECT

public:
    // balance: the customer's balance in toman (credit above zero, debt below).
    explicit BalancePill(qint64 balance, QWidget *parent = nullptr);
    explicit BalancePill(const Customer &customer, QWidget *parent = nullptr)
        : BalancePill(customer.balance, parent)
    {
    }

    void setBalance(qint64 balance);
    qint64 balance() const { return m_balance; }

private:
    qint64 m_balance = 0;
};
