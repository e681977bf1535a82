/*
 * Reads columns straight from the SQLite statement, without building a row. Each reader first
 * calls typeOf(), which checks the position and gives the stored type. A value already of the
 * wanted type is fetched directly; other non-NULL types mostly go through value() and the
 * conversions of SqlValue. The type is asked before the value is fetched, because an SQLite
 * conversion can make the reported type meaningless.
 */
#include "core/sql_cursor.h"

#include "core/sql_error.h"

#include <sqlite3.h>

SqlCursor::SqlCursor(sqlite3_stmt *stmt) : m_stmt(stmt), m_columns(sqlite3_column_count(stmt)) {}

int SqlCursor::typeOf(int column) const
{
    // SQLite leaves the result undefined for a position out of range, so it is refused before any
    // column call.
    if (column < 0 || column >= m_columns)
        throw SqlError(SQLITE_RANGE, QStringLiteral("no such column in the result row: %1").arg(column));
    return sqlite3_column_type(m_stmt, column);
}

void SqlCursor::throwNull(int column) const
{
    const char *name = sqlite3_column_name(m_stmt, column);
    // SQLite can return no name when memory runs out; the position then stands in for it.
    throw SqlError(SQLITE_MISMATCH,
                   QStringLiteral("column %1 is NULL").arg(name ? QString::fromUtf8(name) : QString::number(column)));
}

SqlValue SqlCursor::value(int column) const
{
    switch (typeOf(column)) {
    case SQLITE_INTEGER:
        return SqlValue(static_cast<qint64>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        // The text is fetched before its length, so the byte count belongs to the UTF-8 form.
        // Passing the length keeps text with embedded zero characters whole.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return SqlValue::blob(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    // Only SQLITE_NULL is left here, and it becomes an empty SqlValue.
    default:
        return SqlValue();
    }
}

bool SqlCursor::isNull(int column) const
{
    return typeOf(column) == SQLITE_NULL;
}

qint64 SqlCursor::integer(int column) const
{
    switch (typeOf(column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_NULL:
        // throwNull() does not return, so control cannot fall into the default case.
        throwNull(column);
    default:
        return value(column).toInteger();
    }
}

std::optional<qint64> SqlCursor::optInteger(int column) const
{
    switch (typeOf(column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_NULL:
        return std::nullopt;
    default:
        return value(column).toInteger();
    }
}

double SqlCursor::real(int column) const
{
    switch (typeOf(column)) {
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        throwNull(column);
    default:
        // A stored integer comes this way too, and is converted by SqlValue.
        return value(column).toReal();
    }
}

std::optional<double> SqlCursor::optReal(int column) const
{
    if (typeOf(column) == SQLITE_NULL)
        return std::nullopt;
    // NULL is already handled, so the NULL branch of real() is not reached from here.
    return real(column);
}

QString SqlCursor::text(int column) const
{
    switch (typeOf(column)) {
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    case SQLITE_NULL:
        throwNull(column);
    default:
        return value(column).toText();
    }
}

std::optional<QString> SqlCursor::optText(int column) const
{
    if (typeOf(column) == SQLITE_NULL)
        return std::nullopt;
    return text(column);
}

bool SqlCursor::flag(int column) const
{
    // A stored 2, 1.0, "1" or NULL gives false without an error, but a position out of range still
    // throws.
    return typeOf(column) == SQLITE_INTEGER && sqlite3_column_int64(m_stmt, column) == 1;
}

std::optional<std::string_view> SqlCursor::utf8(int column) const
{
    if (typeOf(column) != SQLITE_TEXT)
        return std::nullopt;
    // The view points into memory owned by SQLite, so a caller that needs the bytes after the step
    // has to copy them.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}
