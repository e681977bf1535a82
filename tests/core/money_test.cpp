/*
 * Checks 64-bit money arithmetic in its two styles: the checked functions answer nullopt when a
 * result does not fit, while the held ones stop at the nearest bound. The last test covers what
 * remains of a total after a discount. Each test walks a table of named cases, and the tables lean
 * on the two ends of the qint64 range, where plain arithmetic would overflow.
 */
#include "core/money.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

TEST(Money, CheckedArithmeticRefusesWhatCannotBeHeld)
{
    struct Case
    {
        std::string what;
        std::optional<qint64> got;
        std::optional<qint64> expected;
    };
    // The calls run while the table is built, so the loop merely compares results. The product row
    // uses kMax / 2 + 1, which is 2^62; doubled it gives 2^63, one more than kMax.
    const std::vector<Case> cases = {
        {"sum", addMoney(2, 3), 5},
        {"sum past the greatest", addMoney(kMax, 1), std::nullopt},
        {"sum past the least", addMoney(kMin, -1), std::nullopt},
        {"difference", subMoney(2, 3), -1},
        {"difference past the greatest", subMoney(0, kMin), std::nullopt},
        {"difference past the least", subMoney(kMin, 1), std::nullopt},
        {"product", mulMoney(-4, 5), -20},
        {"product past the greatest", mulMoney(kMax / 2 + 1, 2), std::nullopt},
    };
    for (const Case &c : cases) {
        // Adds the row's name to a failure message, since all rows share one EXPECT line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Money, HeldArithmeticStopsAtTheBoundItRunsInto)
{
    struct Case
    {
        std::string what;
        qint64 got;
        qint64 expected;
    };
    // Subtracting kMin adds 2^63. From -1 that lands exactly on kMax and fits, while from 1 it
    // overflows and is held there. kMin has no positive counterpart, so its magnitude, its debt
    // and its product with -1 end at kMax too.
    const std::vector<Case> cases = {
        {"sum within", addMoneyHeld(-5, 3), -2},
        {"sum up", addMoneyHeld(kMax, 1), kMax},
        {"sum down", addMoneyHeld(kMin, -1), kMin},
        {"difference within", subMoneyHeld(5, 8), -3},
        {"difference up", subMoneyHeld(1, kMin), kMax},
        {"difference of the least from a negative", subMoneyHeld(-1, kMin), kMax},
        {"difference down", subMoneyHeld(kMin, 1), kMin},
        {"product within", mulMoneyHeld(-4, 5), -20},
        {"product up", mulMoneyHeld(kMax, 2), kMax},
        {"product of two negatives up", mulMoneyHeld(kMin, -1), kMax},
        {"product down", mulMoneyHeld(kMax, -2), kMin},
        {"magnitude of a negative", moneyMagnitude(-7), 7},
        {"magnitude of the least", moneyMagnitude(kMin), kMax},
        {"debt of a negative balance", debtOf(-2500), 2500},
        {"debt of a credit", debtOf(400), 0},
        {"debt of the least balance", debtOf(kMin), kMax},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Money, WhatIsLeftAfterADiscount)
{
    struct Case
    {
        std::string what;
        qint64 total;
        qint64 discount;
        qint64 expected;
    };
    // The result has a floor of 0 but no ceiling at the total: 15000 less -500 is 15500. With kMin
    // as the discount the difference exceeds 64 bits and is held at kMax.
    const std::vector<Case> cases = {
        {"no discount", 15000, 0, 15000},
        {"a discount", 15000, 5000, 10000},
        {"the whole total", 15000, 15000, 0},
        {"above the total", 15000, 20000, 0},
        {"the greatest discount", 15000, kMax, 0},
        {"a negative discount raises it", 15000, -500, 15500},
        {"a negative discount beyond 64 bits", 15000, kMin, kMax},
        {"the greatest total", kMax, 1000, kMax - 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(afterDiscount(c.total, c.discount), c.expected);
    }
}
