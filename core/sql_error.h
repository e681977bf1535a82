#pragma once

#include <QString>

#include <stdexcept>

struct sqlite3;

// An error of the SQLite engine: its extended result code and its message.
class SqlError : public std::runtime_error
{
public:
    SqlError(int code, const QString &message);

    // The connection's last error (extended code and message).
    static SqlError fromConnection(sqlite3 *db);

    // The extended result code (for example SQLITE_CONSTRAINT_UNIQUE).
    int code() const { return m_code; }
    // The primary result code (for example SQLITE_CONSTRAINT).
    int primaryCode() const { return m_code & 0xff; }
    const QString &message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};
