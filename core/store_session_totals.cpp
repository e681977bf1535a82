/*
 * Answers how many closed sessions a filter takes, with their minutes and amounts, mostly without
 * reading them all again. A call finds the kept entry of its filter and compares stamps; after
 * changes on the same connection alone, takeIn adds the newly closed sessions, and otherwise the
 * entry is dropped and summed anew in SQL. Closed sessions without an end depend on the current
 * time, so they are read at every call and never kept. The arithmetic in takeIn must give the same
 * figures as the SQL in kSums, or the totals would depend on which path was taken.
 */
#include "core/store_session_totals.h"

#include "core/money.h"
#include "core/sql_database.h"
#include "core/store.h"

#include <algorithm>
#include <string>

namespace {

// The filter's conditions after "WHERE status = 'closed' AND ...".
std::string filterOf(const StoreSessionTotalsCache::Key &key, SqlParams &params)
{
    // The values are appended in the order of their question marks, after those already in params.
    // A caller must therefore put in first whatever its own SQL binds before this text.
    std::string sql;
    if (key.fromMs) {
        sql += " AND started_at >= ?";
        params.emplace_back(*key.fromMs);
    }
    if (key.deviceId) {
        sql += " AND device_id = ?";
        params.emplace_back(*key.deviceId);
    }
    return sql;
}

// Each session's played seconds as SessionRow::playedSeconds counts them
// (whole seconds, pauses taken off, never negative), cut to whole minutes
// before they are added up.
constexpr const char *kSums = "SELECT COUNT(*), COALESCE(SUM(amount), 0),"
                              " COALESCE(SUM(MAX((%END% - started_at) / 1000 - paused_total_sec, 0) / 60), 0)";

// The end is a column or a placeholder. A session of 5,400,999 ms with 600 paused seconds gives
// 5400 - 600 = 4800 seconds, so 80 minutes.
std::string sumsOf(const char *end)
{
    std::string sql = kSums;
    sql.replace(sql.find("%END%"), 5, end);
    return sql;
}

// The same sums in one statement over every closed session of the filter, a
// session without an end counted up to nowMs.
StoreSessionTotals summedAtOnce(SqlDatabase &db, const StoreSessionTotalsCache::Key &key, qint64 nowMs)
{
    SqlParams params{nowMs};
    const std::string sql =
        sumsOf("COALESCE(ended_at, ?)") + " FROM sessions WHERE status = 'closed'" + filterOf(key, params);
    const SqlRow row = *db.queryOne(sql, params);
    // The SQL gives count, amount, minutes, while the struct takes sessions, minutes, amount;
    // hence the order 0, 2, 1.
    return StoreSessionTotals{row.integer(0), row.integer(2), row.integer(1)};
}

std::optional<StoreSessionTotals> plus(const StoreSessionTotals &a, const StoreSessionTotals &b)
{
    const std::optional<qint64> sessions = addMoney(a.sessions, b.sessions);
    const std::optional<qint64> minutes = addMoney(a.minutes, b.minutes);
    const std::optional<qint64> amount = addMoney(a.amount, b.amount);
    if (!sessions || !minutes || !amount)
        return std::nullopt;
    return StoreSessionTotals{*sessions, *minutes, *amount};
}

} // namespace

StoreSessionTotals StoreSessionTotalsCache::totals(SqlDatabase &db, const Key &key, qint64 nowMs, const Stamp &stamp,
                                                   const ChangedRows &changedRows)
{
    m_lastSummedAll = false;
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.key == key; });
    if (it != m_entries.end() && it->stamp != stamp) {
        bool kept = false;
        // An equal data version means that no other connection has committed. A change count that
        // did not grow cannot be explained by new rows, so the entry is then dropped.
        if (it->stamp.dataVersion == stamp.dataVersion && it->stamp.changes < stamp.changes) {
            if (const std::optional<std::vector<qint64>> ids = changedRows(it->stamp.changes))
                kept = takeIn(db, *it, *ids);
        }
        if (kept) {
            // The stamp moves only after takeIn succeeded, so an entry never claims a state it
            // does not hold.
            it->stamp = stamp;
        } else {
            m_entries.erase(it);
            it = m_entries.end();
        }
    }
    if (it == m_entries.end()) {
        // Summed before another entry is evicted, so a failing query costs no other filter its
        // totals.
        Entry fresh = summed(db, key, stamp);
        m_lastSummedAll = true;
        if (m_entries.size() >= capacity)
            m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(),
                                             [](const Entry &a, const Entry &b) { return a.used < b.used; }));
        m_entries.push_back(std::move(fresh));
        // push_back may move the entries, so the iterator is taken afterwards.
        it = std::prev(m_entries.end());
    }
    it->used = ++m_uses;

    // Closed sessions without an end (none are written so) count up to now.
    SqlParams params{nowMs};
    const std::string sql =
        sumsOf("?") + " FROM sessions WHERE status = 'closed' AND ended_at IS NULL" + filterOf(key, params);
    const SqlRow row = *db.queryOne(sql, params);
    if (const std::optional<StoreSessionTotals> all =
            plus(it->ended, StoreSessionTotals{row.integer(0), row.integer(2), row.integer(1)}))
        return *all;
    // Past 64 bits: the engine's own sum reports it.
    return summedAtOnce(db, key, nowMs);
}

