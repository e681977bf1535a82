#pragma once

#include "core/sql_row.h"
#include "core/sql_value.h"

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

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    class Run;

    void bind(const SqlParams &params);
    // Steps once: true for a row, false when done; throws SqlError.
    bool step();
    SqlRow currentRow(const std::shared_ptr<const SqlRow::Columns> &columns) const;
    std::shared_ptr<const SqlRow::Columns> columnNames() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::string m_sql;
};
