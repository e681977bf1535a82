/*
 * Owns one SQLite connection and the prepared statements made on it. exec(), query() and
 * queryOne() get their statement from statement(), which reuses a cached one or prepares it. Calls
 * that need the connection take it from connection(), which throws once close() has run.
 */
#include "core/sql_database.h"

#include "core/sql_error.h"

#include <sqlite3.h>

namespace {

// Statements built on the fly (lists of varying length) would grow the cache
// without bound; past this size it starts afresh.
constexpr std::size_t kMaxCachedStatements = 200;

} // namespace

SqlDatabase::SqlDatabase(const QString &path, OpenMode mode) : m_path(path)
{
    // A connection is used by one thread at a time: no mutex around each call.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::readWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::readWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::readOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The error is read from it
        // before it is closed, and it is closed here because the destructor does not run when the
        // constructor throws.
        const SqlError error = m_db ? SqlError::fromConnection(m_db)
                                    : SqlError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(m_db, 1);
}

SqlDatabase::~SqlDatabase()
{
    close();
}

void SqlDatabase::close()
{
    if (!m_db)
        return;
    // Statements go before their connection; with one left, sqlite3_close_v2 would keep the
    // connection alive until that statement is finalised.
    m_cache.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3 *SqlDatabase::connection() const
{
    if (!m_db)
        throw SqlError(SQLITE_MISUSE, QStringLiteral("database is closed"));
    return m_db;
}

SqlStatement &SqlDatabase::statement(std::string_view sql)
{
    sqlite3 *db = connection();
    if (const auto it = m_cache.find(sql); it != m_cache.end())
        return *it->second;
    // With 200 statements cached, the next new SQL text empties the cache and starts again at one.
    // While each() is stepping, nothing is removed, as that could destroy the running statement,
    // so the cache may then pass 200.
    if (m_cache.size() >= kMaxCachedStatements && m_stepping == 0)
        m_cache.clear();
    // Prepared before it is stored, so SQL that fails to prepare leaves no entry behind.
    auto stmt = std::make_unique<SqlStatement>(db, sql, /*persistent=*/true);
    SqlStatement &ref = *stmt;
    m_cache.emplace(std::string(sql), std::move(stmt));
    return ref;
}

qint64 SqlDatabase::exec(std::string_view sql, const SqlParams &params)
{
    return statement(sql).exec(params);
}

std::vector<SqlRow> SqlDatabase::query(std::string_view sql, const SqlParams &params)
{
    return statement(sql).query(params);
}

std::optional<SqlRow> SqlDatabase::queryOne(std::string_view sql, const SqlParams &params)
{
    return statement(sql).queryOne(params);
}

void SqlDatabase::execBatch(std::string_view sql)
{
    sqlite3 *db = connection();
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    char *message = nullptr;
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    // Statements before the failing one keep their effect unless the caller opened a transaction
    // and rolls it back.
    if (rc != SQLITE_OK) {
        const QString what = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw SqlError(sqlite3_extended_errcode(db), what);
    }
}

qint64 SqlDatabase::lastInsertId() const
{
    return static_cast<qint64>(sqlite3_last_insert_rowid(connection()));
}

bool SqlDatabase::inTransaction() const
{
    // SQLite turns autocommit off at BEGIN. Some errors make it roll back by itself, and this then
    // answers false.
    return sqlite3_get_autocommit(connection()) == 0;
}

bool SqlDatabase::isReadOnly() const
{
    return sqlite3_db_readonly(connection(), "main") == 1;
}
