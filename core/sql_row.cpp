/*
 * Gives typed access to one result row by column name or position. The readers all start at
 * value(), which finds the column or throws; the plain ones pass through nonNull() as well, while
 * the opt ones turn NULL into an empty optional. Names and values are held in the same order, so
 * an index found among the names also serves for the values.
 */
#include "core/sql_row.h"

#include "core/sql_error.h"

#include <sqlite3.h>

SqlRow::SqlRow(std::shared_ptr<const Columns> columns, std::vector<SqlValue> values)
    : m_columns(std::move(columns)), m_values(std::move(values))
{
}

int SqlRow::indexOf(std::string_view name) const
{
    const Columns &cols = *m_columns;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // The comparison is case-sensitive and the first match wins: of two columns named "id",
        // the second can be reached only by position.
        if (cols[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

const SqlValue &SqlRow::value(SqlColumn column) const
{
    const int i = column.byName() ? indexOf(column.name()) : column.index();
    // An unknown name arrives as -1, so this one check covers it along with positions out of
    // range.
    if (i < 0 || i >= columnCount()) {
        const QString which = column.byName() ? QString::fromUtf8(column.name().data(), column.name().size())
                                              : QString::number(column.index());
        throw SqlError(SQLITE_RANGE, QStringLiteral("no such column in the result row: %1").arg(which));
    }
    return m_values[static_cast<std::size_t>(i)];
}

const SqlValue &SqlRow::nonNull(SqlColumn column) const
{
    // A missing column throws SQLITE_RANGE here, before the NULL test, so callers can tell it from
    // SQLITE_MISMATCH for NULL.
    const SqlValue &v = value(column);
    if (v.isNull()) {
        const QString which = column.byName() ? QString::fromUtf8(column.name().data(), column.name().size())
                                              : QString::number(column.index());
        throw SqlError(SQLITE_MISMATCH, QStringLiteral("column %1 is NULL").arg(which));
    }
    return v;
}

qint64 SqlRow::integer(SqlColumn column) const
{
    return nonNull(column).toInteger();
}

std::optional<qint64> SqlRow::optInteger(SqlColumn column) const
{
    // Only NULL gives an empty answer; a misspelt column name still throws.
    const SqlValue &v = value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toInteger();
}

double SqlRow::real(SqlColumn column) const
{
    return nonNull(column).toReal();
}

std::optional<double> SqlRow::optReal(SqlColumn column) const
{
    const SqlValue &v = value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toReal();
}

QString SqlRow::text(SqlColumn column) const
{
    return nonNull(column).toText();
}

std::optional<QString> SqlRow::optText(SqlColumn column) const
{
    const SqlValue &v = value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toText();
}

QByteArray SqlRow::blob(SqlColumn column) const
{
    return nonNull(column).toBlob();
}

std::optional<QByteArray> SqlRow::optBlob(SqlColumn column) const
{
    const SqlValue &v = value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toBlob();
}

bool SqlRow::flag(SqlColumn column) const
{
    const SqlValue &v = value(column);
    // The type is tested first, so text "1" is false rather than converted, and NULL is false
    // rather than an error.
    return v.type() == SqlValue::Type::integer && v.toInteger() == 1;
}
