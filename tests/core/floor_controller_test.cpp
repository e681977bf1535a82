/*
 * Drives the floor controller against a real store file on a held clock, covering its snapshot of
 * devices, groups, tariffs, open sessions, products and customers, and the notices about session
 * limits. A test writes through the store or a second connection, lets the controller take the
 * change in by run, reload or its period timer, and compares the lists with the store or with
 * fixed values. The clock stands still until a test advances it, and a tick then shows the
 * controller the new time. Notices wait in the event loop until events are processed. The later
 * tests trace the SQL of a reload to prove which tables it reads.
 */
#include "hall_fixture.h"

#include "core/floor_controller.h"
#include "core/sql_error.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <string>

namespace {

// Puts an hourly tariff at 60000, a console and a PC into the store before a test begins. The
// controller is left to the test: rows written before it is built belong to its first snapshot,
// later ones need a reload.
class FloorTest : public HallTest
{
protected:
    void SetUp() override
    {
        HallTest::SetUp();
        tariffId = hourly(60000);
        ps = addDevice(QStringLiteral("PS-1"), DeviceKind::console);
        pc = addDevice(QStringLiteral("PC-1"));
    }

    // The limit is in minutes of play: start(ps, 10) runs out after 600 seconds on the held clock.
    qint64 start(qint64 device, std::optional<qint64> limit = std::nullopt)
    {
        return store->startSession(std::nullopt, device, limit, tariff(tariffId));
    }

    // Notices delivered so far: they arrive from the event loop.
    std::vector<FloorNotice> delivered(QSignalSpy &spy)
    {
        QCoreApplication::processEvents();
        std::vector<FloorNotice> out;
        for (const QList<QVariant> &args : spy)
            out.push_back(args.at(0).value<FloorNotice>());
        // Emptying the spy makes the next call answer only what came since this one, which is how
        // the tests tell a repeated notice from an old one.
        spy.clear();
        return out;
    }

    // Moves the clock and lets the controller tick once.
    void tickAt(FloorController &floor, qint64 secondsLater)
    {
        // The tick takes its time from the clock, so the clock has to move first.
        clock.advanceSeconds(secondsLater);
        floor.tick();
    }

    qint64 tariffId = 0;
    qint64 ps = 0;
    qint64 pc = 0;
};

// The snapshot's tables that the statements of fn read on the store's
// connection.
std::set<std::string> tablesReadBy(BraxStore &store, const std::function<void()> &fn)
{
    std::vector<std::string> statements;
    // SQLite calls back as a statement begins to run. The lambda captures nothing, because it must
    // convert to a C function pointer, so the list travels as the context pointer. sqlite3_sql
    // gives the text with its placeholders, not the bound values.
    sqlite3_trace_v2(
        store.db().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *list, void *stmt, void *) {
            static_cast<std::vector<std::string> *>(list)->push_back(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)));
            return 0;
        },
        &statements);
    fn();
    // Tracing has to end before the list goes out of scope, or a later statement on this
    // connection would write through a dangling pointer.
    sqlite3_trace_v2(store.db().handle(), 0, nullptr, nullptr);
    // Reads of other tables, such as meta, are dropped from the answer, so a reload that looks
    // only at bookkeeping counts as reading nothing.
    static const std::set<std::string> snapshot = {"devices",  "groups",   "tariffs",
                                                   "sessions", "products", "customers"};
    // Takes the word right after an uppercase FROM: "SELECT * FROM devices WHERE id = ?" yields
    // devices.
    static const std::regex from(R"(\bFROM (\w+))");
    std::set<std::string> tables;
    for (const std::string &sql : statements) {
        for (auto it = std::sregex_iterator(sql.begin(), sql.end(), from); it != std::sregex_iterator(); ++it) {
            if (snapshot.count((*it)[1].str()))
                tables.insert((*it)[1].str());
        }
    }
    return tables;
}

// What a screen can see of the snapshot's lists, one line per row.
QString shownBy(const std::vector<Device> &devices, const std::vector<DeviceGroup> &groups,
                const std::vector<Tariff> &tariffs, const std::vector<SessionRow> &sessions,
                const std::vector<Product> &products, const std::vector<Customer> &customers)
{
    // Holds the fields that the tests below change, so a stale list shows as a differing line.
    // Rows are written in list order, which makes a wrong order a difference too. A missing group
    // or limit prints as 0.
    QString out;
    for (const Device &d : devices)
        out += QStringLiteral("d %1 %2 %3 %4\n").arg(d.id).arg(d.name).arg(d.maintenance).arg(d.groupId.value_or(0));
    for (const DeviceGroup &g : groups)
        out += QStringLiteral("g %1 %2 %3\n").arg(g.id).arg(g.name).arg(g.color);
    for (const Tariff &t : tariffs)
        out += QStringLiteral("t %1 %2 %3\n").arg(t.id).arg(t.name).arg(t.ratePerHour);
    for (const SessionRow &s : sessions)
        out += QStringLiteral("s %1 %2 %3\n").arg(s.id).arg(s.deviceId).arg(s.limitMinutes.value_or(0));
    for (const Product &p : products)
        out += QStringLiteral("p %1 %2 %3\n").arg(p.id).arg(p.name).arg(p.price);
    for (const Customer &c : customers)
        out += QStringLiteral("c %1 %2 %3\n").arg(c.id).arg(c.name).arg(c.balance);
    return out;
}

