/*
 * Does overflow-aware cart arithmetic: addCartLine carries a running sum through cartSubtotal,
 * which gives up at the first line that cannot be held, and cartFigures puts a ceiling in place of
 * that missing sum.
 */
#include "core/cart_figures.h"

#include "core/money.h"

#include <limits>

qint64 lineAmount(qint64 unitPrice, qint64 qty)
{
    return mulMoneyHeld(unitPrice, qty);
}

qint64 lineAmount(const LineItem &line)
{
    return lineAmount(line.unitPrice, line.qty);
}

std::optional<qint64> addCartLine(qint64 sum, qint64 unitPrice, qint64 qty)
{
    const std::optional<qint64> line = mulMoney(unitPrice, qty);
    return line ? addMoney(sum, *line) : std::nullopt;
}

std::optional<qint64> cartSubtotal(const std::vector<CartEntry> &entries)
{
    qint64 sum = 0;
    for (const CartEntry &entry : entries) {
        // Lines of 2 × 50000 and 1 × 30000 take the sum from 0 to 100000, then 130000.
        const std::optional<qint64> next = addCartLine(sum, entry.unitPrice, entry.qty);
        if (!next)
            return std::nullopt;
        sum = *next;
    }
    return sum;
}

CartFigures cartFigures(const std::vector<CartEntry> &entries, qint64 discount)
{
    CartFigures f;
    f.subtotal = cartSubtotal(entries).value_or(std::numeric_limits<qint64>::max());
    f.payable = afterDiscount(f.subtotal, discount);
    return f;
}
