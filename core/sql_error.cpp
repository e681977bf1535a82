/*
 * Carries an SQLite failure as an exception, keeping the message both for what() and as a QString.
 */
#include "core/sql_error.h"

#include <sqlite3.h>

SqlError::SqlError(int code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message)
{
}

SqlError SqlError::fromConnection(sqlite3 *db)
{
    if (!db)
        return SqlError(SQLITE_MISUSE, QStringLiteral("database is closed"));
    return SqlError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}
