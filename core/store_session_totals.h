#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class SqlDatabase;

// The figures of the closed sessions of a period: how many, their played
// minutes (whole minutes of each session, added up) and their stored amounts.
struct StoreSessionTotals
{
    qint64 sessions = 0;
    qint64 minutes = 0;
    qint64 amount = 0;

    bool operator==(const StoreSessionTotals &) const = default;
};

// The totals of the closed sessions of a period (and a device), kept between
// reads. A closed session never changes and the closed sessions only grow:
// after changes on the store's own connection the kept totals take in the
// sessions that closed since, read by their ids; they are summed again when
// another connection committed, when the changed ids are no longer known, or
// when a session already counted changed after all.
class StoreSessionTotalsCache
{
public:
    // The filter: one device or all, sessions started at or after fromMs or all.
    struct Key
    {
        std::optional<qint64> deviceId;
        std::optional<qint64> fromMs;

        bool operator==(const Key &) const = default;
    };
    // Where the sessions table stands: the file's data version (moved by
    // other connections' commits) and the row changes of the store's own
    // connection.
    struct Stamp
    {
        qint64 dataVersion = 0;
        quint64 changes = 0;

        bool operator==(const Stamp &) const = default;
    };
    // The ids of the rows changed after the first `since` changes, or none
    // when they are no longer known.
    using ChangedRows = std::function<std::optional<std::vector<qint64>>(quint64 since)>;

    // How many filters are kept; the one used longest ago goes first.
    static constexpr std::size_t capacity = 8;


    // The totals of the closed sessions of the filter; a closed session
    // without an end counts up to nowMs.
    StoreSessionTotals totals(SqlDatabase &db, const Key &key, qint64 nowMs, const Stamp &stamp,
                              const ChangedRows &changedRows);
    // Reads afresh next time.
    void clear() { m_entries.clear(); }
    // Whether the last call summed the whole period (tests, benchmarks).
    bool lastSummedAll() const { return m_lastSummedAll; }

private:
    struct Entry
    {
        Key key;
        Stamp stamp;
        // The closed sessions with an end that the filter takes.
        StoreSessionTotals ended;
        // The greatest session id when last summed or taken in; of the ids up
        // to it, those in `uncounted` (sorted) were not closed then. Every
        // other id up to it is counted or never can be, and a change of one
        // of those makes the totals be summed again.
        qint64 top = 0;
        std::vector<qint64> uncounted;
        quint64 used = 0;
    };

    static Entry summed(SqlDatabase &db, const Key &key, const Stamp &stamp);
    // Takes in the changed rows; false when the entry must be summed again.
    static bool takeIn(SqlDatabase &db, Entry &entry, const std::vector<qint64> &ids);

    std::vector<Entry> m_entries;
    quint64 m_uses = 0;
    bool m_lastSummedAll = false;
};