QString shownBy(const FloorController &floor)
{
    return shownBy(floor.devices(), floor.groups(), floor.tariffs(), floor.sessions(), floor.products(),
                   floor.customers());
}

// Reads the lists straight from the file as the measure for the controller's text. It runs queries
// on the store's connection, so it must stay outside a call traced by tablesReadBy.
QString shownBy(BraxStore &store)
{
    return shownBy(store.devices(), store.groups(), store.tariffs(), store.openSessions(), store.products(),
                   store.customers());
}

// Notices are compared whole, so this text and the one in timeUp must match the controller's
// letter for letter, and so must the flag.
FloorNotice warning(const char *name)
{
    return {u("کمتر از ۵ دقیقه به پایان زمان «") + u(name) + u("» مانده"), false};
}

FloorNotice timeUp(const char *name)
{
    return {u("زمان «") + u(name) + u("» تمام شد"), true};
}

} // namespace

// The clock moves ten seconds after the session starts, so now() can match only if it is taken
// from the clock at construction and not from a stored row.
TEST_F(FloorTest, ConstructionLoadsTheWholeSnapshot)
{
    const qint64 g = store->saveGroup(u("کنسول"), DeviceKind::console, tariffId, 1);
    const qint64 product = store->saveProduct(u("نوشابه"), std::nullopt, 20000, true, 5, 1);
    const qint64 customer = store->saveCustomer(u("علی"), QString(), QString());
    const qint64 s = start(ps);
    clock.advanceSeconds(10);

    FloorController floor(*store);
    EXPECT_EQ(floor.now().toMSecsSinceEpoch(), clock.ms());
    ASSERT_EQ(floor.devices().size(), 2u);
    EXPECT_EQ(floor.devices()[0].id, ps);
    ASSERT_EQ(floor.groups().size(), 1u);
    EXPECT_EQ(floor.groups()[0].id, g);
    ASSERT_EQ(floor.tariffs().size(), 1u);
    ASSERT_EQ(floor.sessions().size(), 1u);
    EXPECT_EQ(floor.sessions()[0].id, s);
    ASSERT_EQ(floor.products().size(), 1u);
    EXPECT_EQ(floor.products()[0].id, product);
    ASSERT_EQ(floor.customers().size(), 1u);
    EXPECT_EQ(floor.customers()[0].id, customer);
    // These two have setters of their own and start empty, whatever the file holds.
    EXPECT_TRUE(floor.onlineDevices().isEmpty());
    EXPECT_TRUE(floor.deviceAlerts().isEmpty());
    EXPECT_EQ(&floor.store(), store.get());
}

// The stored tariff is valid JSON but an array instead of an object, so the open sessions cannot
// be read. A failing reload can keep its former list; a constructor has none to keep, so the
// exception reaches the caller.
TEST_F(FloorTest, ConstructionFailsWithTheStore)
{
    store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status) VALUES(?, '[1]', ?, 'active')",
                     {pc, kStart});
    EXPECT_THROW(FloorController floor(*store), std::exception);
}

