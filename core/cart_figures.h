#pragma once

#include "core/models.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// One line of a buffet cart at its unit price.
struct CartEntry
{
    qint64 unitPrice = 0;
    qint64 qty = 0;
};

// A sold line's amount: unit price × quantity, held at the greatest amount.
qint64 lineAmount(qint64 unitPrice, qint64 qty);
qint64 lineAmount(const LineItem &line);

// sum + unit price × quantity; none when it cannot be held in 64 bits.
std::optional<qint64> addCartLine(qint64 sum, qint64 unitPrice, qint64 qty);

// The sum of a cart's lines; none when it cannot be held.
std::optional<qint64> cartSubtotal(const std::vector<CartEntry> &entries);

// A cart with a discount: the subtotal (held at the greatest amount when it
// cannot be held) and what is left to pay.
struct CartFigures
{
    qint64 subtotal = 0;
    qint64 payable = 0;

    bool operator==(const CartFigures &) const = default;
};

CartFigures cartFigures(const std::vector<CartEntry> &entries, qint64 discount);
