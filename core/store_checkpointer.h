#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies a gamenet file's write-ahead log back into the file on a thread of
// its own, over a connection of its own, so that the store's connection
// (whose automatic checkpoints are then off) never waits for it or for the
// file syncs it makes. The store tells it after each commit how long the log
// has grown; past `threshold` pages it runs a passive checkpoint, which never
// takes the lock a writer needs and leaves alone the pages a reader still
// reads (they are copied by a later run). Apart from reading the file's
// header once when it starts, it runs no statement of its own.
//
// It runs from construction until stop(): stop() interrupts a checkpoint
// under way (what was copied stays copied; the rest waits for the next
// opening or the closing of the last connection), waits for the thread and
// closes its connection. The store stops it before closing its own.
class StoreCheckpointer
{
public:
    // Pages of log after which a checkpoint runs (SQLite's own default).
    static constexpr int threshold = 1000;

    // Opens its connection and starts the thread; throws SqlError when the
    // file cannot be opened and std::system_error when no thread can start.
    explicit StoreCheckpointer(const QString &path);
    ~StoreCheckpointer();
    StoreCheckpointer(const StoreCheckpointer &) = delete;
    StoreCheckpointer &operator=(const StoreCheckpointer &) = delete;

    // From the writing thread after a commit: the log holds that many pages.
    void logGrew(int pages);
    // Stops the thread and closes the connection; a second call does nothing.
    void stop();
    // Checkpoints that ran to their end so far.
    quint64 checkpoints() const { return m_checkpoints.load(); }

private:
    void run();
    void loop();

    sqlite3 *m_db = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stopping = false;
    std::atomic<quint64> m_checkpoints{0};
    std::thread m_thread;
};