// On success run answers no text, and it has reloaded by the time it returns: the new session is
// there without a tick or a turn of the event loop.
TEST_F(FloorTest, RunReloadsOnceOnSuccess)
{
    FloorController floor(*store);
    QSignalSpy changed(&floor, &FloorController::changed);
    EXPECT_EQ(floor.run([&] { start(pc); }), std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(floor.sessions().size(), 1u);
    EXPECT_EQ(floor.sessionOf(pc)->deviceId, pc);
}

// A StoreException is shown by its own text, the other exceptions by one general sentence. None of
// these calls leaves a commit behind, so changed stays at 0 and the lists stay as they were built.
TEST_F(FloorTest, RunTurnsFailuresIntoTexts)
{
    start(pc);
    FloorController floor(*store);
    QSignalSpy changed(&floor, &FloorController::changed);

    // A refusal: its text, nothing reloaded.
    EXPECT_EQ(floor.run([&] { store->startSession(std::nullopt, 999, std::nullopt, tariff(tariffId)); }),
              u("دستگاه پیدا نشد"));
    // The one-open-session index, past the store's own checks.
    EXPECT_EQ(floor.run([&] {
                  // PC-1 already has an active session from the start of the test, so the file
                  // refuses this row with an SQL error, which gets the general text.
                  store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status)"
                                   " VALUES(?, '{}', ?, 'active')",
                                   {pc, kStart});
              }),
              u("عملیات انجام نشد؛ دوباره تلاش کن"));
    EXPECT_EQ(floor.run([] { throw std::runtime_error("boom"); }), u("عملیات انجام نشد؛ دوباره تلاش کن"));
    // Written, then refused inside the transaction: rolled back, no reload.
    EXPECT_EQ(floor.run([&] {
                  store->transaction([&] {
                      store->saveDevice(QStringLiteral("PC-9"), DeviceKind::pc, std::nullopt);
                      throw StoreException(u("نه"));
                  });
              }),
              u("نه"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(floor.devices().size(), 2u);
    EXPECT_EQ(floor.sessions().size(), 1u);
}

// Whether run reloads depends on what was committed, not on whether the call succeeded. Here the
// customer is in the file although the caller gets an error text, and a snapshot without that row
// would be out of date.
TEST_F(FloorTest, RunStillReloadsWhenTheWriteCommittedBeforeTheFailure)
{
    FloorController floor(*store);
    QSignalSpy changed(&floor, &FloorController::changed);
    // The customer is saved, then the hook fails.
    store->onCustomerSaved = [](const QString &, const QString &, const std::optional<QString> &) {
        throw std::runtime_error("queue full");
    };
    const auto text = floor.run([&] { store->saveCustomer(u("رضا"), QString(), QStringLiteral("09120000000")); });
    EXPECT_EQ(text, u("عملیات انجام نشد؛ دوباره تلاش کن"));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(floor.customers().size(), 1u);
    EXPECT_EQ(floor.customers()[0].name, u("رضا"));

    // A refusal thrown after a committed write shows its own text.
    EXPECT_EQ(floor.run([&] {
                  // This save commits by itself before the throw, unlike the save inside
                  // store->transaction in the test above, so the third device has to appear.
                  store->saveDevice(QStringLiteral("PC-2"), DeviceKind::pc, std::nullopt);
                  throw StoreException(u("بعد از ثبت"));
              }),
              u("بعد از ثبت"));
    EXPECT_EQ(floor.devices().size(), 3u);
}

TEST_F(FloorTest, AFailingReloadKeepsWhatItCouldReadAndReportsIt)
{
    FloorController floor(*store);
    QSignalSpy changed(&floor, &FloorController::changed);
    // The new session's snapshot cannot be read: the sessions list stays, the
    // rest follows the database.
    const auto text = floor.run([&] {
        store->saveDevice(QStringLiteral("PC-2"), DeviceKind::pc, std::nullopt);
        store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status) VALUES(?, '[]', ?, 'active')",
                         {pc, kStart});
    });
    // The call itself succeeded; the text comes from the reload after it. changed is emitted all
    // the same, so that screens get the third device.
    EXPECT_EQ(text, u("عملیات انجام نشد؛ دوباره تلاش کن"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(floor.devices().size(), 3u);
    EXPECT_TRUE(floor.sessions().empty());
}

TEST_F(FloorTest, TimerReloadSurvivesFailures)
{
    // The second argument is the reload period in milliseconds. At 20 the wait of 80 further down
    // spans several periods.
    FloorController floor(*store, 20);
    QSignalSpy changed(&floor, &FloorController::changed);
    store->saveDevice(QStringLiteral("PC-2"), DeviceKind::pc, std::nullopt);
    // The device was saved without run, so only the period timer can bring it in.
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(floor.devices().size(), 3u);

    // A closed store fails every read: the snapshot stays, the timer goes on.
    store->close();
    // Signals up to here may belong to reloads that could still read the file.
    changed.clear();
    QTest::qWait(80);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(floor.devices().size(), 3u);
    EXPECT_FALSE(floor.isDisposed());
}

// Each notice comes once for a limit: the warning when 300 seconds or fewer are left, the time-up
// when none are. The ticks step over both edges, and a longer limit must then make both notices
// due again.
TEST_F(FloorTest, TenMinuteLimitWarnsOnceThenTimesUpOnceAndExtendingReArms)
{
    const qint64 s = start(ps, 10);
    FloorController floor(*store);
    QSignalSpy spy(&floor, &FloorController::notices);
    QSignalSpy now(&floor, &FloorController::nowChanged);

    tickAt(floor, 299); // 301 s left
    EXPECT_TRUE(delivered(spy).empty());
    // The tick reports the new time even when it has no notice to raise.
    EXPECT_EQ(now.count(), 1);
    EXPECT_EQ(floor.now().toMSecsSinceEpoch(), clock.ms());
    tickAt(floor, 1); // 300 s left
    EXPECT_EQ(delivered(spy), std::vector<FloorNotice>{warning("PS-1")});
    tickAt(floor, 200);
    EXPECT_TRUE(delivered(spy).empty());
    tickAt(floor, 99); // 1 s left
    EXPECT_TRUE(delivered(spy).empty());
    tickAt(floor, 1); // none left
    EXPECT_EQ(delivered(spy), std::vector<FloorNotice>{timeUp("PS-1")});
    tickAt(floor, 60);
    EXPECT_TRUE(delivered(spy).empty());

    // Thirty more minutes: both notices come again near the new end.
    ASSERT_EQ(floor.run([&] { store->extendSession(s, 30); }), std::nullopt);
    tickAt(floor, 1);
    EXPECT_TRUE(delivered(spy).empty());
    // The limit is now 40 minutes, or 2400 seconds, of which 661 have passed. These 1439 seconds
    // bring that to 2100, exactly 300 before the end.
    tickAt(floor, 30 * 60 - 61 - 300);
    EXPECT_EQ(delivered(spy), std::vector<FloorNotice>{warning("PS-1")});
    tickAt(floor, 300);
    EXPECT_EQ(delivered(spy), std::vector<FloorNotice>{timeUp("PS-1")});
}

// With nothing left the session is also below the five-minute mark, yet the warning must not come
// along: it would announce remaining time that does not exist.
TEST_F(FloorTest, ALimitThatIsOverAtOnceRaisesOnlyTheTimeUp)
{
    const qint64 s = start(pc, 60);
    FloorController floor(*store);
    QSignalSpy spy(&floor, &FloorController::notices);
    // Zero minutes are used up at the very start, so the limit is over although the clock has not
    // moved.
    ASSERT_EQ(floor.run([&] { store->setSessionLimit(s, 0); }), std::nullopt);
    floor.tick();
    EXPECT_EQ(delivered(spy), std::vector<FloorNotice>{timeUp("PC-1")});
}

// Paused time does not use up the limit. Of the 600 seconds 400 are played before the pause, the
// 3600 paused ones do not count, and 1 + 200 after the resume pass the end.
TEST_F(FloorTest, PausedSessionsRaiseNothingAndAreNotWarnedTwice)
{
    const qint64 s = start(ps, 10);
    FloorController floor(*store);
    QSignalSpy spy(&floor, &FloorController::notices);
    // This jumps over the 300-second mark; the warning comes anyway, as it does not need a tick at
    // the exact second.
    tickAt(floor, 400); // 200 s left
    EXPECT_EQ(delivered(spy).size(), 1u);
    // Going through run reloads the sessions, so the next tick already sees the pause.
    ASSERT_EQ(floor.run([&] { store->pauseSession(s); }), std::nullopt);
    tickAt(floor, 3600);
    EXPECT_TRUE(delivered(spy).empty());
    ASSERT_EQ(floor.run([&] { store->resumeSession(s); }), std::nullopt);
    tickAt(floor, 1);
    EXPECT_TRUE(delivered(spy).empty()); // already warned
    tickAt(floor, 200);
    EXPECT_EQ(delivered(spy), std::vector<FloorNotice>{timeUp("PS-1")});
}

// An archived device is missing from the snapshot while its open session is still there. The
// notice then finds no name and puts the general word for a device in its place.
TEST_F(FloorTest, NoticeOfADeviceOutsideTheSnapshotNamesADevice)
{
    start(pc, 1);
    // The device is archived behind the store's back.
    store->db().exec("UPDATE devices SET archived = 1 WHERE id = ?", {pc});
    FloorController floor(*store);
    QSignalSpy spy(&floor, &FloorController::notices);
    tickAt(floor, 60);
    EXPECT_EQ(delivered(spy), (std::vector<FloorNotice>{{u("زمان «دستگاه» تمام شد"), true}}));
}

TEST_F(FloorTest, NoticesOfOtherServicesAndDispose)
{
    FloorController floor(*store);
    QSignalSpy spy(&floor, &FloorController::notices);
    const FloorNotice lost{u("ارتباط «PC-1» با Brax قطع شد و مشتری هنوز نشست باز دارد"), true};
    floor.addNotice(lost);
    EXPECT_EQ(spy.count(), 0); // delivered from the event loop
    EXPECT_EQ(delivered(spy), std::vector<FloorNotice>{lost});

    floor.setOnlineDevices({pc});
    floor.setDeviceAlerts({{pc, u("دمای پردازنده بالا")}});
    EXPECT_TRUE(floor.onlineDevices().contains(pc));
    EXPECT_EQ(floor.deviceAlerts().value(pc), u("دمای پردازنده بالا"));

    // This notice is still waiting in the event loop when dispose runs, and the next one is added
    // after it. Neither may be delivered.
    floor.addNotice(lost);
    floor.dispose();
    floor.addNotice(lost);
    EXPECT_TRUE(delivered(spy).empty());
    EXPECT_TRUE(floor.isDisposed());
}

// Nothing calls tick here. The controller's own timer must fire within 2.5 seconds of real time,
// while the time it reports still comes from the held clock.
TEST_F(FloorTest, TheClockTicksEverySecond)
{
    FloorController floor(*store);
    QSignalSpy now(&floor, &FloorController::nowChanged);
    clock.advanceSeconds(5);
    ASSERT_TRUE(now.wait(2500));
    EXPECT_EQ(now.at(0).at(0).toDateTime().toMSecsSinceEpoch(), clock.ms());
    floor.dispose();
    now.clear();
    // Longer than one period of a second, so a timer that survived dispose would show up in the
    // count.
    QTest::qWait(1100);
    EXPECT_EQ(now.count(), 0);
}

// A device is priced by its group's tariff, otherwise by the remaining tariff with the lowest id.
// With no tariff left the answer is nullptr, so it must be checked before use.
TEST_F(FloorTest, TariffForFallsBackToTheLowestId)
{
    // Saved after the tariff of SetUp and therefore with the higher id, so the fallback can be
    // told from the group's choice.
    const qint64 other = hourly(90000);
    const qint64 g = store->saveGroup(u("ویژه"), DeviceKind::pc, other, 0);
    const qint64 grouped = store->saveDevice(QStringLiteral("VIP"), DeviceKind::pc, g);
    FloorController floor(*store);
    auto deviceOf = [&](qint64 id) { return *store->device(id); };

    EXPECT_EQ(floor.groupOf(deviceOf(grouped))->id, g);
    EXPECT_EQ(floor.tariffFor(deviceOf(grouped))->id, other);
    EXPECT_EQ(floor.groupOf(deviceOf(pc)), nullptr);
    EXPECT_EQ(floor.tariffFor(deviceOf(pc))->id, tariffId);

    // Archiving takes the tariff away from the group's devices as well; they fall back to the one
    // of SetUp.
    ASSERT_EQ(floor.run([&] { store->archiveTariff(other); }), std::nullopt);
    EXPECT_EQ(floor.tariffFor(deviceOf(grouped))->id, tariffId);
    ASSERT_EQ(floor.run([&] { store->archiveGroup(g); }), std::nullopt);
    Device stale = deviceOf(grouped);
    stale.groupId = g; // a device read before its group was archived
    // The group is looked up in the snapshot, so the id of an archived one finds nothing.
    EXPECT_EQ(floor.groupOf(stale), nullptr);

    ASSERT_EQ(floor.run([&] { store->archiveTariff(tariffId); }), std::nullopt);
    EXPECT_EQ(floor.tariffFor(deviceOf(pc)), nullptr);
}

// Four devices exist and one is under maintenance, which leaves three free before a session
// starts.
TEST_F(FloorTest, LiveTotalAndFreeCount)
{
    const qint64 repair = addDevice(QStringLiteral("PC-R"));
    store->setMaintenance(repair, true);
    const qint64 pausedDevice = addDevice(QStringLiteral("PC-P"));
    FloorController floor(*store);
    EXPECT_EQ(floor.liveTotal(), 0);
    EXPECT_EQ(floor.freeCount(), 3);

    const qint64 product = store->saveProduct(u("کیک"), std::nullopt, 7000, false, 0, 0);
    ASSERT_EQ(floor.run([&] {
                  const qint64 s = start(ps);
                  store->addSessionItem(s, product);
                  store->pauseSession(start(pausedDevice));
              }),
              std::nullopt);
    // PS-1 has played one minute, which costs a started quarter of an hour: 15000 of the 60000.
    // PC-P was paused in the second it started and adds nothing, and the cake brings the total to
    // 22000.
    tickAt(floor, 60);
    // Two sessions of one started block (15000) and a cake.
    EXPECT_EQ(floor.liveTotal(), 15000 + 7000);
    // A paused session still occupies its device. With PS-1 playing, PC-P paused and PC-R under
    // maintenance, only PC-1 is left.
    EXPECT_EQ(floor.freeCount(), 1);
}

// Both sessions cost kMax, and adding them plainly would overflow a signed integer, which is
// undefined in C++. The total stops at kMax instead.
TEST_F(FloorTest, LiveTotalOfSessionsAtTheGreatestAmountDoesNotWrap)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // One started hour of this tariff is already the greatest amount.
    const qint64 dear = hourly(kMax, {}, 60);
    store->startSession(std::nullopt, ps, std::nullopt, tariff(dear));
    store->startSession(std::nullopt, pc, std::nullopt, tariff(dear));
    FloorController floor(*store);
    tickAt(floor, 60);
    EXPECT_EQ(floor.liveTotal(), kMax);
}

