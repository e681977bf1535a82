/*
 * Drops zero parts, sums the rest without wrapping, totals credit and debt separately and reports
 * the first problem found. A negative part ends the check before any summing, leaving remainder
 * and excess at 0, so callers must look at problem and not at sumsUp() alone.
 */
#include "core/payment_split.h"

#include "core/money.h"

#include <algorithm>
#include <limits>

PaymentSplit checkPaymentSplit(qint64 amount, const std::vector<PaymentPart> &parts,
                               std::optional<qint64> customerBalance)
{
    PaymentSplit out;
    out.creditAvailable = std::max<qint64>(customerBalance.value_or(0), 0);
    bool negative = false;
    for (const PaymentPart &part : parts) {
        if (part.amount == 0)
            continue;
        out.parts.push_back(part);
        negative = negative || part.amount < 0;
    }
    if (negative) {
        out.problem = PaymentSplit::Problem::negativePart;
        return out;
    }

    // Every part is above 0 here: a sum beyond 64 bits is an excess of at
    // least what 64 bits hold, and credit and debt stay below the sum.
    qint64 sum = 0;
    bool over = false;
    for (const PaymentPart &part : out.parts) {
        const std::optional<qint64> next = addMoney(sum, part.amount);
        over = over || !next;
        // After an overflow the sum stays at the maximum, since adding another positive part
        // overflows again.
        sum = next.value_or(std::numeric_limits<qint64>::max());
        if (part.method == PayMethod::credit)
            out.credit = addMoneyHeld(out.credit, part.amount);
        else if (part.method == PayMethod::debt)
            out.debt = addMoneyHeld(out.debt, part.amount);
    }
    if (over || sum > amount)
        out.excess = over ? std::numeric_limits<qint64>::max() : subMoneyHeld(sum, amount);
    else if (sum < amount)
        out.remainder = subMoneyHeld(amount, sum);

    // The sum is judged before the customer: an amount of 100 paid by 60 credit and 30 cash
    // reports a remainder of 10, even without a customer. Testing for noCustomer first also
    // ensures customerBalance holds a value when it is dereferenced.
    if (out.remainder > 0)
        out.problem = PaymentSplit::Problem::remainder;
    else if (out.excess > 0)
        out.problem = PaymentSplit::Problem::excess;
    else if ((out.credit >= 1 || out.debt >= 1) && !customerBalance)
        out.problem = PaymentSplit::Problem::noCustomer;
    else if (out.credit >= 1 && *customerBalance < out.credit)
        out.problem = PaymentSplit::Problem::creditAboveBalance;
    return out;
}
