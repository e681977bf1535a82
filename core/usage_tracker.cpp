/*
 * Counts how often and how long the program is used each day, in the preferences, and posts the
 * figures together with counts from the store. start() counts an open and starts three timers: one
 * drives countMinute(), the other two call flush(), which sends yesterday and then today through
 * postDay(). The token and the answer arrive through callbacks, so a run carries the generation it
 * began with and ends once start() or stop() has moved it on. The store is held only from start()
 * to stop().
 */
#include "core/usage_tracker.h"

#include "base/clock.h"
#include "core/app_version.h"
#include "core/day_counters.h"
#include "core/preferences.h"
#include "core/safe_call.h"
#include "core/session.h"
#include "core/store.h"

#include <algorithm>

namespace {

// The date is part of the key, so the mark of one day never hides the report of the next and
// nothing has to be reset.
QString sentKey(const QDate &day)
{
    return QStringLiteral("brax.usage.sent.") + DayCounters::dayText(day);
}

QDateTime dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

UsageTracker::UsageTracker(Preferences &prefs, Session &session, ApiClient &api, const QString &installId,
                           QObject *parent)
    : QObject(parent), m_prefs(prefs), m_session(session), m_api(api), m_installId(installId)
{
    m_first.setSingleShot(true);
    connect(&m_minute, &QTimer::timeout, this, [this] { countMinute(); });
    connect(&m_report, &QTimer::timeout, this, [this] { flush(); });
    connect(&m_first, &QTimer::timeout, this, [this] { flush(); });
}

UsageTracker::~UsageTracker()
{
    stop();
}

void UsageTracker::setTiming(const Timing &timing)
{
    m_timing = timing;
}

void UsageTracker::setWindowProbe(std::function<bool()> shown)
{
    m_windowShown = std::move(shown);
}

void UsageTracker::start(const QString &gamenetId, BraxStore &store)
{
    // Moved before the new gamenet is set, so a run begun under the previous one stops at its next
    // check.
    ++m_generation;
    m_gamenetId = gamenetId;
    m_store = &store;

    const QDate today = Clock::now().date();
    DayCounters counters = DayCounters::read(m_prefs, today);
    counters.opens += 1;
    counters.write(m_prefs, today);
    m_prefs.sync();

    // Starting a running QTimer restarts it, so a second start() does not double the ticks.
    m_minute.start(m_timing.minute);
    m_report.start(m_timing.report);
    m_first.start(m_timing.firstReport);
}

void UsageTracker::stop()
{
    ++m_generation;
    m_minute.stop();
    m_report.stop();
    m_first.stop();
    // With no store current() is false for every generation, which also ends a run whose callback
    // comes later.
    m_store = nullptr;
}

void UsageTracker::countMinute()
{
    // Runs from a timer, and an exception must not leave a Qt slot; a failed minute is only
    // logged.
    try {
        if (!m_windowShown || !m_windowShown())
            return;
        const QDate today = Clock::now().date();
        DayCounters counters = DayCounters::read(m_prefs, today);
        counters.activeMinutes += 1;
        counters.write(m_prefs, today);
    } catch (const std::exception &e) {
        qWarning("Usage minute not counted: %s", e.what());
    }
}

// Needs a started tracker, since m_store is used unchecked; postDay() checks current() just before
// calling it.
ApiClient::Body UsageTracker::reportBody(const QDate &day, const QDateTime &now) const
{
    const QDateTime from = dayStart(day);
    const QDateTime to = from.addSecs(86400);
    const DayCounters counters = DayCounters::read(m_prefs, day);
    // For example 1500 active minutes are sent as 1440, and a negative count as 0.
    const auto clamp = [](qint64 v, qint64 hi) { return std::clamp<qint64>(v, 0, hi); };
    return ApiClient::Body{
        {"gamenetId", m_gamenetId.toStdString()},
        {"installId", m_installId.toStdString()},
        {"date", DayCounters::dayText(day).toStdString()},
        {"opens", clamp(counters.opens, 1000)},
        {"activeMinutes", clamp(counters.activeMinutes, 1440)},
        {"sessions", clamp(m_store->sessionsStartedIn(from, to), 5000)},
        {"sessionMinutes", clamp(m_store->playedMinutes(from, to, now), 200000)},
        {"pcCount", clamp(m_store->deviceCount(DeviceKind::pc), 2000)},
        {"consoleCount", clamp(m_store->deviceCount(DeviceKind::console), 500)},
        {"appVersion", kAppVersion},
    };
}

void UsageTracker::flush(std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            callSafely("UsageTracker", done);
    };
    // Nothing to report, so done runs before flush() returns.
    if (!m_store || m_gamenetId.isEmpty()) {
        finish();
        return;
    }
    // The time is taken once for the whole run, so a run that crosses midnight keeps its two
    // dates.
    const QDateTime now = Clock::now();
    const QDate yesterday = now.addSecs(-86400).date();
    postDay({yesterday, now.date()}, yesterday, now, m_generation, finish);
}

// Takes the first day off the list, sends it and calls itself with the rest from the answer, so
// the requests go one after another. Every way out calls done.
void UsageTracker::postDay(QList<QDate> days, const QDate &yesterday, const QDateTime &now, quint64 generation,
                           std::function<void()> done)
{
    if (days.isEmpty() || !current(generation)) {
        done();
        return;
    }
    const QDate day = days.takeFirst();
    const bool isYesterday = day == yesterday;
    if (isYesterday && m_prefs.getBool(sentKey(day), false)) {
        postDay(std::move(days), yesterday, now, generation, std::move(done));
        return;
    }
    // A fresh token for each request.
    m_session.accessToken(this, [=, this](const QString &token) {
        // Without a token the run ends and the remaining days wait for the next flush().
        if (!current(generation) || token.isEmpty()) {
            done();
            return;
        }
        ApiClient::Options options;
        options.token = token;
        try {
            options.body = reportBody(day, now);
        } catch (const std::exception &e) {
            // The store failed: this run ends here.
            qWarning("Usage report not made: %s", e.what());
            done();
            return;
        }
        m_api.request(QStringLiteral("POST"), QStringLiteral("/brax/usage"), std::move(options), this,
                      [=, this](ApiResult<ApiClient::Json> result) {
                          // An accepted report of yesterday is marked even if the
                          // tracker stopped meanwhile; nothing else goes on then.
                          if (result.ok() && isYesterday) {
                              // A failed report leaves the mark unset, so the next flush() sends
                              // yesterday again; today's report follows either way.
                              m_prefs.setBool(sentKey(day), true);
                              m_prefs.sync();
                          }
                          postDay(days, yesterday, now, generation, done);
                      });
    });
}