// ---- reading only what changed ----

TEST_F(FloorTest, OtherConnectionsCommitsAreReadOnTheNextReload)
{
    FloorController floor(*store);
    {
        // These writes go past the store's connection, so the reload has to notice them from the
        // file itself.
        SqlDatabase other(store->path());
        other.exec("UPDATE devices SET name = 'PS-9' WHERE id = ?", {ps});
        other.exec("INSERT INTO customers(name, balance, created_at) VALUES('بیرونی', 0, 1)");
    }
    floor.reload();
    EXPECT_EQ(floor.devices()[0].name, QStringLiteral("PS-9"));
    ASSERT_EQ(floor.customers().size(), 1u);
    EXPECT_EQ(floor.customers()[0].name, u("بیرونی"));
}

TEST_F(FloorTest, TheTvReadsTheMainProcessesWritesOnItsPeriod)
{
    // The wall's store cannot write, so it learns of the new session only by looking at the file
    // again, here every 20 milliseconds.
    auto tv = BraxStore::openFile(store->path(), {.queryOnly = true});
    FloorController wall(*tv, 20);
    QSignalSpy changed(&wall, &FloorController::changed);
    start(pc);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wall.sessions().size() == 1; }, 3000));
    EXPECT_GE(changed.count(), 1);
}

