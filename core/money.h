#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <optional>

// Whole-toman arithmetic that never wraps: none when the result cannot be held
// in 64 bits.
inline std::optional<qint64> addMoney(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return std::nullopt;
    return out;
}

inline std::optional<qint64> subMoney(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_sub_overflow(a, b, &out))
        return std::nullopt;
    return out;
}

inline std::optional<qint64> mulMoney(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        return std::nullopt;
    return out;
}

// The same, held at the greatest (or least) amount instead of wrapping: for
// figures shown or priced from what the operator typed.
inline qint64 addMoneyHeld(qint64 a, qint64 b)
{
    return addMoney(a, b).value_or(b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max());
}

inline qint64 subMoneyHeld(qint64 a, qint64 b)
{
    return subMoney(a, b).value_or(b > 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max());
}

inline qint64 mulMoneyHeld(qint64 a, qint64 b)
{
    return mulMoney(a, b).value_or((a < 0) != (b < 0) ? std::numeric_limits<qint64>::min()
                                                      : std::numeric_limits<qint64>::max());
}

// The size of an amount whatever its sign, held at the greatest amount (the
// least amount has no positive counterpart).
inline qint64 moneyMagnitude(qint64 amount)
{
    if (amount >= 0)
        return amount;
    return amount == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -amount;
}

// What a customer's balance owes: its size below 0, else 0.
inline qint64 debtOf(qint64 balance)
{
    return balance < 0 ? moneyMagnitude(balance) : 0;
}

// What is left to pay of a total after a discount: never below 0; a negative
// discount (refused by the store) raises it, held at the greatest amount.
inline qint64 afterDiscount(qint64 total, qint64 discount)
{
    return std::max<qint64>(subMoneyHeld(total, discount), 0);
}

// The refusal of an amount whose sum cannot be held.
inline QString amountTooLargeMessage()
{
    return QStringLiteral("مبلغ بیش از حد بزرگ است");
}
