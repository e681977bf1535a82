// A device's report over its last days: which sessions count, their play and
// amounts by day, the play spread over the hours, the busiest day and hour,
// the durations in words, and the report read from a real hall file.
#include "hall_fixture.h"

#include "core/device_report.h"
#include "core/floor_controller.h"
#include "core/pricing.h"

namespace {

// 15:20 local time (Tehran) on 17 December 2026.
const QDateTime kNow(QDate(2026, 12, 17), QTime(15, 20));

QDateTime at(int daysAgo, int hour, int minute = 0, int second = 0)
{
    return QDateTime(kNow.date().addDays(-daysAgo), QTime(hour, minute, second));
}

SessionRow closed(const QDateTime &start, const QDateTime &end, std::optional<qint64> amount = 1000,
                  qint64 pausedSec = 0)
{
    SessionRow s;
    s.startedAt = start;
    s.endedAt = end;
    s.status = SessionStatus::closed;
    s.amount = amount;
    s.pausedTotalSec = pausedSec;
    return s;
}

std::array<qint64, 24> hours(std::initializer_list<std::pair<int, qint64>> set)
{
    std::array<qint64, 24> out{};
    for (const auto &[h, s] : set)
        out[h] = s;
    return out;
}

} // namespace

TEST(DeviceReportTest, WhichSessionsCountAndWhere)
{
    SessionRow paused;
    paused.startedAt = at(0, 13, 20);
    paused.pausedAt = at(0, 13, 50); // paused after 30 minutes, two hours ago
    paused.status = SessionStatus::paused;
    paused.amount = 7000;

    struct Case
    {
        const char *name;
        std::vector<SessionRow> rows;
        int days;
        qint64 sessions;
        qint64 play;
        qint64 amount;
        std::array<qint64, 24> hourSeconds;
        int day;          // the day the sessions land on
        qint64 daySessions;
    };
    const Case cases[] = {
        {"over midnight, two days", {closed(at(1, 23, 30), at(0, 0, 30))}, 2, 1, 3600, 1000,
         hours({{23, 1800}, {0, 1800}}), 0, 1},
        {"over midnight, today only", {closed(at(1, 23, 30), at(0, 0, 30))}, 1, 0, 0, 0, hours({}), 0, 0},
        // The window of 7 days starts at midnight six days ago.
        {"a second before the window", {closed(at(6, 0).addSecs(-1), at(6, 1))}, 7, 0, 0, 0, hours({}), 0, 0},
        {"first second of the window", {closed(at(6, 0), at(6, 1))}, 7, 1, 3600, 1000, hours({{0, 3600}}), 0, 1},
        {"no stored amount", {closed(at(0, 9), at(0, 9, 30), std::nullopt)}, 7, 1, 1800, 0, hours({{9, 1800}}), 6, 1},
        {"no play", {closed(at(0, 9), at(0, 9))}, 7, 1, 0, 1000, hours({}), 6, 1},
        // Half the span paused: each slice of it counts half.
        {"paused half", {closed(at(0, 9, 30), at(0, 10, 30), 1000, 1800)}, 7, 1, 1800, 1000,
         hours({{9, 900}, {10, 900}}), 6, 1},
        // Paused at 13:50, spread up to now with ratio 1800 / 7200.
        {"open and paused", {paused}, 7, 1, 1800, 7000, hours({{13, 600}, {14, 900}, {15, 300}}), 6, 1},
        {"no days", {closed(at(0, 9), at(0, 10)), closed(at(1, 9), at(1, 10))}, 0, 1, 3600, 1000,
         hours({{9, 3600}}), 0, 1},
        {"negative days", {closed(at(0, 9), at(0, 10))}, -4, 1, 3600, 1000, hours({{9, 3600}}), 0, 1},
    };
    for (const Case &c : cases) {
        const DeviceReport r = computeDeviceReport(c.rows, c.days, kNow);
        EXPECT_EQ(r.sessions, c.sessions) << c.name;
        EXPECT_EQ(r.playSeconds, c.play) << c.name;
        EXPECT_EQ(r.amount, c.amount) << c.name;
        EXPECT_EQ(r.hourSeconds, c.hourSeconds) << c.name;
        ASSERT_EQ(r.days.size(), std::max(1, c.days)) << c.name;
        EXPECT_EQ(r.days[c.day].sessions, c.daySessions) << c.name;
        EXPECT_EQ(r.days[c.day].playSeconds, c.daySessions ? c.play : 0) << c.name;
    }
}

