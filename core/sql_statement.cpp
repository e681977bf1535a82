/*
 * Compiles one SQL statement, binds its parameters, steps it and copies out what it yields;
 * failures to compile, bind or step become SqlError. The run methods share one path: a Run guard
 * is made first, bind() fills the parameters, then step() is called until the wanted rows are
 * read. The guard comes before bind() so that an exception from either leaves the statement reset
 * and unbound for its next use. Rows are copied by currentRow() before the next step, because
 * SQLite's column memory lasts only until then.
 */
#include "core/sql_statement.h"

#include "core/sql_error.h"

#include <sqlite3.h>

SqlStatement::Run::~Run()
{
    // The code sqlite3_reset returns repeats the failure of the last step, which step() has
    // already thrown, so it is ignored. The reset also makes the next bind() possible, since
    // SQLite refuses to bind a statement in the middle of a run.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

SqlStatement::SqlStatement(sqlite3 *db, std::string_view sql, bool persistent) : m_db(db), m_sql(sql)
{
    if (!db)
        throw SqlError(SQLITE_MISUSE, QStringLiteral("database is closed"));
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        // Taken before the finalize, which may change the connection's error state.
        const SqlError error = SqlError::fromConnection(db);
        sqlite3_finalize(m_stmt);
        throw error;
    }
    // SQLite answers OK with no statement for blank text or a lone comment.
    if (!m_stmt) {
        throw SqlError(SQLITE_MISUSE, QStringLiteral("empty statement: %1").arg(QString::fromUtf8(sql.data(), sql.size())));
    }
    // Nothing but white space and comments may follow the one statement.
    sqlite3_stmt *next = nullptr;
    const char *end = sql.data() + sql.size();
    if (tail && tail < end)
        sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr);
    if (next) {
        // Both are finalized by hand, as the destructor does not run when a constructor throws.
        // "SELECT 1; SELECT 2" ends up here, with next holding the second SELECT.
        sqlite3_finalize(next);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw SqlError(SQLITE_MISUSE, QStringLiteral("one statement expected (use a batch for several): %1")
                                          .arg(QString::fromUtf8(sql.data(), sql.size())));
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

int SqlStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

void SqlStatement::bind(const SqlParams &params)
{
    const int expected = parameterCount();
    // SQLite would read an unbound parameter as NULL without complaint, so the count has to match
    // exactly.
    if (static_cast<int>(params.size()) != expected) {
        throw SqlError(SQLITE_RANGE, QStringLiteral("statement takes %1 parameters, %2 given: %3")
                                         .arg(expected)
                                         .arg(params.size())
                                         .arg(QString::fromStdString(m_sql)));
    }
    // SQLite numbers parameters from 1, hence i + 1.
    for (int i = 0; i < expected; ++i) {
        const SqlValue &v = params[static_cast<std::size_t>(i)];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case SqlValue::Type::null:
            rc = sqlite3_bind_null(m_stmt, i + 1);
            break;
        case SqlValue::Type::integer:
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toInteger());
            break;
        case SqlValue::Type::real:
            rc = sqlite3_bind_double(m_stmt, i + 1, v.toReal());
            break;
        case SqlValue::Type::text: {
            const QByteArray utf8 = v.toText().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone at the end of
            // this case, before step() reads them.
            rc = sqlite3_bind_text64(m_stmt, i + 1, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case SqlValue::Type::blob: {
            const QByteArray bytes = v.toBlob();
            // A zero-length blob still binds as a blob, not as NULL.
            rc = sqlite3_bind_blob64(m_stmt, i + 1, bytes.isEmpty() ? "" : bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            throw SqlError::fromConnection(m_db);
    }
}

bool SqlStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqlError::fromConnection(m_db);
}

std::shared_ptr<const SqlRow::Columns> SqlStatement::columnNames() const
{
    // Read per run: a schema change re-prepares the statement, and "SELECT *"
    // may then name other columns.
    auto names = std::make_shared<SqlRow::Columns>();
    const int n = sqlite3_column_count(m_stmt);
    names->reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char *name = sqlite3_column_name(m_stmt, i);
        // sqlite3_column_name answers NULL when memory runs out.
        names->emplace_back(name ? name : "");
    }
    return names;
}

SqlRow SqlStatement::currentRow(const std::shared_ptr<const SqlRow::Columns> &columns) const
{
    const int n = static_cast<int>(columns->size());
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The type is asked before the value is read, since a converting read leaves it undefined.
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            values.emplace_back(static_cast<qint64>(sqlite3_column_int64(m_stmt, i)));
            break;
        case SQLITE_FLOAT:
            values.emplace_back(sqlite3_column_double(m_stmt, i));
            break;
        case SQLITE_TEXT: {
            // The text is fetched before its length: the fetch may convert it to UTF-8, and the
            // length must be that of the result.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
            values.emplace_back(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
            break;
        }
        case SQLITE_BLOB: {
            // NULL for a zero-length blob; the length is then 0 and the array empty.
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
            values.push_back(SqlValue::blob(QByteArray(data, sqlite3_column_bytes(m_stmt, i))));
            break;
        }
        default:
            values.emplace_back();
            break;
        }
    }
    return SqlRow(columns, std::move(values));
}

qint64 SqlStatement::exec(const SqlParams &params)
{
    Run run(m_stmt);
    bind(params);
    // The 32-bit counter of older engines: the difference is exact modulo 2^32.
    const auto before = static_cast<unsigned>(sqlite3_total_changes(m_db));
    while (step()) {
    }
    // A counter of 4294967295 before and 1 after gives 2, across the wrap. Rows changed by
    // triggers are included.
    return static_cast<qint64>(static_cast<unsigned>(sqlite3_total_changes(m_db)) - before);
}

std::vector<SqlRow> SqlStatement::query(const SqlParams &params)
{
    Run run(m_stmt);
    bind(params);
    std::vector<SqlRow> rows;
    std::shared_ptr<const SqlRow::Columns> columns;
    while (step()) {
        // The names are read after the first step, which is when SQLite re-prepares for a changed
        // schema. All rows then share one list.
        if (!columns)
            columns = columnNames();
        rows.push_back(currentRow(columns));
    }
    return rows;
}

std::optional<SqlRow> SqlStatement::queryOne(const SqlParams &params)
{
    Run run(m_stmt);
    bind(params);
    if (!step())
        return std::nullopt;
    // The row is copied before run resets the statement, which ends the read even with rows left.
    return currentRow(columnNames());
}