StoreSessionTotalsCache::Entry StoreSessionTotalsCache::summed(SqlDatabase &db, const Key &key, const Stamp &stamp)
{
    SqlParams params;
    // One statement reads the sums, the greatest id and the open ids, so they belong to the same
    // state. INDEXED BY makes the query fail rather than scan the table, and its WHERE must keep
    // matching that partial index.
    const std::string sql = sumsOf("ended_at") +
                            ", (SELECT COALESCE(MAX(id), 0) FROM sessions),"
                            " (SELECT group_concat(id) FROM sessions INDEXED BY one_open_session_per_device"
                            " WHERE status IN ('active','paused'))"
                            " FROM sessions WHERE status = 'closed' AND ended_at IS NOT NULL" +
                            filterOf(key, params);
    const SqlRow row = *db.queryOne(sql, params);
    Entry e;
    e.key = key;
    e.stamp = stamp;
    e.ended = StoreSessionTotals{row.integer(0), row.integer(2), row.integer(1)};
    e.top = row.integer(3);
    // With no open session group_concat gives NULL, which ends as an empty list.
    for (const QString &id : row.optText(4).value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts))
        e.uncounted.push_back(id.toLongLong());
    // takeIn searches this list by halves, and group_concat promises no order.
    std::sort(e.uncounted.begin(), e.uncounted.end());
    return e;
}

bool StoreSessionTotalsCache::takeIn(SqlDatabase &db, Entry &entry, const std::vector<qint64> &changed)
{
    std::vector<qint64> ids = changed;
    std::sort(ids.begin(), ids.end());
    // A session changed twice would otherwise be counted at its first turn and, at its second,
    // look like a counted one that changed.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The work is done on a copy, so each return of false leaves the entry untouched.
    Entry next = entry;
    for (const qint64 id : ids) {
        const auto at = std::lower_bound(next.uncounted.begin(), next.uncounted.end(), id);
        const bool uncounted = at != next.uncounted.end() && *at == id;
        // With top 40 and uncounted {38}, ids 38 and 41 can be taken in, but 12 forces a new sum.
        if (id <= entry.top && !uncounted)
            return false; // a counted session changed after all
        bool closed = false;
        bool valid = true;
        db.each("SELECT status, started_at, ended_at, paused_total_sec, amount, device_id FROM sessions WHERE id = ?",
                {id}, [&](const SqlCursor &row) {
                    closed = row.optText(0) == QLatin1String("closed");
                    // A closed session without an end adds nothing here; totals() reads it at each
                    // call.
                    if (!closed || row.isNull(2))
                        return;
                    // Anything but whole numbers: the engine's own sums decide.
                    for (int column : {1, 2, 3, 5}) {
                        if (row.value(column).type() != SqlValue::Type::integer)
                            valid = false;
                    }
                    const SqlValue amount = row.value(4);
                    if (!amount.isNull() && amount.type() != SqlValue::Type::integer)
                        valid = false;
                    if (!valid)
                        return;
                    // These two tests mirror filterOf. A session they turn away still counts as
                    // closed below and leaves uncounted.
                    if (next.key.fromMs && row.integer(1) < *next.key.fromMs)
                        return;
                    if (next.key.deviceId && row.integer(5) != *next.key.deviceId)
                        return;
                    qint64 span = 0;
                    if (__builtin_sub_overflow(row.integer(2), row.integer(1), &span)) {
                        valid = false;
                        return;
                    }
                    const std::optional<qint64> played = subMoney(span / 1000, row.integer(3));
                    const std::optional<StoreSessionTotals> sum =
                        played ? plus(next.ended, StoreSessionTotals{1, std::max<qint64>(*played, 0) / 60,
                                                                     amount.isNull() ? 0 : amount.toInteger()})
                               : std::nullopt;
                    if (!sum) {
                        valid = false;
                        return;
                    }
                    next.ended = *sum;
                });
        if (!valid)
            return false;
        // The iterator is still valid, since the callback changes only next.ended. An id whose
        // insert was rolled back stays listed because SQLite may give it out again.
        if (closed) {
            if (uncounted)
                next.uncounted.erase(at);
        } else if (!uncounted) {
            // Open, or not there (a rolled-back insert): not counted yet.
            next.uncounted.insert(std::lower_bound(next.uncounted.begin(), next.uncounted.end(), id), id);
        }
        next.top = std::max(next.top, id);
    }
    entry = std::move(next);
    return true;
}