// The ligature and the emoji separate two orders. In UTF-8 the ligature begins with byte EF and
// sorts before the emoji's F0; in the UTF-16 of a QString the emoji begins with D83C and would
// sort before FB00. Placing a changed row by comparing QStrings would therefore break the
// database's order.
TEST_F(FloorTest, ChangedCustomersKeepTheStoresOrder)
{
    // Names in the database's binary order, ties by id.
    const char *names[] = {"زهرا", "Ali", "ali", "علی", "Ali", "\xF0\x9F\x8E\xAE gamer", "\xEF\xAC\x80 ligature", "بهار"};
    for (const char *n : names)
        store->saveCustomer(u(n), QString(), QString());
    FloorController floor(*store);
    ASSERT_EQ(floor.customers(), store->customers());

    // Indexes into this list follow the store's order, not that of the names above.
    const std::vector<Customer> all = store->customers();
    // A new balance or a save under the same name must leave a row in its place, while the two new
    // names have to be inserted. The bare emoji belongs before the longer name that begins with
    // it.
    ASSERT_EQ(floor.run([&] {
                  store->topUp(all[3].id, 5000, PayMethod::cash);
                  store->saveCustomer(u("Ali"), QString(), QString(), all[0].id);
                  store->saveCustomer(u("آرش"), QString(), QString());
                  store->saveCustomer(u("\xF0\x9F\x8E\xAE"), QString(), QString());
              }),
              std::nullopt);
    EXPECT_EQ(floor.customers(), store->customers());
    // Three writes touch one customer: 1 in, 1 out as debt, then the archiving. The row must leave
    // the list, however often it was reported as changed.
    ASSERT_EQ(floor.run([&] {
                  store->topUp(all[5].id, 1, PayMethod::card);
                  store->transaction([&] { store->writePayments({{PayMethod::debt, 1}}, clock.now(), all[5].id, "sale"); });
                  store->archiveCustomer(all[5].id);
              }),
              std::nullopt);
    EXPECT_EQ(floor.customers(), store->customers());
    // Eight names, two added and one archived leave nine rows.
    EXPECT_EQ(floor.customers().size(), all.size() + 1);

    // More changes than the store keeps: the whole list is read again.
    ASSERT_EQ(floor.run([&] {
                  for (int i = 0; i < 70; ++i)
                      store->topUp(all[i % all.size()].id, 1, PayMethod::cash);
              }),
              std::nullopt);
    EXPECT_EQ(floor.customers(), store->customers());
}

