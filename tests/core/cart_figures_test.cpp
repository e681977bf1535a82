/*
 * Pins down the qint64 arithmetic of a cart: the sum of price times quantity, what is left to pay
 * after a discount, and the answers where a result no longer fits.
 */
#include "core/cart_figures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Half of this plus one is 2^62, so a quantity of 2 gives 2^63, one more than a qint64 can hold.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

} // namespace

TEST(CartFigures, SubtotalAndPayable)
{
    struct Case
    {
        std::string what;
        std::vector<CartEntry> entries;
        qint64 discount;
        std::optional<qint64> subtotal; // none: cannot be held
        CartFigures expected;
    };
    const std::vector<Case> cases = {
        {"empty cart", {}, 0, 0, {0, 0}},
        {"two lines", {{500, 2}, {300, 1}}, 0, 1300, {1300, 1300}},
        {"a discount", {{500, 2}, {300, 1}}, 300, 1300, {1300, 1000}},
        {"a discount above the subtotal", {{1000, 3}}, 5000, 3000, {3000, 0}},
        {"a negative discount raises it", {{1000, 3}}, -500, 3000, {3000, 3500}},
        {"a line beyond 64 bits", {{kMax / 2 + 1, 2}}, 0, std::nullopt, {kMax, kMax}},
        {"a sum beyond 64 bits", {{kMax, 1}, {1, 1}}, 1000, std::nullopt, {kMax, kMax - 1000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cartSubtotal(c.entries), c.subtotal);
        EXPECT_EQ(cartFigures(c.entries, c.discount), c.expected);
    }
}

TEST(CartFigures, LineAmounts)
{
    EXPECT_EQ(lineAmount(500, 2), 1000);
    EXPECT_EQ(lineAmount(LineItem{1, std::nullopt, QStringLiteral("چای"), 300, 3}), 900);
    // Shown at the greatest amount instead of wrapping.
    EXPECT_EQ(lineAmount(kMax / 2 + 1, 2), kMax);
    // Two pieces at 5 fill the gap of 10 exactly; three need 15, so there is no sum to answer.
    EXPECT_EQ(addCartLine(kMax - 10, 5, 2), kMax);
    EXPECT_EQ(addCartLine(kMax - 10, 5, 3), std::nullopt);
}
