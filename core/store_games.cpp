// Console games: the catalogue of names, the plays of each session and the
// per-game figures over a period.
#include "core/store.h"

#include "base/clock.h"
#include "core/game_name.h"
#include "core/pricing.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Turns one session_games row into a GamePlay for sessionGames and currentGame. Its columns are
// looked up by name, so the statement must return all five. A null to_sec stays empty, which marks
// a play still running.
GamePlay playOf(const SqlRow &row)
{
    GamePlay play;
    play.id = row.integer("id");
    play.sessionId = row.integer("session_id");
    play.game = row.text("game");
    play.fromSec = row.integer("from_sec");
    play.toSec = row.optInteger("to_sec");
    return play;
}

// round(a × b / c), halves away from zero.
qint64 shareOf(qint64 a, qint64 b, qint64 c)
{
    // Working in double keeps a × b from overflowing qint64 before the division. c must not be
    // zero; gameStats calls this only when timeRevenue is above zero, which it sets only for
    // sessions with played time.
    return std::llround(double(a) * double(b) / double(c));
}

} // namespace

std::vector<ConsoleGame> BraxStore::consoleGames()
{
    const std::vector<SqlRow> rows = db().query("SELECT id, name FROM console_games WHERE archived = 0 ORDER BY name");
    std::vector<ConsoleGame> games;
    games.reserve(rows.size());
    for (const SqlRow &row : rows)
        games.push_back({row.integer("id"), row.text("name")});
    return games;
}

// Returns the id of the entry in use that matches the name without regard to case, or inserts one.
// Adding the same name twice therefore gives the same id. Archived entries are not matched, so a
// name that exists only as archived gets a new row.
qint64 BraxStore::addConsoleGame(const QString &name)
{
    const QString n = normalizeGameName(name);
    if (n.isEmpty())
        throw StoreException(QStringLiteral("نام بازی را وارد کن"));
    SqlDatabase &d = db();
    if (const auto row = d.queryOne("SELECT id FROM console_games WHERE archived = 0 AND lower(name) = lower(?)", {n}))
        return row->integer("id");
    d.exec("INSERT INTO console_games(name, created_at) VALUES(?, ?)", {n, Clock::nowMs()});
    return d.lastInsertId();
}

// Only marks the entry, which takes it out of consoleGames and out of addConsoleGame's lookup.
// Plays hold the game as text, so past sessions and their figures keep it.
void BraxStore::archiveConsoleGame(qint64 id)
{
    db().exec("UPDATE console_games SET archived = 1 WHERE id = ?", {id});
}

std::vector<GamePlay> BraxStore::sessionGames(qint64 sessionId)
{
    const std::vector<SqlRow> rows = db().query("SELECT * FROM session_games WHERE session_id = ? ORDER BY id", {sessionId});
    std::vector<GamePlay> plays;
    plays.reserve(rows.size());
    for (const SqlRow &row : rows)
        plays.push_back(playOf(row));
    return plays;
}

// The running play is the one without to_sec. Should there be several, the newest id wins.
std::optional<GamePlay> BraxStore::currentGame(qint64 sessionId)
{
    const std::optional<SqlRow> row = db().queryOne(
        "SELECT * FROM session_games WHERE session_id = ? AND to_sec IS NULL ORDER BY id DESC LIMIT 1", {sessionId});
    if (!row)
        return std::nullopt;
    return playOf(*row);
}

// Switches the session to another game, or with an empty name just ends the running one. Closed
// sessions and devices other than consoles are refused before anything is written.
void BraxStore::setSessionGame(qint64 sessionId, const QString &name)
{
    const std::optional<SessionRow> s = session(sessionId);
    if (!s || s->status == SessionStatus::closed)
        throw StoreException(QStringLiteral("این نشست باز نیست"));
    const std::optional<Device> d = device(s->deviceId);
    if (!d || d->kind != DeviceKind::console)
        throw StoreException(QStringLiteral("ثبت بازی فقط برای کنسول است"));

    const QString n = normalizeGameName(name);
    // One reading of the clock serves both the played seconds and the stored time, so the two
    // describe the same moment.
    const QDateTime now = Clock::now();
    // Plays are measured in seconds played since the session began, not in clock time. A switch at
    // 1500 ends a play that began at 600 with to_sec 1500 and starts the next with from_sec 1500,
    // so there is no gap or overlap.
    const qint64 t = s->playedSeconds(now);
    const std::optional<GamePlay> cur = currentGame(sessionId);
    // Picking the running game again, even in other letter case, must not split its play in two.
    // An empty name has to get past this check to end the play.
    if (cur && !n.isEmpty() && cur->game.compare(n, Qt::CaseInsensitive) == 0)
        return;

    // Ending the old play and starting the new one belong in one transaction; a half-done switch
    // would leave the session with no running play or with two.
    transaction([&] {
        if (cur) {
            // A play of no played time leaves no trace.
            if (cur->fromSec < t)
                db().exec("UPDATE session_games SET to_sec = ? WHERE id = ?", {t, cur->id});
            else
                db().exec("DELETE FROM session_games WHERE id = ?", {cur->id});
        }
        // This leaves only the lambda, so the end of the old play written above still goes through
        // the transaction.
        if (n.isEmpty())
            return;
        writeGamePlay(sessionId, n, t, now.toMSecsSinceEpoch());
    });
}