TEST(StoreChanges, TablesCountTheirRowChanges)
{
    QTemporaryDir dir;
    auto store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
    // The counter is compared with this value, so changes made while the file was opened do not
    // matter.
    const quint64 devices = store->tableChanges("devices");
    EXPECT_EQ(store->changedRows("customers", 0), std::vector<qint64>());
    const qint64 a = store->saveDevice(QStringLiteral("A"), DeviceKind::pc, std::nullopt);
    const qint64 b = store->saveDevice(QStringLiteral("B"), DeviceKind::pc, std::nullopt);
    store->setMaintenance(a, true);
    EXPECT_EQ(store->tableChanges("devices"), devices + 3);
    // One entry for each change, in order and with repeats: the first device appears for its
    // creation and again for its maintenance flag.
    EXPECT_EQ(store->changedRows("devices", devices), (std::vector<qint64>{a, b, a}));
    EXPECT_EQ(store->changedRows("devices", devices + 2), (std::vector<qint64>{a}));
    EXPECT_EQ(store->changedRows("devices", devices + 3), std::vector<qint64>());
    // A rolled-back change counts too: readers only read once more.
    EXPECT_THROW(store->transaction([&] {
        store->setMaintenance(b, true);
        throw StoreException(QStringLiteral("no"));
    }),
                 StoreException);
    EXPECT_EQ(store->tableChanges("devices"), devices + 4);
    // Commits: one per write outside a transaction, one per transaction,
    // none for a rollback or a read.
    const quint64 commits = store->commits();
    store->setMaintenance(b, false);
    store->archiveGroup(store->saveGroup(QStringLiteral("G"), DeviceKind::pc, std::nullopt, 0));
    store->devices();
    EXPECT_THROW(store->transaction([&] {
        store->setMaintenance(b, true);
        throw StoreException(QStringLiteral("no"));
    }),
                 StoreException);
    // One commit for the flag and two for saving and archiving the group. The read and the
    // rolled-back transaction add none.
    EXPECT_EQ(store->commits(), commits + 3);
    // The counter stands 6 above its start here: the four from before, the cleared flag and the
    // rolled-back change. These 97 make it 103.
    for (int i = 0; i < 97; ++i)
        store->setMaintenance(b, i % 2 == 0);
    // An absent answer means that the changes reach too far back and the whole table must be read;
    // an empty list would mean that nothing changed. The 103 changes touch just two rows, so it is
    // changes that run out, not distinct rows.
    EXPECT_FALSE(store->changedRows("devices", devices));
    EXPECT_EQ(store->changedRows("devices", devices + 100)->size(), 3u);
    EXPECT_EQ(store->tableChanges("devices"), devices + 103);
}