TEST(DeviceReportTest, DaysAreLocalMidnightsAcrossMonths)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0));
    const DeviceReport r = computeDeviceReport({}, 4, now);
    ASSERT_EQ(r.days.size(), 4);
    EXPECT_EQ(r.days[0].day, QDateTime(QDate(2026, 2, 27), QTime(0, 0)));
    EXPECT_EQ(r.days[1].day, QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    EXPECT_EQ(r.days[3].day, QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_EQ(startOfLocalDay(now.toUTC()), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_FALSE(r.busiestDay());
    EXPECT_FALSE(r.busiestHour());
}

TEST(DeviceReportTest, OpenSessionAmounts)
{
    SessionRow open;
    open.startedAt = kNow.addSecs(-5400);
    open.status = SessionStatus::active;
    open.tariff.ratePerHour = 60000;
    open.itemsTotal = 25000;
    const DeviceReport running = computeDeviceReport({open}, 1, kNow);
    EXPECT_EQ(running.playSeconds, 5400);
    EXPECT_GT(open.timeCost(kNow), 0);
    EXPECT_EQ(running.amount, open.timeCost(kNow) + 25000);
    open.amount = 3000; // a stored amount wins
    EXPECT_EQ(computeDeviceReport({open}, 1, kNow).amount, 3000);
}

TEST(DeviceReportTest, LongSessionsSpreadAtMostTwoWeeksOfHours)
{
    // 400 hours from a whole hour: 336 full slices of an hour.
    const QDateTime start = at(20, 6);
    const DeviceReport r = computeDeviceReport({closed(start, start.addSecs(400 * 3600))}, 30, kNow);
    EXPECT_EQ(r.playSeconds, 400 * 3600);
    qint64 spread = 0;
    for (qint64 s : r.hourSeconds)
        spread += s;
    EXPECT_EQ(spread, 336 * 3600);
    EXPECT_EQ(r.hourSeconds[6], 14 * 3600);
}

TEST(DeviceReportTest, BusiestDayAndHourTakeTheFirstOfATie)
{
    const DeviceReport r = computeDeviceReport(
        {closed(at(3, 20), at(3, 21)), closed(at(1, 8), at(1, 9)), closed(at(2, 10, 0), at(2, 10, 30))}, 7, kNow);
    ASSERT_TRUE(r.busiestDay());
    EXPECT_EQ(r.busiestDay()->day, at(3, 0)); // the older of two days of an hour
    EXPECT_EQ(r.busiestHour(), 8);            // 8 and 20 tie: the lower hour
}

TEST(DeviceReportTest, PlayDurationsInWords)
{
    struct Case
    {
        qint64 seconds;
        const char *want;
    };
    const Case cases[] = {
        {0, "۰ دقیقه"},     {-5, "۰ دقیقه"},         {59, "کمتر از ۱ دقیقه"}, {60, "۱ دقیقه"},
        {3599, "۵۹ دقیقه"}, {3600, "۱ ساعت"},         {3660, "۱ ساعت و ۱ دقیقه"}, {7199, "۱ ساعت و ۵۹ دقیقه"},
        {90000, "۲۵ ساعت"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatPlayDuration(c.seconds), u(c.want)) << c.seconds;
}

TEST(DeviceReportTest, GamesOfASessionOncePerName)
{
    const auto play = [](const char *game) { return GamePlay{0, 1, u(game), 0, std::nullopt}; };
    struct Case
    {
        std::vector<GamePlay> plays;
        const char *want;
    };
    const Case cases[] = {
        {{}, "—"},
        {{play("FIFA 25")}, "FIFA 25"},
        {{play("FIFA 25"), play("PES"), play("FIFA 25"), play("fifa 25")}, "FIFA 25، PES، fifa 25"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sessionGamesText(c.plays), u(c.want));
}

namespace {

class DeviceReportStoreTest : public HallTest
{
protected:
    void addClosed(qint64 device, const QDateTime &start, qint64 minutes, qint64 amount)
    {
        store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, ended_at, amount, status)"
                         " VALUES(?,?,?,?,?,'closed')",
                         {device, Tariff().toSnapshot(), start.toMSecsSinceEpoch(),
                          start.addSecs(minutes * 60).toMSecsSinceEpoch(), amount});
    }
};

} // namespace

// The floor's clock, the device's closed sessions in the window and its open
// session; another device's sessions and older ones stay out.
TEST_F(DeviceReportStoreTest, ReportOfADeviceFromTheHallFile)
{
    const qint64 pc = addDevice(QStringLiteral("PC-1"));
    const qint64 other = addDevice(QStringLiteral("PC-2"));
    const QDateTime now = clock.now();
    const QDateTime today = startOfLocalDay(now);
    addClosed(pc, today.addSecs(-6 * 86400), 60, 60000);     // first day of a 7-day window
    addClosed(pc, today.addSecs(-6 * 86400 - 60), 60, 5000); // a minute before it
    addClosed(pc, today.addSecs(-86400 + 3600), 30, 20000);
    addClosed(other, today.addSecs(-3600 * 20), 90, 90000);
    const qint64 open = store->startSession(std::nullopt, pc, std::nullopt, tariff(hourly(60000)));
    clock.advanceSeconds(1800);
    FloorController floor(*store);

    const DeviceReport r = reportFor(floor, pc, 7);
    EXPECT_EQ(r.sessions, 3);
    EXPECT_EQ(r.playSeconds, 3600 + 1800 + 1800);
    EXPECT_EQ(r.amount, 60000 + 20000 + floor.sessionOf(pc)->timeCost(floor.now()));
    EXPECT_EQ(r.days.first().sessions, 1);
    EXPECT_EQ(r.days.last().day, startOfLocalDay(floor.now()));
    EXPECT_EQ(reportFor(floor, pc, 1).sessions, 1); // today: the open session
    EXPECT_EQ(open, floor.sessionOf(pc)->id);
}

// The device's sessions of a window are found through an index, not by
// reading the whole table.
TEST_F(DeviceReportStoreTest, WindowQueryUsesAnIndex)
{
    QStringList plan;
    for (const SqlRow &row : store->db().query(
             "EXPLAIN QUERY PLAN SELECT * FROM sessions WHERE status = 'closed' AND started_at >= ? AND device_id = ?"
             " ORDER BY started_at DESC LIMIT ? OFFSET ?",
             {qint64(0), qint64(1), 3000, 0}))
        plan << row.text("detail");
    const QString all = plan.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("USING INDEX")) || all.contains(QStringLiteral("USING COVERING INDEX")))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("SCAN sessions\n")) || all.endsWith(QStringLiteral("SCAN sessions")))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("TEMP B-TREE"))) << all.toStdString();
}