// Adds the game to the catalogue if needed and starts its play. The row is written without to_sec,
// which is how currentGame recognises it as running. The play keeps the spelling passed in, even
// where the catalogue has another letter case.
void BraxStore::writeGamePlay(qint64 sessionId, const QString &game, qint64 fromSec, qint64 atMs)
{
    addConsoleGame(game);
    db().exec("INSERT INTO session_games(session_id, game, from_sec, at) VALUES(?, ?, ?, ?)",
              {sessionId, game, fromSec, atMs});
}

// Adds up seconds, distinct sessions and revenue per game, longest played first. A session belongs
// to the period its start falls in, with from included and to excluded, and then counts in full
// even if it ran past the end.
std::vector<GameStat> BraxStore::gameStats(const QDateTime &from, const QDateTime &to, const QDateTime &now,
                                           std::optional<qint64> deviceId)
{
    std::string sql = "SELECT g.session_id, g.game, g.from_sec, g.to_sec, s.started_at, s.ended_at, s.paused_at,"
                      " s.paused_total_sec, s.status, s.amount, s.items_total"
                      " FROM sessions s JOIN session_games g ON g.session_id = s.id"
                      " WHERE s.started_at >= ? AND s.started_at < ?";
    SqlParams params{from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch()};
    if (deviceId) {
        sql += " AND s.device_id = ?";
        params.emplace_back(*deviceId);
    }
    // Play order decides which spelling names a game and how games with equal seconds are listed.
    sql += " ORDER BY g.id";
    const std::vector<SqlRow> rows = db().query(sql, params);

    // What a play needs of its session, worked out once per session.
    struct SessionFigures
    {
        qint64 played = 0;
        qint64 timeRevenue = 0; // only for closed sessions with time played
    };
    struct Entry
    {
        QString game;
        QSet<qint64> sessions;
        qint64 seconds = 0;
        qint64 revenue = 0;
    };
    // Joined rows repeat the session's columns for every play, so the figures are kept by session
    // id. The index holds positions in entries rather than pointers, since a growing vector moves
    // its elements.
    QHash<qint64, SessionFigures> figures;
    QHash<QString, qsizetype> index;
    std::vector<Entry> entries;
    const qint64 nowMs = now.toMSecsSinceEpoch();

    for (const SqlRow &row : rows) {
        const qint64 sessionId = row.integer("session_id");
        auto fig = figures.constFind(sessionId);
        if (fig == figures.constEnd()) {
            const SessionStatus status = sessionStatusFromName(row.optText("status").value_or(QString()));
            // An ended session counts up to its end, a paused one up to the start of the pause,
            // and a running one up to now.
            qint64 end = nowMs;
            if (const auto ended = row.optInteger("ended_at"))
                end = *ended;
            else if (status == SessionStatus::paused && row.optInteger("paused_at"))
                end = *row.optInteger("paused_at");
            SessionFigures f;
            // Milliseconds become seconds before the pauses come off: 3,600,000 ms with 600 s
            // paused gives 3000 s. A negative result becomes 0.
            f.played = std::max<qint64>((end - row.integer("started_at")) / 1000 - row.integer("paused_total_sec"), 0);
            if (status == SessionStatus::closed && f.played > 0)
                f.timeRevenue = row.optInteger("amount").value_or(0) - row.integer("items_total");
            fig = figures.insert(sessionId, f);
        }

        const qint64 fromSec = row.integer("from_sec");
        // A running play reaches up to the session's played time, on the same scale as from_sec.
        const qint64 upTo = row.optInteger("to_sec").value_or(fig->played);
        const qint64 secs = upTo > fromSec ? upTo - fromSec : 0;
        if (secs == 0)
            continue;

        const QString game = row.text("game");
        // Plays whose names differ only in letter case share one entry, shown in the spelling of
        // the first one counted.
        const QString key = game.toLower();
        auto at = index.constFind(key);
        if (at == index.constEnd()) {
            at = index.insert(key, static_cast<qsizetype>(entries.size()));
            entries.push_back({game, {}, 0, 0});
        }
        Entry &entry = entries[static_cast<std::size_t>(*at)];
        entry.seconds += secs;
        entry.sessions.insert(sessionId);
        // Each play takes its part of the time revenue by seconds. With an amount of 60,000, items
        // of 15,000 and 3000 s played, a play of 1000 s gets 15,000.
        if (fig->timeRevenue > 0)
            entry.revenue += shareOf(secs, fig->timeRevenue, fig->played);
    }

    std::vector<GameStat> stats;
    stats.reserve(entries.size());
    for (const Entry &entry : entries)
        stats.push_back({entry.game, static_cast<qint64>(entry.sessions.size()), entry.seconds, entry.revenue});
    std::stable_sort(stats.begin(), stats.end(),
                     [](const GameStat &a, const GameStat &b) { return a.seconds > b.seconds; });
    return stats;
}
