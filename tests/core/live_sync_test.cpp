/*
 * Exercises LiveSync against a scripted HTTP service: publishing free-device counts, polling
 * bookings, flushing pending accounts, flipping the reservation switch and uploading device
 * groups. The fixture builds a FloorController over the store, and each test calls makeLive itself
 * so that it can prepare rows or preferences first. Two kinds of time are in play: lastSentAt,
 * isLive and the booking times follow the fixture's settable clock, while the timers run in real
 * milliseconds. The pure functions countFreeDevices and siteGroups are tested without the fixture.
 */
#include "core/live_sync.h"

#include "core/floor_controller.h"
#include "core/site_accounts.h"
#include "tests/core/cloud_fixture.h"

#include <QSignalSpy>

#include <limits>

namespace {

using json = nlohmann::json;

const QString installId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString livePath = QStringLiteral("/brax/live");
const QString bookingsPath = QStringLiteral("/brax/bookings");

// Timers that stay out of the way unless a test shortens them.
LiveSyncTimings quiet()
{
    // One hour each, in milliseconds, far longer than a test runs, so requests come only from
    // explicit calls.
    return {3600000, 3600000, 3600000, 3600000, 3600000};
}

class LiveSyncTest : public CloudTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the floor is built on its store.
        CloudTest::SetUp();
        floor = std::make_unique<FloorController>(*store);
    }

    void TearDown() override
    {
        // The link holds a reference to the floor, so it is disposed and destroyed before the
        // floor. It is still null if a test stops before makeLive.
        if (live)
            live->dispose();
        live.reset();
        floor->dispose();
        floor.reset();
    }

    void makeLive(LiveSyncTimings timings = quiet())
    {
        live = std::make_unique<LiveSync>(*api, *floor, gamenetId, installId, *prefs, *session, nullptr, timings);
    }

    // Publishes once and waits for the callback. The callback also runs when the request fails or
    // when nothing is sent because the user is signed out, so callers check the outcome
    // separately.
    void send()
    {
        bool done = false;
        live->sendLive([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // Polls the bookings once and waits for the callback, which a failed poll runs as well.
    void poll()
    {
        bool done = false;
        live->refreshBookings([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // Builds a booking as the service would send it. Times are minutes from the fixture clock, so
    // a negative start lies in the past: (-10, 70) began ten minutes ago and ends in an hour.
    json booking(const QString &id, qint64 startInMin, qint64 lengthMin, const char *status = "CONFIRMED")
    {
        return {{"id", id.toStdString()},
                {"group", "VIP"},
                {"type", "PC"},
                {"seats", 2},
                {"startsAt", clock.now().addSecs(startInMin * 60).toUTC().toString(Qt::ISODate).toStdString()},
                {"endsAt",
                 clock.now().addSecs((startInMin + lengthMin) * 60).toUTC().toString(Qt::ISODate).toStdString()},
                {"user", "نیما"},
                {"status", status}};
    }

    // Counts the publications that reached the service, including those answered with an error.
    int posts() const { return standin.http().count("POST", livePath); }

    std::unique_ptr<FloorController> floor;
    std::unique_ptr<LiveSync> live;
};

Device device(qint64 id, DeviceKind kind, bool maintenance = false)
{
    Device d;
    d.id = id;
    d.kind = kind;
    d.maintenance = maintenance;
    return d;
}

SessionRow sessionOn(qint64 deviceId, SessionStatus status = SessionStatus::active)
{
    SessionRow s;
    s.deviceId = deviceId;
    s.status = status;
    return s;
}

TEST(CountFreeDevices, CountsWhatTheSiteShows)
{
    struct Case
    {
        const char *name;
        std::vector<Device> devices;
        std::vector<SessionRow> sessions;
        LiveCounts counts;
    };
    // Counts are listed as PC total, PC free, console total, console free. A device in maintenance
    // leaves the total as well as the free count, and its session must not be subtracted from the
    // devices that remain: one PC in repair with a session beside one idle PC gives 1 and 1. A
    // closed session row holds nothing.
    const Case cases[] = {
        {"empty hall", {}, {}, {0, 0, 0, 0}},
        {"free and busy", {device(1, DeviceKind::pc), device(2, DeviceKind::pc), device(3, DeviceKind::console)},
         {sessionOn(2)}, {2, 1, 1, 1}},
        {"paused keeps busy", {device(1, DeviceKind::console)}, {sessionOn(1, SessionStatus::paused)}, {0, 0, 1, 0}},
        {"maintenance with a session counts nowhere", {device(1, DeviceKind::pc, true), device(2, DeviceKind::pc)},
         {sessionOn(1)}, {1, 1, 0, 0}},
        {"other kind counts nowhere", {device(1, DeviceKind::other), device(2, DeviceKind::pc)}, {sessionOn(1)},
         {1, 1, 0, 0}},
        {"closed session frees", {device(1, DeviceKind::pc)}, {sessionOn(1, SessionStatus::closed)}, {1, 1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LiveCounts got = countFreeDevices(c.devices, c.sessions);
        EXPECT_EQ(got.pcTotal, c.counts.pcTotal);
        EXPECT_EQ(got.pcFree, c.counts.pcFree);
        EXPECT_EQ(got.consoleTotal, c.counts.consoleTotal);
        EXPECT_EQ(got.consoleFree, c.counts.consoleFree);
    }
}

TEST_F(LiveSyncTest, PublishesTheCountsWithoutAPreferenceSet)
{
    const qint64 t = hourly();
    const qint64 pc = addDevice(u("PC 1"));
    addDevice(u("PC 2"));
    addDevice(u("PS 1"), DeviceKind::console);
    store->startSession(std::nullopt, pc, std::nullopt, tariff(t));
    floor->reload();
    makeLive();
    // With no stored value, publishing counts as switched on.
    ASSERT_FALSE(prefs->contains(LiveSync::enabledKey));
    QSignalSpy changed(live.get(), &LiveSync::changed);
    send();
    ASSERT_EQ(posts(), 1);
    EXPECT_EQ(standin.http().lastRequest("POST", livePath)->json(),
              json({{"gamenetId", gamenetId.toStdString()}, {"installId", installId.toStdString()}, {"pcTotal", 2},
                    {"pcFree", 1}, {"consoleTotal", 1}, {"consoleFree", 1}}));
    // The time comes from the fixture clock, which stands still here, so exact equality holds.
    EXPECT_EQ(live->lastSentAt(), clock.now());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(live->isLive());
}

TEST_F(LiveSyncTest, FailedOrSignedOutPublicationsChangeNothing)
{
    makeLive();
    // The scripted 503 reaches the service but must not be recorded as a publication.
    standin.http().script("POST", livePath, HttpResponse::json(503, {}));
    send();
    EXPECT_FALSE(live->lastSentAt());
    signOut();
    send();
    // Still the one failed request: signed out, sendLive completes without sending.
    EXPECT_EQ(posts(), 1);
    EXPECT_FALSE(live->lastSentAt());
}

TEST_F(LiveSyncTest, LiveOnlyWhileSwitchedOnAndRecentlyPublished)
{
    makeLive();
    send();
    struct Case
    {
        qint64 agoSeconds;
        bool on;
        bool live;
    };
    const qint64 sentAt = clock.ms();
    // The limit is exclusive: 69 seconds after a publication is still live, 70 is not. The last
    // case is recent enough but switched off, so both conditions are needed.
    for (const Case c : {Case{0, true, true}, Case{69, true, true}, Case{70, true, false}, Case{10, false, false}}) {
        SCOPED_TRACE(c.agoSeconds);
        // Each age is measured from the one publication, so the cases do not add up.
        clock.setMs(sentAt + c.agoSeconds * 1000);
        prefs->setBool(LiveSync::enabledKey, c.on);
        EXPECT_EQ(live->isLive(), c.live);
    }
}

TEST_F(LiveSyncTest, ABurstOfHallChangesPublishesOnce)
{
    LiveSyncTimings t = quiet();
    // The emits are 5 ms apart, well inside the 150 ms window, so the whole burst should collapse
    // into one request.
    t.debounceMs = 150;
    makeLive(t);
    for (int i = 0; i < 10; ++i) {
        emit floor->changed();
        QTest::qWait(5);
    }
    EXPECT_EQ(posts(), 0);
    ASSERT_TRUE(spinUntil([&] { return posts() == 1; }));
    // Waits well past another debounce window to catch a second, late publication.
    QTest::qWait(400);
    EXPECT_EQ(posts(), 1);
}

TEST_F(LiveSyncTest, SwitchedOffStillPollsAndFlushesButNeverPublishes)
{
    // The account is queued before the link exists, so only the link's own flushing can deliver it
    // to the service.
    enqueuePendingAccount(*store, u("مینا"), std::nullopt, QStringLiteral("09121234567"));
    prefs->setBool(LiveSync::enabledKey, false);
    makeLive({60, 60, 30, 20, 20});
    emit floor->changed();
    // Three polls give the short timers time to publish if the switch were ignored.
    ASSERT_TRUE(spinUntil([&] { return standin.http().count("GET", bookingsPath) >= 3; }));
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(standin.customerAccounts().size(), 1u);
    EXPECT_FALSE(live->isLive());

    // Switching on publishes at once and notifies.
    QSignalSpy changed(live.get(), &LiveSync::changed);
    live->setEnabled(true);
    EXPECT_TRUE(prefs->getBool(LiveSync::enabledKey, false));
    // Checked without waiting, so setEnabled must signal before it returns. The count is a lower
    // bound because the timers are running.
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(spinUntil([&] { return posts() >= 1; }));
}

TEST_F(LiveSyncTest, TimersPublishAndPollOnTheirOwn)
{
    makeLive({80, 120, 3600000, 10, 10});
    // Nothing calls sendLive or refreshBookings here; both counts must grow from the timers alone.
    ASSERT_TRUE(spinUntil([&] { return posts() >= 3 && standin.http().count("GET", bookingsPath) >= 3; }));
}

TEST_F(LiveSyncTest, OnlyBookingsSeenForTheFirstTimeAreAnnounced)
{
    makeLive();
    QSignalSpy fresh(live.get(), &LiveSync::newBookings);
    // A failed first poll must not count as the first load; otherwise the next one would announce
    // the whole list.
    standin.http().script("GET", bookingsPath, HttpResponse::json(500, {}));
    poll();
    EXPECT_FALSE(live->bookingsLoaded());

    standin.setBookings(gamenetId, {booking("a", 10, 60), booking("b", 20, 60), booking("c", 30, 60)});
    poll();
    EXPECT_TRUE(live->bookingsLoaded());
    EXPECT_EQ(live->bookings().size(), 3u);
    // The first successful poll only sets the baseline: its three bookings are known from then on
    // but not announced.
    EXPECT_EQ(fresh.count(), 0);

    standin.setBookings(gamenetId, {booking("a", 10, 60), booking("d", 40, 60)});
    poll();
    ASSERT_EQ(fresh.count(), 1);
    EXPECT_EQ(fresh[0][0].value<SiteBooking>().id, QStringLiteral("d"));
    EXPECT_EQ(live->bookings().size(), 2u);

    // "b" comes back: seen before, so not announced again.
    standin.setBookings(gamenetId, {booking("b", 20, 60)});
    poll();
    EXPECT_EQ(fresh.count(), 1);

    // A failed poll keeps the list.
    standin.http().script("GET", bookingsPath, HttpResponse::html(502, "<html>"));
    poll();
    EXPECT_EQ(live->bookings().size(), 1u);
}

TEST_F(LiveSyncTest, SoonMeansInProgressOrWithinTwoHours)
{
    makeLive();
    json list = json::array();
    // Starts are in minutes from now: "running" ends in 60, 120 is still within the window and 121
    // is not, and "ended" finished a minute ago.
    list.push_back(booking("running", -10, 70));
    list.push_back(booking("in two hours", 120, 60));
    list.push_back(booking("later", 121, 60));
    list.push_back(booking("ended", -61, 60));
    // Without a start time, an end still ahead is enough to be listed.
    list.push_back({{"id", "no start"}, {"endsAt", clock.now().addSecs(600).toUTC().toString(Qt::ISODate).toStdString()}});
    // This booking would end exactly now, so its end is moved back one second to put it clearly in
    // the past.
    json ended = booking("just ended", -60, 60);
    ended["endsAt"] = clock.now().addSecs(-1).toUTC().toString(Qt::ISODate).toStdString();
    list.push_back(ended);
    standin.setBookings(gamenetId, list);
    poll();
    QStringList soon;
    for (const SiteBooking &b : live->soonBookings(clock.now()))
        soon << b.id;
    // The result keeps the order in which the service sent the bookings.
    EXPECT_EQ(soon, (QStringList{QStringLiteral("running"), QStringLiteral("in two hours"),
                                 QStringLiteral("no start")}));
}

TEST_F(LiveSyncTest, ReservationSwitchChangesOnlyOnSuccess)
{
    makeLive();
    QSignalSpy changed(live.get(), &LiveSync::changed);
    struct Case
    {
        const char *name;
        std::optional<HttpResponse> answer;
        bool signedOut;
        std::optional<QString> error;
        bool after;
    };
    // The cases run in order on one link and each asks for the opposite of the current state. It
    // begins on, so "off" succeeds, the two failures leave it off, and the last turns it on again.
    // A refusal passes on the service's own message.
    const Case cases[] = {
        {"off", std::nullopt, false, std::nullopt, false},
        {"refused", HttpResponse::json(400, {{"message", "نمیشود"}}), false, u("نمیشود"), false},
        {"signed out", std::nullopt, true, LiveSync::signedOutText, false},
        {"on", std::nullopt, false, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedOut)
            signOut();
        if (c.answer)
            standin.http().script("POST", QStringLiteral("/brax/reservation-enabled"), *c.answer);
        // The outer optional tells whether the callback ran, the inner one whether it brought an
        // error; an empty inner value means success.
        std::optional<std::optional<QString>> result;
        QObject ctx;
        live->setReservationEnabled(!live->reservationEnabled(), &ctx, [&](std::optional<QString> e) { result = e; });
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.error);
        EXPECT_EQ(live->reservationEnabled(), c.after);
        if (c.signedOut)
            signIn();
    }
    // One signal for each of the two successful flips and none for the failures.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(standin.reservationEnabled(gamenetId));
}

TEST(SiteGroups, EachGroupWithDevicesAndATariffWithItsHourlyPrice)
{
    Tariff hourlyT;
    hourlyT.id = 1;
    hourlyT.ratePerHour = 80000;
    Tariff package;
    package.id = 2;
    package.mode = TariffMode::package;
    package.packageMinutes = 90;
    package.packagePrice = 150000;
    Tariff dear;
    dear.id = 3;
    dear.ratePerHour = 250000000;
    Tariff odd;
    odd.id = 4;
    odd.mode = TariffMode::package;
    odd.packageMinutes = 120;
    odd.packagePrice = 1001; // 500.5 an hour
    // One minute at the largest 64-bit price: multiplying by 60 overflows qint64, so the result
    // must reach the price cap, not wrap around.
    Tariff dearPackage;
    dearPackage.id = 5;
    dearPackage.mode = TariffMode::package;
    dearPackage.packageMinutes = 1;
    dearPackage.packagePrice = std::numeric_limits<qint64>::max(); // an hour's price past 64 bits
    const std::vector<Tariff> tariffs{hourlyT, package, dear, odd, dearPackage};

    // Sixty letters of two UTF-8 bytes each. The label is cut to 50 characters, not 50 bytes, so
    // no letter is split.
    const QString longName = QString(60, QChar(0x0628));
    // Five of the nine groups survive. Group 3 has a tariff and a device but the wrong kind, 4 has
    // no device, 5 has no tariff, and 6 points to tariff 9, which is not in the list.
    const std::vector<DeviceGroup> groups{
        {1, QStringLiteral("  VIP  "), DeviceKind::pc, 1, 0},
        {2, longName, DeviceKind::console, 2, 0},
        {3, QStringLiteral("sim"), DeviceKind::other, 1, 0},
        {4, QStringLiteral("empty"), DeviceKind::pc, 1, 0},
        {5, QStringLiteral("no tariff"), DeviceKind::pc, std::nullopt, 0},
        {6, QStringLiteral("archived tariff"), DeviceKind::pc, 9, 0},
        {7, QStringLiteral("dear"), DeviceKind::pc, 3, 0},
        {8, QStringLiteral("odd"), DeviceKind::console, 4, 0},
        {9, QStringLiteral("dear package"), DeviceKind::pc, 5, 0},
    };
    std::vector<Device> devices;
    qint64 id = 1;
    for (const qint64 g : {1, 1, 2, 3, 5, 6, 7, 8, 9}) {
        Device d;
        d.id = id++;
        d.groupId = g;
        d.maintenance = g == 2; // devices in repair count too
        devices.push_back(d);
    }
    // Comparing the dumped text checks the key order too. A package is converted to an hour's
    // price: 150000 for 90 minutes gives 100000, and 1001 for 120 minutes gives 500.5, rounded up
    // to 501. Prices are capped at 100000000, which 250000000 exceeds.
    EXPECT_EQ(siteGroups(groups, devices, tariffs).dump(),
              nlohmann::ordered_json::array({{{"label", "VIP"}, {"type", "PC"}, {"count", 2}, {"hourlyPriceToman", 80000}},
                           {{"label", longName.left(50).toStdString()},
                            {"type", "CONSOLE"},
                            {"count", 1},
                            {"hourlyPriceToman", 100000}},
                           {{"label", "dear"}, {"type", "PC"}, {"count", 1}, {"hourlyPriceToman", 100000000}},
                           {{"label", "odd"}, {"type", "CONSOLE"}, {"count", 1}, {"hourlyPriceToman", 501}},
                           {{"label", "dear package"}, {"type", "PC"}, {"count", 1}, {"hourlyPriceToman", 100000000}}})
                  .dump());
}

TEST_F(LiveSyncTest, SyncGroupsAnswersTheCountOrTheError)
{
    makeLive();
    const auto sync = [&] {
        std::optional<LiveSync::SyncResult> result;
        QObject ctx;
        live->syncGroups(&ctx, [&](LiveSync::SyncResult r) { result = r; });
        // EXPECT rather than ASSERT, because a lambda that returns a value cannot use a fatal
        // assertion. After a timeout, value_or gives an empty result.
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(LiveSync::SyncResult{});
    };
    LiveSync::SyncResult r = sync();
    EXPECT_EQ(r.error, LiveSync::noGroupsText);
    // With no group to offer, the error is given without a request.
    EXPECT_EQ(requests("POST", "/brax/sync-groups"), 0);

    const qint64 t = hourly(70000);
    const qint64 g = store->saveGroup(QStringLiteral("PC"), DeviceKind::pc, t, 0);
    store->saveDevice(u("PC 1"), DeviceKind::pc, g);
    // The rows were written straight to the store, so the floor is reloaded before the next sync.
    floor->reload();
    r = sync();
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.synced, 1);
    EXPECT_EQ(standin.http().lastRequest("POST", QStringLiteral("/brax/sync-groups"))->json()["groups"][0]["label"],
              "PC");

    standin.http().script("POST", QStringLiteral("/brax/sync-groups"), HttpResponse::json(429, {}));
    r = sync();
    EXPECT_EQ(r.error, ApiException::tooManyText);
    // A failed upload leaves the count unset, so it cannot be mistaken for zero groups.
    EXPECT_FALSE(r.synced);

    signOut();
    r = sync();
    EXPECT_EQ(r.error, LiveSync::signedOutText);
}

TEST_F(LiveSyncTest, DisposedLinkStopsAndIgnoresLateAnswers)
{
    makeLive({3600000, 3600000, 20, 3600000, 3600000});
    // The delay holds the answer back long enough for dispose to run between the request and its
    // reply.
    standin.http().setDelay("POST", livePath, 150);
    QSignalSpy changed(live.get(), &LiveSync::changed);
    live->sendLive();
    ASSERT_TRUE(spinUntil([&] { return posts() == 1; }));
    live->dispose();
    emit floor->changed();
    // Longer than both the 150 ms answer and the 20 ms timer, so a late reply or a publication
    // caused by the emit would show by now.
    QTest::qWait(400);
    EXPECT_EQ(posts(), 1);
    EXPECT_FALSE(live->lastSentAt());
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
