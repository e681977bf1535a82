/*
 * Reads a stored value as the type asked for. Each reader tries the held type first, then the
 * conversions it allows, and throws SQLITE_MISMATCH for the rest; NULL ends there in all of them,
 * so it must be tested for beforehand.
 */
#include "core/sql_value.h"

#include "core/sql_error.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace {

SqlError mismatch(const char *what, SqlValue::Type type)
{
    // In the order of SqlValue::Type, which follows the alternatives of m_value; the three must
    // change together.
    static const char *const typeNames[] = {"NULL", "INTEGER", "REAL", "TEXT", "BLOB"};
    return SqlError(SQLITE_MISMATCH, QStringLiteral("cannot read a %1 value as %2")
                                         .arg(QLatin1String(typeNames[static_cast<int>(type)]), QLatin1String(what)));
}

} // namespace

SqlValue SqlValue::blob(const QByteArray &bytes)
{
    SqlValue v;
    // Set directly, as the constructor from QByteArray is deleted.
    v.m_value = bytes;
    return v;
}

qint64 SqlValue::toInteger() const
{
    if (const auto *i = std::get_if<qint64>(&m_value))
        return *i;
    if (const auto *d = std::get_if<double>(&m_value)) {
        const double t = std::trunc(*d);
        if (std::isnan(t))
            return 0;
        // 2^63 is the first double past the range, as the largest qint64 has no exact double;
        // -2^63 has one, so the lower test is strict. Infinities end at the limits too.
        if (t >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        if (t < -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(t);
    }
    throw mismatch("an integer", type());
}

double SqlValue::toReal() const
{
    if (const auto *d = std::get_if<double>(&m_value))
        return *d;
    if (const auto *i = std::get_if<qint64>(&m_value))
        return static_cast<double>(*i);
    throw mismatch("a real", type());
}

QString SqlValue::toText() const
{
    if (const auto *s = std::get_if<QString>(&m_value))
        return *s;
    if (const auto *i = std::get_if<qint64>(&m_value))
        return QString::number(*i);
    // 17 digits let a double be read back exactly: 0.1 becomes 0.10000000000000001.
    if (const auto *d = std::get_if<double>(&m_value))
        return QString::number(*d, 'g', 17);
    if (const auto *b = std::get_if<QByteArray>(&m_value))
        return QString::fromUtf8(*b);
    throw mismatch("a text", type());
}

QByteArray SqlValue::toBlob() const
{
    if (const auto *b = std::get_if<QByteArray>(&m_value))
        return *b;
    if (const auto *s = std::get_if<QString>(&m_value))
        return s->toUtf8();
    throw mismatch("a blob", type());
}