// Across a change of the zone's offset (Tehran moved its clocks an hour on
// at midnight of 22 March 2021) play and hours follow the real instants.
TEST(DeviceReportTest, AcrossAClockChange)
{
    const QDateTime start(QDate(2021, 3, 21), QTime(23, 30));
    const QDateTime end = start.addSecs(3600);
    ASSERT_NE(start.offsetFromUtc(), end.offsetFromUtc()) << "the zone's rules lack the change";
    const DeviceReport r = computeDeviceReport({closed(start, end)}, 2, end.addSecs(600));
    EXPECT_EQ(r.playSeconds, playedSecondsBetween(end, 0, start));
    EXPECT_EQ(r.playSeconds, 3600);
    EXPECT_EQ(r.hourSeconds[23], 1800);
    EXPECT_EQ(r.hourSeconds[1], 1800);
    EXPECT_EQ(r.hourSeconds[0], 0);
    EXPECT_EQ(r.days[0].sessions, 1);

    // Back an hour at midnight of 22 September 2021: 23:00 comes twice.
    const QDateTime late = QDateTime(QDate(2021, 9, 21), QTime(19, 0), Qt::UTC).toLocalTime(); // 23:30, the first
    const QDateTime after = late.addSecs(5400);
    ASSERT_NE(late.offsetFromUtc(), after.offsetFromUtc());
    const DeviceReport back = computeDeviceReport({closed(late, after)}, 2, after.addSecs(600));
    EXPECT_EQ(back.playSeconds, 5400);
    EXPECT_EQ(back.hourSeconds[23], 5400);
}
