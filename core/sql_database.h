#pragma once

#include "core/sql_row.h"
#include "core/sql_statement.h"
#include "core/sql_value.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

// An open SQLite connection with a cache of prepared statements keyed by their
// SQL text. Every call runs synchronously; SQLite errors are thrown as SqlError.
// One thread at a time may use a connection (it has no mutex of its own).
//
//   db.exec("UPDATE devices SET note = ? WHERE id = ?", {note, id});
//   for (const SqlRow &row : db.query("SELECT * FROM devices WHERE archived = 0"))
//       ... row.integer("id"), row.optText("note") ...
//   if (auto row = db.queryOne("SELECT v FROM meta WHERE k = ?", {key})) ...
class SqlDatabase
{
public:
    enum class OpenMode { readWriteCreate, readWrite, readOnly };

    // Opens (or creates) the file; throws SqlError when it cannot.
    explicit SqlDatabase(const QString &path, OpenMode mode = OpenMode::readWriteCreate);
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase &) = delete;
    SqlDatabase &operator=(const SqlDatabase &) = delete;

    const QString &path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    // Finalises every statement and closes the connection; a second call does
    // nothing. Every later call throws SqlError (SQLITE_MISUSE).
    void close();

    // One statement with positional "?" parameters, run to its end. Answers
    // the rows it inserted, changed or deleted (0 for other statements).
    qint64 exec(std::string_view sql, const SqlParams &params = {});
    // Every row of one statement.
    std::vector<SqlRow> query(std::string_view sql, const SqlParams &params = {});
    // The first row of one statement, or empty.
    std::optional<SqlRow> queryOne(std::string_view sql, const SqlParams &params = {});
    // Calls onRow with each row of one statement, read in place by position
    // (SqlCursor): no row is copied. onRow may run other statements, but not
    // this one again.
    template <typename Fn>
    void each(std::string_view sql, const SqlParams &params, Fn &&onRow);
    // Several statements separated by semicolons, without parameters, run in
    // order; stops at the first error.
    void execBatch(std::string_view sql);

    // The row id of the last successful INSERT on this connection.
    qint64 lastInsertId() const;
    // True between BEGIN and COMMIT/ROLLBACK.
    bool inTransaction() const;
    // True when the connection cannot write (a write-protected file).
    bool isReadOnly() const;

    sqlite3 *handle() const { return m_db; }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    sqlite3 *connection() const;
    // The cached prepared statement of sql (prepared on first use); valid
    // until the next statement is prepared.
    SqlStatement &statement(std::string_view sql);

    QString m_path;
    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<SqlStatement>, Hash, std::equal_to<>> m_cache;
    // Statements being stepped by each(): the cache is not emptied under them.
    int m_stepping = 0;
};

template <typename Fn>
void SqlDatabase::each(std::string_view sql, const SqlParams &params, Fn &&onRow)
{
    SqlStatement &stmt = statement(sql);
    ++m_stepping;
    struct Done
    {
        int &stepping;
        ~Done() { --stepping; }
    } done{m_stepping};
    stmt.each(params, std::forward<Fn>(onRow));
}
