#pragma once

#include "core/sql_value.h"

#include <QString>

#include <optional>
#include <string_view>

struct sqlite3_stmt;

// The row a statement stands on while it is stepped, read by position
// without copying the row out: the readers and conversions of SqlRow (the
// plain readers throw SqlError for NULL or a value they cannot read, the opt*
// readers answer empty for NULL). Only valid inside the callback of
// SqlStatement::each, for the row it was called with.
class SqlCursor
{
public:
    explicit SqlCursor(sqlite3_stmt *stmt);

    int columnCount() const { return m_columns; }
    bool isNull(int column) const;

    qint64 integer(int column) const;
    std::optional<qint64> optInteger(int column) const;
    double real(int column) const;
    std::optional<double> optReal(int column) const;
    QString text(int column) const;
    std::optional<QString> optText(int column) const;
    // Stored booleans: true only when the column holds the integer 1.
    bool flag(int column) const;
    // The UTF-8 bytes of a TEXT value, valid until the next step; none for
    // any other type.
    std::optional<std::string_view> utf8(int column) const;
    // A copy of the value.
    SqlValue value(int column) const;

private:
    // The column's type after the range check.
    int typeOf(int column) const;
    [[noreturn]] void throwNull(int column) const;

    sqlite3_stmt *m_stmt;
    int m_columns;
};
