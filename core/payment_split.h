#pragma once

#include "core/models.h"

#include <optional>
#include <vector>

// How a payment split stands against the amount it pays: the one rule that the
// payment editor shows and the store enforces when it records a payment.
struct PaymentSplit
{
    // The first thing wrong with the split, in the order they are checked.
    enum class Problem
    {
        none,
        negativePart,       // a part below 0
        remainder,          // the parts add up to less than the amount
        excess,             // to more (also beyond 64 bits)
        noCustomer,         // credit or debt without a customer
        creditAboveBalance, // credit beyond the customer's balance
    };

    Problem problem = Problem::none;
    std::vector<PaymentPart> parts; // the parts that are not 0, in their order
    qint64 remainder = 0;           // amount − sum while above 0
    qint64 excess = 0;              // sum − amount while above 0, held at the greatest amount
    qint64 credit = 0;              // the credit parts summed
    qint64 debt = 0;                // the debt parts summed
    qint64 creditAvailable = 0;     // the customer's balance above 0, else 0

    bool sumsUp() const { return remainder == 0 && excess == 0; }
};

// Checks parts against an amount; customerBalance is the balance of the
// chosen customer, none without one.
PaymentSplit checkPaymentSplit(qint64 amount, const std::vector<PaymentPart> &parts,
                               std::optional<qint64> customerBalance);
