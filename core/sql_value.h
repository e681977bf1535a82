#pragma once

#include <QByteArray>
#include <QString>

#include <concepts>
#include <optional>
#include <variant>

// One SQLite value: NULL, a 64-bit integer, a real, a text or a blob. Used both
// for statement parameters and for the columns of a result row.
//
// Parameters convert implicitly: integers and bools bind as INTEGER, doubles as
// REAL, QString and UTF-8 C strings as TEXT, std::nullopt and empty optionals as
// NULL. Blobs are explicit (SqlValue::blob) so that bytes never bind as a blob
// where a text was meant.
class SqlValue
{
public:
    enum class Type { null, integer, real, text, blob };

    SqlValue() = default;
    SqlValue(std::nullopt_t) {}
    template <std::integral T>
    SqlValue(T value) : m_value(static_cast<qint64>(value))
    {
    }
    SqlValue(double value) : m_value(value) {}
    SqlValue(const QString &value) : m_value(value) {}
    SqlValue(QString &&value) : m_value(std::move(value)) {}
    SqlValue(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    SqlValue(QLatin1String latin1) : m_value(QString(latin1)) {}
    SqlValue(const QByteArray &) = delete; // use SqlValue::blob
    SqlValue(std::nullptr_t) = delete;     // use std::nullopt for NULL
    template <typename T>
    SqlValue(const std::optional<T> &value)
    {
        if (value)
            *this = SqlValue(*value);
    }

    static SqlValue blob(const QByteArray &bytes);

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::null; }

    // Conversions of a column value; each throws SqlError (SQLITE_MISMATCH)
    // when the value cannot be read as the asked type.
    // INTEGER, or a REAL truncated towards zero (held in the 64-bit range).
    qint64 toInteger() const;
    // REAL, or an INTEGER as a real.
    double toReal() const;
    // TEXT, a number in decimal, or a blob read as UTF-8.
    QString toText() const;
    // BLOB, or a text as UTF-8.
    QByteArray toBlob() const;

    bool operator==(const SqlValue &) const = default;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> m_value;
};
