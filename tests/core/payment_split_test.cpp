/*
 * Checks how a bill divided over payment methods is judged against the amount and the customer's
 * balance. The first test fixes which problem is reported when several apply, together with the
 * missing or surplus sum. The second looks at the parts that are kept and the credit figures
 * returned with them.
 */
#include "core/payment_split.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

PaymentPart cash(qint64 a)
{
    return {PayMethod::cash, a};
}
PaymentPart card(qint64 a)
{
    return {PayMethod::card, a};
}
PaymentPart credit(qint64 a)
{
    return {PayMethod::credit, a};
}
PaymentPart debt(qint64 a)
{
    return {PayMethod::debt, a};
}

} // namespace

TEST(PaymentSplit, TheFirstProblemOfASplit)
{
    using P = PaymentSplit::Problem;
    struct Case
    {
        std::string what;
        qint64 amount;
        std::vector<PaymentPart> parts;
        std::optional<qint64> balance; // none: no customer
        P problem;
        qint64 remainder;
        qint64 excess;
    };
    // Problems rank in a fixed order: a negative part, then the sum, then a missing customer, then
    // credit above the balance. So 600 and -100 report the negative part although they add up to
    // 500. Credit parts are added up before the comparison: 300 + 200 exceeds a balance of 400.
    // Debt is not limited by the balance. With two parts of kMax the excess is kMax itself, not
    // kMax - 100, so it must not be derived from a sum already held at the bound.
    const std::vector<Case> cases = {
        {"nothing for nothing", 0, {cash(0), card(0)}, std::nullopt, P::none, 0, 0},
        {"cash and card", 500, {cash(300), card(200)}, std::nullopt, P::none, 0, 0},
        {"short", 500, {cash(300)}, std::nullopt, P::remainder, 200, 0},
        {"over", 490, {cash(300), card(200)}, std::nullopt, P::excess, 0, 10},
        {"over beyond 64 bits", 100, {cash(kMax), card(kMax)}, std::nullopt, P::excess, 0, kMax},
        {"a negative part before the sum", 500, {cash(600), card(-100)}, std::nullopt, P::negativePart, 0, 0},
        {"the sum before the customer", 500, {credit(100)}, std::nullopt, P::remainder, 400, 0},
        {"credit without a customer", 500, {credit(500)}, std::nullopt, P::noCustomer, 0, 0},
        {"debt without a customer", 500, {cash(100), debt(400)}, std::nullopt, P::noCustomer, 0, 0},
        {"credit equal to the balance", 500, {credit(500)}, 500, P::none, 0, 0},
        {"credit a toman above the balance", 500, {credit(500)}, 499, P::creditAboveBalance, 0, 0},
        {"credit in two parts above the balance", 500, {credit(300), credit(200)}, 400, P::creditAboveBalance, 0, 0},
        {"debt for a customer in debt", 500, {debt(500)}, -9000, P::none, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PaymentSplit s = checkPaymentSplit(c.amount, c.parts, c.balance);
        EXPECT_EQ(s.problem, c.problem);
        EXPECT_EQ(s.remainder, c.remainder);
        EXPECT_EQ(s.excess, c.excess);
    }
}

TEST(PaymentSplit, KeptPartsAndTheCreditOnOffer)
{
    // Zero parts are dropped and the others keep their order. The credit used is 500, while the
    // credit on offer is the whole balance of 700.
    const PaymentSplit s = checkPaymentSplit(900, {cash(0), card(400), debt(0), credit(500)}, 700);
    EXPECT_EQ(s.parts, (std::vector<PaymentPart>{card(400), credit(500)}));
    EXPECT_EQ(s.credit, 500);
    EXPECT_EQ(s.creditAvailable, 700);
    // A customer in debt has no credit to offer.
    EXPECT_EQ(checkPaymentSplit(900, {credit(900)}, -300).creditAvailable, 0);
}
