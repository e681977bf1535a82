/*
 * Moves pages of a SQLite write-ahead log back into its database from a background thread. The
 * writer's logGrew() only sets a flag under the mutex and wakes loop(), which clears the flag,
 * lets go of the mutex and runs the checkpoint. stop() sets a second flag, interrupts, joins the
 * thread and only then closes the connection that thread was using.
 */
#include "core/store_checkpointer.h"

#include "core/sql_error.h"

#include <QtGlobal>

#include <sqlite3.h>

StoreCheckpointer::StoreCheckpointer(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const SqlError error = m_db ? SqlError::fromConnection(m_db) : SqlError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        // A failed open can still hand out a connection, which has to be closed; closing a null
        // one does nothing.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw error;
    }
    try {
        m_thread = std::thread([this] { run(); });
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

StoreCheckpointer::~StoreCheckpointer()
{
    stop();
}

void StoreCheckpointer::logGrew(int pages)
{
    if (pages < threshold)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Reports made while the thread is busy merge into this one flag, so they lead to one
        // further checkpoint, not several.
        m_due = true;
    }
    m_wake.notify_one();
}

void StoreCheckpointer::stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    // A checkpoint copying pages gives up at the next page.
    sqlite3_interrupt(m_db);
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void StoreCheckpointer::run()
{
    // The file's header is read once, so that the connection knows the log
    // before its first checkpoint.
    sqlite3_exec(m_db, "PRAGMA user_version", nullptr, nullptr, nullptr);
    try {
        loop();
    } catch (...) {
        // Nothing leaves the thread; the log then waits for the closing.
        qWarning("The log checkpoints stopped");
    }
}

void StoreCheckpointer::loop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_due || m_stopping; });
            if (m_stopping)
                return;
            // Cleared before the checkpoint, so growth reported while it runs triggers another
            // round.
            m_due = false;
        }
        int logPages = 0;
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
        if (rc == SQLITE_OK)
            ++m_checkpoints;
        else if (rc != SQLITE_INTERRUPT && rc != SQLITE_BUSY)
            qWarning("The log checkpoint failed: %s", sqlite3_errstr(rc));
    }
}
