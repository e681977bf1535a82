#pragma once

#include "core/sql_cursor.h"
#include "core/sql_row.h"
#include "core/sql_value.h"

#include <utility>

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

using SqlParams = std::vector<SqlValue>;

// One prepared SQLite statement (a single statement with positional "?"
// parameters). Every run binds all parameters, steps and resets, so a statement
// never stays half-read between calls and can be kept and reused.
class SqlStatement
{
public:
    // Prepares sql on the connection; throws SqlError when it does not compile
    // or holds more than one statement. persistent: kept for many runs.
    SqlStatement(sqlite3 *db, std::string_view sql, bool persistent = false);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    const std::string &sql() const { return m_sql; }
    int parameterCount() const;

    // Runs to the end, ignoring any rows; answers the rows changed by it
    // (0 for statements that change nothing).
    qint64 exec(const SqlParams &params = {});
    // Every result row.
    std::vector<SqlRow> query(const SqlParams &params = {});
    // The first result row, or empty; the rest is not read.
    std::optional<SqlRow> queryOne(const SqlParams &params = {});
    // Calls onRow with each result row in turn, read in place (no copy of the
    // row is made). onRow must not run this statement again.
    template <typename Fn>
    void each(const SqlParams &params, Fn &&onRow);

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    // Resets the statement and clears its bindings when a run ends, however
    // it ends.
    class Run
    {
    public:
        explicit Run(sqlite3_stmt *stmt) : m_stmt(stmt) {}
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;

    private:
        sqlite3_stmt *m_stmt;
    };

    void bind(const SqlParams &params);
    // Steps once: true for a row, false when done; throws SqlError.
    bool step();
    SqlRow currentRow(const std::shared_ptr<const SqlRow::Columns> &columns) const;
    std::shared_ptr<const SqlRow::Columns> columnNames() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::string m_sql;
};

template <typename Fn>
void SqlStatement::each(const SqlParams &params, Fn &&onRow)
{
    Run run(m_stmt);
    bind(params);
    const SqlCursor cursor(m_stmt);
    while (step())
        onRow(cursor);
}
