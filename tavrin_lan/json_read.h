#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

// Small lenient readers shared by the records of the agent link. None throws.
namespace JsonRead {

using Json = nlohmann::ordered_json;

// The member, or nullptr when v is not an object or has no such member.
inline const Json *member(const Json &v, const char *key)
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
