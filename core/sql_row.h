#pragma once

#include "core/sql_value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A column of a result row, named or by position (0 is the first).
class SqlColumn
{
public:
    SqlColumn(const char *name) : m_name(name) {}
    SqlColumn(std::string_view name) : m_name(name) {}
    SqlColumn(int index) : m_index(index) {}

    std::string_view name() const { return m_name; }
    int index() const { return m_index; }
    bool byName() const { return m_index < 0; }

private:
    std::string_view m_name;
    int m_index = -1;
};

// One row of a query result, copied out of the statement, so it outlives it.
// Columns are read by name (as the statement names them) or by position. The
// plain readers throw SqlError when the column is NULL or holds another type;
// the opt* readers answer empty for NULL.
class SqlRow
{
public:
    using Columns = std::vector<std::string>;

    SqlRow(std::shared_ptr<const Columns> columns, std::vector<SqlValue> values);

    int columnCount() const { return static_cast<int>(m_values.size()); }
    const Columns &columns() const { return *m_columns; }
    // The position of a named column, or -1.
    int indexOf(std::string_view name) const;
    bool has(std::string_view name) const { return indexOf(name) >= 0; }

    // Throws SqlError (SQLITE_RANGE) for a column the row does not have.
    const SqlValue &value(SqlColumn column) const;
    bool isNull(SqlColumn column) const { return value(column).isNull(); }

    qint64 integer(SqlColumn column) const;
    std::optional<qint64> optInteger(SqlColumn column) const;
    double real(SqlColumn column) const;
    std::optional<double> optReal(SqlColumn column) const;
    QString text(SqlColumn column) const;
    std::optional<QString> optText(SqlColumn column) const;
    QByteArray blob(SqlColumn column) const;
    std::optional<QByteArray> optBlob(SqlColumn column) const;
    // Stored booleans: true only when the column holds the integer 1.
    bool flag(SqlColumn column) const;

private:
    const SqlValue &nonNull(SqlColumn column) const;

    std::shared_ptr<const Columns> m_columns;
    std::vector<SqlValue> m_values;
};
