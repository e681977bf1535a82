/*
 * Checks the till arithmetic: a count's verdict, signed difference and magnitude, the way back
 * from a stored difference, and a revenue sum, each also at the ends of the 64-bit range.
 */
#include "core/register_figures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

TEST(RegisterFigures, CountedCashAgainstTheExpected)
{
    using V = CashCount::Verdict;
    struct Case
    {
        std::string what;
        qint64 expected;
        qint64 counted;
        CashCount count;
    };
    // The last two rows pin the clamping: kMax - (-1) is one past kMax and stays kMax, while kMin
    // - kMax stays kMin, whose magnitude is given as kMax because qint64 cannot hold its true
    // value.
    const std::vector<Case> cases = {
        {"exact", 50000, 50000, {V::exact, 0, 0}},
        {"nothing taken, nothing counted", 0, 0, {V::exact, 0, 0}},
        {"shortfall", 50000, 40000, {V::shortfall, -10000, 10000}},
        {"surplus", 50000, 52500, {V::surplus, 2500, 2500}},
        {"a surplus beyond 64 bits", -1, kMax, {V::surplus, kMax, kMax}},
        {"a shortfall beyond 64 bits", kMax, kMin, {V::shortfall, kMin, kMax}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(countCash(c.expected, c.counted), c.count);
        // A stored difference reads as the count it came from.
        EXPECT_EQ(cashCountOf(c.count.diff), c.count);
    }
}

TEST(RegisterFigures, RevenueIsSessionsAndSales)
{
    RegisterSummary s;
    s.cash = 70000;
    s.topups = 50000;
    s.sessions = 30000;
    s.sales = 12000;
    EXPECT_EQ(registerRevenue(s), 42000);
    // Adding the 12000 of sales must stop at kMax, not wrap.
    s.sessions = kMax;
    EXPECT_EQ(registerRevenue(s), kMax);
}