// Every statement the reload runs after an everyday change, and the tick, go
// through an index or the table's own key.
TEST_F(FloorTest, ReloadAfterAChangeReadsThroughIndexes)
{
    for (int i = 0; i < 30; ++i)
        store->saveCustomer(QStringLiteral("C%1").arg(i), QString(), QString());
    const qint64 s = start(ps, 60);
    store->closeSession(start(pc), std::nullopt, 0, QString(), {});
    FloorController floor(*store);

    std::vector<std::string> statements;
    sqlite3_trace_v2(
        store->db().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *list, void *stmt, void *) {
            static_cast<std::vector<std::string> *>(list)->push_back(
                sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)));
            return 0;
        },
        &statements);
    store->extendSession(s, 10);
    store->topUp(store->customers()[3].id, 1000, PayMethod::cash);
    // The two writes and the customer list read above were traced as well and must not count as
    // part of the reload.
    statements.clear();
    floor.reload();
    floor.tick();
    sqlite3_trace_v2(store->db().handle(), 0, nullptr, nullptr);

    // Inside one read transaction: the data version, the schema version, the
    // change stamps, the open sessions and one customer.
    ASSERT_EQ(statements.size(), 7u);
    for (const std::string &sql : statements) {
        SCOPED_TRACE(sql);
        if (sql.rfind("PRAGMA", 0) == 0)
            continue;
        // Asks SQLite for its plan without running the statement. Placeholders are all bound to 1,
        // because the access path matters here and not the rows found.
        SqlStatement plan(store->db().handle(), "EXPLAIN QUERY PLAN " + sql);
        SqlParams params(static_cast<std::size_t>(plan.parameterCount()), SqlValue(qint64(1)));
        for (const SqlRow &row : plan.query(params)) {
            const QString detail = row.text("detail");
            SCOPED_TRACE(detail.toStdString());
            // SEARCH is a lookup by index or key, and a plain SCAN of a table fails the check. The
            // temporary b-tree may appear because it only sorts rows that were already found.
            EXPECT_TRUE(detail.startsWith(QStringLiteral("SEARCH")) || detail.contains(QStringLiteral("USING INDEX")) ||
                        detail == QStringLiteral("USE TEMP B-TREE FOR ORDER BY"));
        }
    }
}

