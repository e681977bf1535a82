#pragma once

#include <QString>
#include <QtGlobal>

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

inline std::optional<qint64> mulMoney(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        return std::nullopt;
    return out;
}

// The refusal of an amount whose sum cannot be held.
inline QString amountTooLargeMessage()
{
    return QStringLiteral("مبلغ بیش از حد بزرگ است");
}
