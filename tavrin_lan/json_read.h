#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

// Small lenient readers of outside JSON, shared by the agent link's records
// and the cloud records. None throws.
namespace JsonRead {

using Json = nlohmann::ordered_json;

// The member, or nullptr when v is not an object or has no such member. Any
// nlohmann value type (json or ordered_json).
template <typename J>
const J *member(const J &v, const char *key)
{
    if (!v.is_object())
        return nullptr;
    const auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

// A finite number as a double (integers included).
inline std::optional<double> number(const Json *v)
{
    if (!v || !v->is_number())
        return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

// A number cut to an integer by dropping its fraction; values beyond the
// 64-bit range saturate.
inline qint64 cut(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// An integer member as written (no fraction or exponent), within 64 bits.
inline std::optional<qint64> integer(const Json *v)
{
    if (!v)
        return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto n = v->get<Json::number_unsigned_t>();
        if (n > Json::number_unsigned_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(n);
    }
    if (v->is_number_integer())
        return v->get<Json::number_integer_t>();
    return std::nullopt;
}

// A JSON number as a whole number within lo..hi: an integer as written or a
// real cut toward zero. None for another type, for a value outside lo..hi
// and for a real beyond 64 bits, which is refused before it becomes an
// integer. Any nlohmann value type.
template <typename J>
std::optional<qint64> wholeIn(const J *v, qint64 lo = std::numeric_limits<qint64>::min(),
                              qint64 hi = std::numeric_limits<qint64>::max())
{
    if (!v || !v->is_number())
        return std::nullopt;
    qint64 n = 0;
    if (v->is_number_unsigned()) {
        const auto u = v->template get<typename J::number_unsigned_t>();
        if (u > typename J::number_unsigned_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        n = qint64(u);
    } else if (v->is_number_integer()) {
        n = v->template get<typename J::number_integer_t>();
    } else {
        const double d = std::trunc(v->template get<double>());
        // -2^63 and 2^63 are exact doubles; NaN fails both comparisons.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return std::nullopt;
        n = qint64(d);
    }
    if (n < lo || n > hi)
        return std::nullopt;
    return n;
}

// Milliseconds since the epoch that a date can hold (100 million days either
// way, as in JavaScript).
inline constexpr qint64 kEpochMsLimit = 8640000000000000;

inline std::optional<QString> text(const Json *v)
{
    if (!v || !v->is_string())
        return std::nullopt;
    const auto &s = v->get_ref<const Json::string_t &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The first n UTF-16 code units of s, one fewer when the cut would split a
// surrogate pair.
inline QString cutText(const QString &s, qsizetype n)
{
    if (s.size() <= n)
        return s;
    if (n > 0 && s[n - 1].isHighSurrogate() && s[n].isLowSurrogate())
        --n;
    return s.left(n);
}

inline Json str(const QString &s)
{
    return Json(s.toStdString());
}

} // namespace JsonRead
