#include "core/usage_tracker.h"

#include "core/day_counters.h"
#include "core/install_id.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/store.h"
#include "support/test_clock.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

const QString owner = QStringLiteral("owner");

// Builds the time in the process's local zone, so day boundaries in these tests are local
// midnights.
QDateTime at(int y, int m, int d, int h, int min, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

class UsageTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        CloudStandin::Account a;
        a.id = owner;
        standin.addAccount(a);
        standin.addGamenet(owner, {{"id", "g1"}, {"name", "Hall"}});
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
        session = std::make_unique<Session>(*prefs, *api, tokens);
        store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
        // The install id is passed in fixed, so a test can compare a whole report exactly;
        // ensureInstallId is tested on its own.
        tracker = std::make_unique<UsageTracker>(*prefs, *session, *api, QStringLiteral("0123456789abcdef0123456789abcdef"));
    }

    // Not part of SetUp, because one test needs a session without tokens.
    void signIn()
    {
        const qint64 far = std::max(standin.nowSeconds(), clock.ms() / 1000) + 10LL * 365 * 86400;
        const TokenPair pair{standin.issueAccessToken(owner, far), standin.issueRefreshToken(owner)};
        bool done = false;
        QObject ctx;
        session->setTokens(pair, false, &ctx, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // Also relies on the callback arriving when there is nothing to send; otherwise the test
    // without a sign-in would fail here.
    void flush()
    {
        bool done = false;
        tracker->flush([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // Overwrites the day's counters without clamping, so out-of-range values can be planted.
    void setCounters(const QDate &day, qint64 opens, qint64 active)
    {
        DayCounters{opens, active}.write(*prefs, day);
    }

    // Reads the mark left by an accepted report; a day with no mark reads as false.
    bool sent(const QDate &day) const
    {
        return prefs->getBool(QStringLiteral("brax.usage.sent.") + DayCounters::dayText(day), false);
    }

    // A closed session of `minutes` on the device, started at `start`.
    void closedSession(qint64 deviceId, const QDateTime &start, qint64 minutes)
    {
        // Written straight to the table so that start and end can be any instant, including the
        // last millisecond of a day.
        store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, ended_at, amount, status)"
                         " VALUES(?, '{}', ?, ?, 0, 'closed')",
                         {deviceId, start.toMSecsSinceEpoch(), start.toMSecsSinceEpoch() + minutes * 60000});
    }

    QStringList reportedDates() const
    {
        QStringList out;
        for (const json &r : standin.usageReports())
            out.append(QString::fromStdString(r.value("date", std::string())));
        return out;
    }

    // 2026-03-10 12:00 in Tehran.
    TestClock clock{at(2026, 3, 10, 12, 0)};
    // Members are destroyed in reverse order: the tracker goes first, before the store, session,
    // client and preferences it works with, and the directory outlives the files opened in it.
    QTemporaryDir dir;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ApiClient> api;
    MemoryTokenStore tokens;
    std::unique_ptr<Session> session;
    std::unique_ptr<BraxStore> store;
    std::unique_ptr<UsageTracker> tracker;

    // Must match the date the clock starts on, as expectations are looked up by these two days.
    const QDate today{2026, 3, 10};
    const QDate yesterday{2026, 3, 9};
};

TEST_F(UsageTrackerTest, InstallIdIsMadeOnceAndKept)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    const QString key = QStringLiteral("launcher.deviceId");
    const QString first = ensureInstallId(*prefs);
    EXPECT_TRUE(hex32.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(prefs->getString(key), first);
    EXPECT_EQ(ensureInstallId(*prefs), first);

    // An empty stored value counts as no id, so a new one is made.
    prefs->setString(key, QString());
    const QString second = ensureInstallId(*prefs);
    EXPECT_TRUE(hex32.match(second).hasMatch());
    EXPECT_NE(second, first);

    // Any non-empty value is kept, even one that is not 32 hex digits.
    prefs->setString(key, QStringLiteral("kept-as-it-is"));
    EXPECT_EQ(ensureInstallId(*prefs), QStringLiteral("kept-as-it-is"));
}

TEST_F(UsageTrackerTest, DayCountersReadLeniently)
{
    struct Case
    {
        const char *text;
        DayCounters want;
    };
    // A missing field reads as 0 and a fraction is cut, so 2.9 gives 2. A small negative such as
    // -4 is let through, but a wrong type or an absurd size in one field zeroes both.
    const Case cases[] = {
        {R"({"o":3,"a":7})", {3, 7}},
        {R"({"a":7})", {0, 7}},
        {R"({"o":2.9,"a":-4})", {2, -4}},
        {R"({"o":"3","a":7})", {0, 0}},
        {R"({"o":1e300,"a":7})", {0, 0}},
        // Counts no day holds, one past what 64 bits hold.
        {R"({"o":9223372036854775807,"a":7})", {0, 0}},
        {R"({"o":18446744073709551615,"a":7})", {0, 0}},
        {R"({"o":3,"a":-2147483648})", {0, 0}},
        {R"([3,7])", {0, 0}},
        {"{broken", {0, 0}},
        {"", {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DayCounters::fromText(QString::fromUtf8(c.text)), c.want);
    }
    EXPECT_EQ(DayCounters::read(*prefs, today), DayCounters{});
    EXPECT_EQ(DayCounters::keyOf(QDate(2025, 3, 7)), QStringLiteral("brax.usage.2025-03-07"));
    DayCounters{4, 9}.write(*prefs, today);
    EXPECT_EQ(prefs->getString(DayCounters::keyOf(today)), QStringLiteral(R"({"o":4,"a":9})"));
}

TEST_F(UsageTrackerTest, StartCountsAnOpenAndStopCancelsEveryTimer)
{
    setCounters(today, 0, 12);
    tracker->start(QStringLiteral("g1"), *store);
    EXPECT_TRUE(tracker->running());
    EXPECT_TRUE(tracker->firstReportPending());
    tracker->stop();
    EXPECT_FALSE(tracker->running());
    EXPECT_FALSE(tracker->firstReportPending());
    // Counters belong to the day, not the gamenet: the second start under g2 raises the same count
    // to 2, and the 12 active minutes survive both starts.
    tracker->start(QStringLiteral("g2"), *store);
    EXPECT_EQ(DayCounters::read(*prefs, today), (DayCounters{2, 12}));
    EXPECT_EQ(tracker->gamenetId(), QStringLiteral("g2"));
}

TEST_F(UsageTrackerTest, MinutesCountOnlyWhileTheWindowShows)
{
    struct Case
    {
        const char *name;
        std::optional<bool> shown; // none: nobody told
        qint64 want;
    };
    const Case cases[] = {{"nobody told", std::nullopt, 0}, {"hidden or minimised", false, 0}, {"shown", true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the day so each case starts from 0 minutes.
        setCounters(today, 1, 0);
        if (c.shown)
            tracker->setWindowProbe([shown = *c.shown] { return shown; });
        else
            tracker->setWindowProbe({});
        tracker->countMinute();
        EXPECT_EQ(DayCounters::read(*prefs, today).activeMinutes, c.want);
    }
    // A bad stored value is replaced by the count.
    prefs->setString(DayCounters::keyOf(today), QStringLiteral("oops"));
    // The probe from the last case still says shown, so the minute counts. The unreadable text
    // reads as zeros, giving 0 opens and 1 minute.
    tracker->countMinute();
    EXPECT_EQ(DayCounters::read(*prefs, today), (DayCounters{0, 1}));
}

TEST_F(UsageTrackerTest, ReportsCarryTheDayWindowsFiguresClamped)
{
    signIn();
    const qint64 pc1 = store->saveDevice(QStringLiteral("PC 1"), DeviceKind::pc, std::nullopt);
    const qint64 pc2 = store->saveDevice(QStringLiteral("PC 2"), DeviceKind::pc, std::nullopt);
    const qint64 gone = store->saveDevice(QStringLiteral("PC 3"), DeviceKind::pc, std::nullopt);
    store->archiveDevice(gone);
    store->saveDevice(QStringLiteral("PS5"), DeviceKind::console, std::nullopt);
    store->saveDevice(QStringLiteral("Sim"), DeviceKind::other, std::nullopt);
    // A session belongs to the day it starts. This one runs until 09:00 yesterday yet is in
    // neither report; today's two add up to 90 + 45 = 135 minutes.
    closedSession(pc1, at(2026, 3, 8, 23, 0), 600);           // the day before yesterday
    closedSession(pc1, at(2026, 3, 9, 23, 59, 59, 999), 30);  // yesterday's last millisecond
    closedSession(pc2, at(2026, 3, 10, 0, 0), 90);            // today's first
    closedSession(pc2, at(2026, 3, 10, 9, 0), 45);
    // Clamping happens in the report: 1500 minutes become 1440, the length of a day, today's opens
    // are capped at 1000, and -3 becomes 0.
    setCounters(yesterday, 2, 1500);
    setCounters(today, 5000, -3);
    tracker->start(QStringLiteral("g1"), *store);
    flush();

    ASSERT_EQ(reportedDates(), (QStringList{QStringLiteral("2026-03-09"), QStringLiteral("2026-03-10")}));
    const json &y = standin.usageReports()[0];
    const json &t = standin.usageReports()[1];
    // Three PCs were saved but one is archived, leaving 2; the device of kind other is in neither
    // count.
    EXPECT_EQ(y, (json{{"gamenetId", "g1"},
                       {"installId", "0123456789abcdef0123456789abcdef"},
                       {"date", "2026-03-09"},
                       {"opens", 2},
                       {"activeMinutes", 1440},
                       {"sessions", 1},
                       {"sessionMinutes", 30},
                       {"pcCount", 2},
                       {"consoleCount", 1},
                       {"appVersion", "1.13.0"}}));
    EXPECT_EQ(t["opens"], 1000);
    EXPECT_EQ(t["activeMinutes"], 0);
    EXPECT_EQ(t["sessions"], 2);
    EXPECT_EQ(t["sessionMinutes"], 135);
    const auto request = standin.http().lastRequest("POST", QStringLiteral("/brax/usage"));
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->bearerToken().isEmpty());
}

TEST_F(UsageTrackerTest, YesterdayIsSentUntilOneReportIsAccepted)
{
    signIn();
    tracker->start(QStringLiteral("g1"), *store);
    // Yesterday refused: today is still sent, yesterday stays unsent.
    standin.http().script("POST", QStringLiteral("/brax/usage"), HttpResponse::empty(500));
    flush();
    EXPECT_EQ(standin.http().count("POST", QStringLiteral("/brax/usage")), 2);
    EXPECT_EQ(reportedDates(), QStringList{QStringLiteral("2026-03-10")});
    EXPECT_FALSE(sent(yesterday));

    // Half an hour on it is still 10 March, so the same two days are in play.
    clock.advanceSeconds(1800);
    flush();
    EXPECT_EQ(reportedDates().count(QStringLiteral("2026-03-09")), 1);
    EXPECT_TRUE(sent(yesterday));
    // Today stays unmarked even after being accepted, since its figures can still grow; it is sent
    // again on every flush.
    EXPECT_FALSE(sent(today));

    clock.advanceSeconds(1800);
    flush();
    // Four accepted reports: today, then yesterday with today, then today alone once yesterday is
    // marked.
    EXPECT_EQ(reportedDates(), (QStringList{QStringLiteral("2026-03-10"), QStringLiteral("2026-03-09"),
                                            QStringLiteral("2026-03-10"), QStringLiteral("2026-03-10")}));
}

TEST_F(UsageTrackerTest, NothingIsSentOrMarkedWithoutASignInOrAGamenet)
{
    // Before start there is neither a gamenet nor a sign-in; the second flush has the gamenet
    // only.
    flush();
    tracker->start(QStringLiteral("g1"), *store);
    flush();
    EXPECT_EQ(standin.http().count("POST", QStringLiteral("/brax/usage")), 0);
    EXPECT_FALSE(sent(yesterday));
}

TEST_F(UsageTrackerTest, AnOpenAtMidnightIsReportedAsYesterdayAfterIt)
{
    signIn();
    // The open is stored under 9 March as it happens, so the flush two minutes later finds it in
    // yesterday's counters and today shows 0.
    clock.set(at(2026, 3, 9, 23, 59));
    tracker->start(QStringLiteral("g1"), *store);
    clock.set(at(2026, 3, 10, 0, 1));
    flush();
    ASSERT_EQ(standin.usageReports().size(), 2u);
    EXPECT_EQ(standin.usageReports()[0]["date"], "2026-03-09");
    EXPECT_EQ(standin.usageReports()[0]["opens"], 1);
    EXPECT_EQ(standin.usageReports()[1]["opens"], 0);
}

TEST_F(UsageTrackerTest, AReportWaitingWhenTheTrackerStopsLeavesTheStoreAlone)
{
    signIn();
    tracker->start(QStringLiteral("g1"), *store);
    standin.http().setDelay("POST", QStringLiteral("/brax/usage"), 150);
    bool done = false;
    tracker->flush([&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return standin.http().count("POST", QStringLiteral("/brax/usage")) == 1; }));
    tracker->stop();
    store->close();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // Yesterday's accepted report is marked; today's is not made.
    EXPECT_TRUE(sent(yesterday));
    // Leaves time for a wrongly sent second post to show up before counting.
    QTest::qWait(50);
    EXPECT_EQ(standin.http().count("POST", QStringLiteral("/brax/usage")), 1);
}

TEST_F(UsageTrackerTest, TheFirstReportFollowsTheStartUnlessStoppedBefore)
{
    signIn();
    // The hour-long intervals keep the repeating timers out, so any report here comes from the 40
    // ms first-report timer.
    tracker->setTiming({.minute = std::chrono::hours(1), .report = std::chrono::hours(1),
                        .firstReport = std::chrono::milliseconds(40)});
    tracker->start(QStringLiteral("g1"), *store);
    tracker->stop();
    // Three times the first-report delay, so a timer that survived stop would have fired.
    QTest::qWait(120);
    EXPECT_EQ(standin.http().count("POST", QStringLiteral("/brax/usage")), 0);

    tracker->start(QStringLiteral("g1"), *store);
    // Two reports, because yesterday has not been accepted yet and goes along with today.
    ASSERT_TRUE(spinUntil([&] { return standin.usageReports().size() == 2; }));
    EXPECT_FALSE(tracker->firstReportPending());
}

TEST_F(UsageTrackerTest, TimersTickMinutesAndReports)
{
    signIn();
    tracker->setWindowProbe([] { return true; });
    // Here the first report is the one pushed out of reach, so reports can come only from the
    // repeating timer.
    tracker->setTiming({.minute = std::chrono::milliseconds(20), .report = std::chrono::milliseconds(60),
                        .firstReport = std::chrono::hours(1)});
    tracker->start(QStringLiteral("g1"), *store);
    ASSERT_TRUE(spinUntil([&] { return DayCounters::read(*prefs, today).activeMinutes >= 3; }));
    // Today appears once per flush, so seeing it twice proves the report timer repeats.
    ASSERT_TRUE(spinUntil([&] { return reportedDates().count(QStringLiteral("2026-03-10")) >= 2; }));
    tracker->stop();
    const qint64 minutes = DayCounters::read(*prefs, today).activeMinutes;
    // Long enough for four more minute ticks if the timer were still running.
    QTest::qWait(80);
    EXPECT_EQ(DayCounters::read(*prefs, today).activeMinutes, minutes);
}

} // namespace