// Another connection's commit makes the next reload read the lists of the
// tables it changed, and only those.
TEST_F(FloorTest, OtherConnectionsCommitsAreReadOnlyWhereTheyChangedTables)
{
    const std::set<std::string> all = {"devices", "groups", "tariffs", "sessions", "products", "customers"};
    struct Case
    {
        const char *what;
        const char *sql;
        // Exactly the snapshot tables the reload must read; an empty set means none.
        std::set<std::string> read;
    };
    // Most empty sets belong to commits in tables the snapshot does not hold; the rollback commits
    // nothing. The deleted group lists devices too, because clearing group_id changes rows there.
    const Case cases[] = {
        {"a session's limit", "UPDATE sessions SET limit_minutes = 90", {"sessions"}},
        {"a customer's balance", "UPDATE customers SET balance = balance + 500 WHERE name = 'Ali'", {"customers"}},
        {"a new customer", "INSERT INTO customers(name, created_at) VALUES('بیرونی', 1)", {"customers"}},
        {"a product", "INSERT INTO products(name, price) VALUES('چای', 5000)", {"products"}},
        {"a deleted group", "UPDATE devices SET group_id = NULL; DELETE FROM groups", {"devices", "groups"}},
        {"a tariff in a transaction with a device", "BEGIN; UPDATE tariffs SET rate_per_hour = 1;"
                                                     " UPDATE devices SET name = 'PS-9' WHERE kind = 'console'; COMMIT",
         {"tariffs", "devices"}},
        {"a meta value", "INSERT INTO meta(k, v) VALUES('x', '1')", {}},
        {"an agent event", "INSERT INTO agent_events(kind, created_at) VALUES('seen', 1)", {}},
        {"a column added to another table", "ALTER TABLE floor_items ADD COLUMN extra INTEGER", {}},
        {"a rolled-back change", "BEGIN; UPDATE customers SET balance = 9; ROLLBACK", {}},
        // Without a complete set of stamps nothing can be told apart.
        {"a customer, its stamp trigger gone", "DROP TRIGGER customers_stamp_update; UPDATE customers SET balance = 7",
         all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file for each case, since a dropped trigger or an added column would carry over
        // into the next one.
        QTemporaryDir folder;
        auto main = BraxStore::openFile(folder.filePath(QStringLiteral("hall.db")));
        const qint64 t = main->saveTariff(u("ساعتی"), TariffMode::hourly, 60000, 15);
        const qint64 g = main->saveGroup(u("کنسول"), DeviceKind::console, t, 1);
        const qint64 d = main->saveDevice(QStringLiteral("PS-1"), DeviceKind::console, g);
        main->saveDevice(QStringLiteral("PC-1"), DeviceKind::pc, std::nullopt);
        main->startSession(std::nullopt, d, 60, main->tariffs().front());
        main->saveProduct(u("نوشابه"), std::nullopt, 20000, false, 0, 0);
        main->saveCustomer(u("Ali"), QString(), QString());
        main->saveCustomer(u("زهرا"), QString(), QString());
        FloorController floor(*main);
        {
            SqlDatabase other(main->path());
            other.execBatch(c.sql);
        }
        // Reading too much would still end in the right lists, so the tables are checked as well
        // as the text.
        EXPECT_EQ(tablesReadBy(*main, [&] { floor.reload(); }), c.read);
        EXPECT_EQ(shownBy(floor), shownBy(*main));
        // Read once: the next reload reads nothing.
        EXPECT_EQ(tablesReadBy(*main, [&] { floor.reload(); }), std::set<std::string>());
    }
}

// Changes of both sides before one reload: each changed list is read, and the
// customer list whole once another connection changed customers too.
TEST_F(FloorTest, OwnAndOtherConnectionsChangesMeetInOneReload)
{
    const qint64 a = store->saveCustomer(u("Ali"), QString(), QString());
    const qint64 b = store->saveCustomer(u("بهار"), QString(), QString());
    FloorController floor(*store);
    SqlDatabase other(store->path());

    store->topUp(a, 1000, PayMethod::cash);
    other.exec("UPDATE devices SET name = 'PS-9' WHERE id = ?", {ps});
    EXPECT_EQ(tablesReadBy(*store, [&] { floor.reload(); }), (std::set<std::string>{"devices", "customers"}));
    EXPECT_EQ(shownBy(floor), shownBy(*store));

    // Both sides now change customers. The store's own list of changed rows names only this one,
    // so relying on it would miss the other connection's change to Ali.
    store->topUp(b, 2000, PayMethod::cash);
    other.exec("UPDATE customers SET balance = balance + 1 WHERE id = ?", {a});
    floor.reload();
    EXPECT_EQ(shownBy(floor), shownBy(*store));
    // 1000 from the top-up and 1 from the other connection; Ali sorts first.
    EXPECT_EQ(floor.customers()[0].balance, 1001);

    // Only this connection: the changed rows alone.
    store->topUp(b, 3000, PayMethod::cash);
    floor.reload();
    EXPECT_EQ(shownBy(floor), shownBy(*store));
}

// The TV wall's query-only store tells the main process's writes apart too,
// and on a file whose stamps are not complete every list is read again after
// each commit of another connection.
TEST_F(FloorTest, TheTvReadsOnlyWhatTheMainProcessChanged)
{
    const qint64 s = start(ps, 60);
    auto tv = BraxStore::openFile(store->path(), {.queryOnly = true});
    FloorController wall(*tv);

    store->extendSession(s, 10);
    EXPECT_EQ(tablesReadBy(*tv, [&] { wall.reload(); }), std::set<std::string>{"sessions"});
    EXPECT_EQ(*wall.sessions()[0].limitMinutes, 70);
    // A commit the wall can notice, but in a table none of its lists come from.
    store->setMeta(QStringLiteral("brax.liveSync"), QStringLiteral("1"));
    EXPECT_EQ(tablesReadBy(*tv, [&] { wall.reload(); }), std::set<std::string>());

    {
        SqlDatabase other(store->path());
        other.execBatch("DROP TRIGGER sessions_stamp_update");
    }
    // With one trigger gone the answer is nothing at all, as a partial set could hide a change to
    // sessions.
    EXPECT_FALSE(store->changeStamps().has_value());
    store->extendSession(s, 10);
    EXPECT_EQ(tablesReadBy(*tv, [&] { wall.reload(); }),
              (std::set<std::string>{"devices", "groups", "tariffs", "sessions", "products", "customers"}));
    // 60 minutes and two extensions of 10: the full read also brought in the change that no stamp
    // recorded.
    EXPECT_EQ(*wall.sessions()[0].limitMinutes, 80);
}
