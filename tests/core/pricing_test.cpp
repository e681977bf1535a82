/*
 * Checks how played time becomes money, from a tariff's price up to the bill of a session, and how
 * a device's state follows from its session. Small builders make the tariffs and session rows, and
 * times are given as seconds after one fixed start, so no result depends on the real clock. The
 * early tests price bare durations; the later ones add pauses, item totals, controller changes and
 * discounts on top of those prices. The last two push the same paths to the 64-bit bounds.
 */
#include "core/pricing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// The defaults matter to the builders below: perMinute and package tariffs carry a block of 15,
// yet their expected prices go by the started minute, so the block must count in hourly mode
// alone.
Tariff makeTariff(TariffMode mode, qint64 rate, qint64 roundMinutes = 15, qint64 minimumMinutes = 0,
                  ControllerRates rates = {})
{
    Tariff t;
    t.name = QStringLiteral("test");
    t.mode = mode;
    t.ratePerHour = rate;
    t.roundMinutes = roundMinutes;
    t.minimumMinutes = minimumMinutes;
    t.controllerRates = std::move(rates);
    return t;
}

Tariff hourly(qint64 rate, qint64 block, qint64 minimum = 0, ControllerRates rates = {})
{
    return makeTariff(TariffMode::hourly, rate, block, minimum, std::move(rates));
}

Tariff perMinute(qint64 rate, ControllerRates rates = {})
{
    return makeTariff(TariffMode::perMinute, rate, 15, 0, std::move(rates));
}

Tariff package(qint64 minutes, qint64 price, qint64 rate, ControllerRates rates = {})
{
    // The rate here prices the minutes beyond the package, not the package itself.
    Tariff t = makeTariff(TariffMode::package, rate, 15, 0, std::move(rates));
    t.packageMinutes = minutes;
    t.packagePrice = price;
    return t;
}

// Local time, as no zone is given. The tests work with distances from this moment, not with the
// date itself.
const QDateTime kStart(QDate(2026, 11, 16), QTime(18, 0));

QDateTime at(qint64 seconds)
{
    return kStart.addSecs(seconds);
}

// Leaves status, pause, end, limit and controller fields at their defaults; each test sets just
// what it is about. The device id matches the one in DeviceStateTable.
SessionRow openSession(const Tariff &tariff)
{
    SessionRow s;
    s.id = 1;
    s.deviceId = 7;
    s.tariff = tariff;
    s.startedAt = kStart;
    return s;
}

} // namespace

TEST(Pricing, PriceTable)
{
    struct Case
    {
        std::string what;
        Tariff tariff;
        qint64 seconds;
        int controllers;
        // Pairs of played second and new controller count, taken in list order.
        std::vector<ControllerChange> changes;
        qint64 expected;
    };
    const ControllerRates two = {{2, 80000}};
    // At 60000 an hour a minute costs 1000. Seconds round up to minutes, the minimum is applied,
    // and then the block: 60 s with a minimum of 20 becomes 20 min, then two blocks, 30000. With a
    // change at 900 s of 1500 s, 15 min cost 15000 and 10 min at 80000 an hour 13333.33; the 5 min
    // that fill the block go at the last rate, 6666.67, which makes 35000. Rounding waits for the
    // end: two halves of a minute at 48 an hour are 0.4 each, 0.8 together, so 1, where rounding
    // each would give 0.
    const std::vector<Case> cases = {
        {"hourly block 15: nothing played", hourly(60000, 15), 0, 1, {}, 0},
        {"hourly block 15: 1 s is a block", hourly(60000, 15), 1, 1, {}, 15000},
        {"hourly block 15: 16 min is two blocks", hourly(60000, 15), 960, 1, {}, 30000},
        {"hourly block 15: 61 min is five blocks", hourly(60000, 15), 3601, 1, {}, 75000},
        {"per minute: 61 s is 2 min", perMinute(60000), 61, 1, {}, 2000},
        {"per minute: 60 s is 1 min", perMinute(60000), 60, 1, {}, 1000},
        {"hourly block 0 charges the started minute", hourly(60000, 0), 61, 1, {}, 2000},
        {"hourly block 1 charges the started minute", hourly(60000, 1), 61, 1, {}, 2000},
        {"hourly negative block charges the started minute", hourly(60000, -4), 121, 1, {}, 3000},
        {"minimum applies to no play", hourly(60000, 15, 30), 0, 1, {}, 30000},
        {"minimum applies to a negative duration", hourly(60000, 15, 30), -90, 1, {}, 30000},
        {"minimum then block: 40 min", hourly(60000, 15, 30), 2400, 1, {}, 45000},
        {"minimum under the block rounds up to the block", hourly(60000, 15, 20), 60, 1, {}, 30000},
        {"package: inside the package", package(120, 100000, 60000), 90 * 60, 1, {}, 100000},
        {"package: exactly the package", package(120, 100000, 60000), 120 * 60, 1, {}, 100000},
        {"package: 30 min over", package(120, 100000, 60000), 150 * 60, 1, {}, 130000},
        {"package: nothing played is free", package(120, 100000, 60000), 0, 1, {}, 0},
        {"package of 0 min: 1 s", package(0, 100000, 60000), 1, 1, {}, 100000},
        {"package of 0 min: 10 h", package(0, 100000, 60000), 36000, 1, {}, 100000},
        {"package ignores stored controller rates", package(120, 100000, 60000, two), 150 * 60, 2, {{600, 3}},
         130000},
        {"controllers: change to 2 at 900 s of 1500 s", hourly(60000, 15, 0, two), 1500, 1, {{900, 2}}, 35000},
        {"controllers: 2 from the start", hourly(60000, 15, 0, two), 1500, 2, {}, 40000},
        {"controllers: count below 1 at the start counts as 1", hourly(60000, 15, 0, two), 1500, 0, {{900, 2}},
         35000},
        {"controllers: change at second 0 is ignored", hourly(60000, 15, 0, two), 1500, 1, {{0, 2}}, 30000},
        {"controllers: change at the played second is ignored", hourly(60000, 15, 0, two), 1500, 1, {{1500, 2}},
         30000},
        {"controllers: change after the played second is ignored", hourly(60000, 15, 0, two), 1500, 1,
         {{1600, 2}}, 30000},
        {"controllers: change not after the previous one is ignored", hourly(60000, 15, 0, two), 1500, 1,
         {{900, 2}, {600, 1}, {900, 1}}, 35000},
        {"controllers: change to 0 counts as 1", hourly(60000, 15, 0, two), 1800, 2, {{600, 0}}, 33333},
        {"controllers: back and forth", perMinute(60000, two), 3600, 1, {{600, 2}, {1800, 1}, {3000, 2}}, 70000},
        {"controllers: one controller and no changes prices simply", hourly(60000, 15, 0, two), 1500, 1, {},
         30000},
        {"controllers: block minutes charged at the last count", hourly(60000, 15, 0, {{2, 120000}}), 120, 1,
         {{60, 2}}, 29000},
        {"controllers: minimum charged at the count in force", makeTariff(TariffMode::perMinute, 60000, 15, 10, {{2, 120000}}),
         0, 2, {}, 20000},
        {"halves round away from zero", perMinute(30), 60, 1, {}, 1},
        {"one and a half rounds to 2", perMinute(90), 60, 1, {}, 2},
        {"below a half rounds down", perMinute(29), 60, 1, {}, 0},
        {"controllers: rounded once at the end", perMinute(48, {{2, 48}}), 60, 2, {{30, 1}}, 1},
        {"package over: the extra is rounded", package(10, 500, 90), 11 * 60, 1, {}, 502},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.tariff.price(c.seconds, c.controllers, c.changes), c.expected);
    }
}

TEST(Pricing, RateForFallsBackToTheNextCountBelow)
{
    // The rates are stored with 4 before 2 on purpose: the lookup has to find the largest count
    // not above the one asked for, whatever the order. A count of 3 therefore gets the rate for 2,
    // and 8 the rate for 4.
    const Tariff t = hourly(60000, 15, 0, {{4, 120000}, {2, 80000}});
    struct Case
    {
        int count;
        qint64 rate;
    };
    const std::vector<Case> cases = {
        {-1, 60000}, {0, 60000}, {1, 60000}, {2, 80000}, {3, 80000}, {4, 120000}, {8, 120000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(t.rateFor(c.count), c.rate);
    }
    // No rate below the count: the base rate.
    EXPECT_EQ(hourly(60000, 15, 0, {{3, 90000}}).rateFor(2), 60000);
    // A package tariff never uses its stored rates.
    EXPECT_EQ(package(120, 100000, 60000, {{2, 80000}}).rateFor(2), 60000);
}

TEST(Pricing, ControllerRatesAndMaxControllers)
{
    struct Case
    {
        std::string what;
        Tariff tariff;
        bool hasRates;
        int max;
    };
    // The maximum is the highest count that has a rate, not the last in the list, and 1 when there
    // are none. A package reports none even if rates are stored, in line with its pricing.
    const std::vector<Case> cases = {
        {"no rates", hourly(60000, 15), false, 1},
        {"rates for 2", hourly(60000, 15, 0, {{2, 80000}}), true, 2},
        {"rates for 2 and 4", hourly(60000, 15, 0, {{2, 80000}, {4, 120000}}), true, 4},
        {"rates out of order", perMinute(60000, {{4, 120000}, {2, 80000}}), true, 4},
        {"package with rates", package(120, 100000, 60000, {{2, 80000}}), false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.tariff.hasControllerRates(), c.hasRates);
        EXPECT_EQ(c.tariff.maxControllers(), c.max);
    }
}

TEST(Pricing, MinutesForAnAmount)
{
    struct Case
    {
        std::string what;
        Tariff tariff;
        qint64 amount;
        qint64 minutes;
    };
    // The answer is the greatest number of minutes whose price does not exceed the amount, capped
    // at a day of 1440. With blocks of 15, 29999 buys 15 min because minute 16 already costs
    // 30000. The free tariff would have no greatest number without the cap.
    const std::vector<Case> cases = {
        {"exact price of 90 min", perMinute(60000), 90000, 90},
        {"just below 90 min", perMinute(60000), 89999, 89},
        {"nothing", perMinute(60000), 0, 0},
        {"negative", perMinute(60000), -5000, 0},
        {"less than one minute", perMinute(60000), 999, 0},
        {"one minute", perMinute(60000), 1000, 1},
        {"a day", perMinute(60000), 1440000, 1440},
        {"more than a day", perMinute(60000), 5000000, 1440},
        {"just below a day", perMinute(60000), 1439999, 1439},
        {"hourly block: one block", hourly(60000, 15), 15000, 15},
        {"hourly block: not yet two blocks", hourly(60000, 15), 29999, 15},
        {"free tariff", perMinute(0), 1, 1440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.tariff.minutesFor(c.amount), c.minutes);
    }
}

TEST(Pricing, ShortfallForEightHours)
{
    const Tariff t = perMinute(60000); // 8 h cost 480000
    // ASSERT stops the test here, since the figures below are all differences from 480000.
    ASSERT_EQ(t.price(8 * 3600), 480000);
    EXPECT_EQ(t.shortfallFor8h(500000), 0);
    EXPECT_EQ(t.shortfallFor8h(480000), 0);
    EXPECT_EQ(t.shortfallFor8h(100000), 380000);
    // A negative balance adds to the shortfall: 480000 + 20000.
    EXPECT_EQ(t.shortfallFor8h(-20000), 500000);
}

TEST(Pricing, PlayedSecondsBetween)
{
    // Arguments are the end, the paused seconds and the start: 3600 - 600 leaves 3000. A result
    // below zero is answered as 0, as in the cases with an end before the start or a pause longer
    // than the time.
    EXPECT_EQ(playedSecondsBetween(at(3600), 600, kStart), 3000);
    EXPECT_EQ(playedSecondsBetween(kStart.addMSecs(1999), 0, kStart), 1); // truncated
    EXPECT_EQ(playedSecondsBetween(kStart.addMSecs(-1999), 0, kStart), 0);
    EXPECT_EQ(playedSecondsBetween(at(100), 200, kStart), 0);
    EXPECT_EQ(playedSecondsBetween(at(100).toUTC(), 0, kStart), 100); // zones do not matter
}

TEST(Pricing, PausedSessionStandsStill)
{
    SessionRow s = openSession(perMinute(60000));
    s.status = SessionStatus::paused;
    s.pausedAt = at(1200);
    // Earlier pauses. Played time is frozen at 1200 - 300 = 900 s, which is 15 min or 15000,
    // however late the question comes.
    s.pausedTotalSec = 300;
    for (qint64 later : {1200, 1800, 7200}) {
        SCOPED_TRACE(later);
        EXPECT_EQ(s.playedSeconds(at(later)), 900);
        EXPECT_EQ(s.timeCost(at(later)), 15000);
    }

    // Resumed: the pause moved into the total, time runs again.
    s.status = SessionStatus::active;
    s.pausedAt.reset();
    // The pause ran from 1200 to 1800, so 600 s join the earlier 300. Clearing pausedAt and
    // raising the total belong together: at 1800 the played time is still 900, with no jump on
    // resuming.
    s.pausedTotalSec = 300 + 600;
    EXPECT_EQ(s.playedSeconds(at(1800)), 900);
    EXPECT_EQ(s.playedSeconds(at(1860)), 960);

    // A paused row without a pause time runs until now.
    SessionRow odd = openSession(perMinute(60000));
    odd.status = SessionStatus::paused;
    EXPECT_EQ(odd.playedSeconds(at(500)), 500);
}

TEST(Pricing, ClosedSessionIsFixed)
{
    SessionRow s = openSession(hourly(60000, 15));
    s.status = SessionStatus::closed;
    // The end time replaces the time asked about: 1000 s are 17 started minutes, so two blocks and
    // 30000, and the items bring it to 35000.
    s.endedAt = at(1000);
    s.pausedAt = at(400); // ignored once ended
    s.itemsTotal = 5000;
    EXPECT_EQ(s.playedSeconds(at(99999)), 1000);
    EXPECT_EQ(s.timeCost(at(99999)), 30000);
    EXPECT_EQ(s.amountAt(at(99999)), 35000);
    // Once an amount is stored it wins over the calculation, so a closed bill no longer follows
    // the tariff or the items.
    s.amount = 12345;
    EXPECT_EQ(s.amountAt(at(99999)), 12345);
}

TEST(Pricing, RunningSessionCostAndControllers)
{
    SessionRow s = openSession(hourly(60000, 15, 0, {{2, 80000}}));
    s.itemsTotal = 7000;
    EXPECT_EQ(s.controllersNow(), 1);
    EXPECT_EQ(s.amountAt(at(1500)), 30000 + 7000);

    // The current count comes from the last change in the list. The time before 900 s keeps its
    // old rate, so the cost rises from 30000 to 35000 and not to the 40000 of two controllers
    // throughout.
    s.controllerChanges = {{900, 2}};
    EXPECT_EQ(s.controllersNow(), 2);
    EXPECT_EQ(s.timeCost(at(1500)), 35000);
    EXPECT_EQ(s.amountAt(at(1500)), 42000);

    s.controllerChanges.push_back({1200, 1});
    EXPECT_EQ(s.controllersNow(), 1);
}

TEST(Pricing, RemainingSeconds)
{
    SessionRow s = openSession(perMinute(60000));
    // Without a limit there is no remaining time at all, which differs from 0 left.
    EXPECT_FALSE(s.remainingSeconds(at(100)).has_value());
    s.limitMinutes = 30;
    EXPECT_EQ(s.remainingSeconds(at(600)), 1200);
    // Overrun stays negative instead of stopping at 0: 1800 - 2000.
    EXPECT_EQ(s.remainingSeconds(at(2000)), -200);
    // Paused seconds are not used up: 600 - 100 = 500 played, so 1300 of 1800 remain.
    s.pausedTotalSec = 100;
    EXPECT_EQ(s.remainingSeconds(at(600)), 1300);
}

TEST(Pricing, DeviceStateTable)
{
    Device device;
    device.id = 7;
    Device broken = device;
    broken.maintenance = true;

    SessionRow limited = openSession(perMinute(60000));
    limited.limitMinutes = 30; // 1800 s
    SessionRow unlimited = openSession(perMinute(60000));
    SessionRow paused = limited;
    paused.status = SessionStatus::paused;
    // One second before the limit, so 1 s would be left and the state would be warning if the
    // pause were not looked at first.
    paused.pausedAt = at(1799);

    struct Case
    {
        std::string what;
        // Points at the locals above, which must outlive the table; a null session stands for a
        // device with none.
        const Device *device;
        const SessionRow *session;
        qint64 now;
        DeviceState expected;
    };
    // The order of precedence is maintenance, no session, paused, and then the time left. Warning
    // starts at exactly 300 s left, which is second 1500 of the 1800, and overtime at exactly 0.
    const std::vector<Case> cases = {
        {"maintenance wins over a session", &broken, &limited, 100, DeviceState::maintenance},
        {"maintenance without a session", &broken, nullptr, 100, DeviceState::maintenance},
        {"no session", &device, nullptr, 100, DeviceState::free},
        {"paused", &device, &paused, 5000, DeviceState::paused},
        {"no limit", &device, &unlimited, 999999, DeviceState::busy},
        {"301 s left", &device, &limited, 1499, DeviceState::busy},
        {"300 s left", &device, &limited, 1500, DeviceState::warning},
        {"1 s left", &device, &limited, 1799, DeviceState::warning},
        {"0 s left", &device, &limited, 1800, DeviceState::overtime},
        {"past the limit", &device, &limited, 2500, DeviceState::overtime},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(deviceStateOf(*c.device, c.session, at(c.now)), c.expected);
    }
    // The overload taking an optional must agree with the pointer one: 100 s left is a warning,
    // and an empty optional is a free device.
    EXPECT_EQ(deviceStateOf(device, std::optional<SessionRow>(limited), at(1700)), DeviceState::warning);
    EXPECT_EQ(deviceStateOf(device, std::optional<SessionRow>(), at(1700)), DeviceState::free);
}

TEST(Pricing, AmountDueTable)
{
    SessionRow active = openSession(hourly(60000, 15, 0, {{2, 80000}}));
    active.itemsTotal = 8000;
    active.pausedTotalSec = 300;

    // The copies build on each other: this one keeps the 300 s of earlier pauses and the items of
    // active, so changing active alters the rows below as well.
    SessionRow paused = active;
    paused.status = SessionStatus::paused;
    paused.pausedAt = at(1200);

    SessionRow pausedLater = paused;
    pausedLater.pausedAt = at(5000); // a clock set back: no negative pause

    SessionRow withChanges = active;
    // Without pauses, 1500 s on the clock are 1500 s played, which gives the 35000 known from the
    // price table plus 8000 for items.
    withChanges.pausedTotalSec = 0;
    withChanges.controllerChanges = {{900, 2}};

    struct Case
    {
        std::string what;
        const SessionRow *session;
        // Seconds after kStart. The name is also that of the helper, hence at(c.at) in the loop.
        qint64 at;
        qint64 paid;
        AmountDue expected;
    };
    // The amount paid is taken off the bill, with 0 as the floor. The pause that started at 5000
    // lies after the closing time of 3000 and counts as 0, so 3000 - 300 = 2700 s are played: 45
    // min, 45000, plus 8000.
    const std::vector<Case> cases = {
        // 1500 s played -> 30 min -> 30000, + 8000 buffet.
        {"active, nothing paid", &active, 1800, 0, {38000, 300}},
        {"active, a discount", &active, 1800, 5000, {33000, 300}},
        {"paid more than the bill", &active, 1800, 50000, {0, 300}},
        // Running pause of 1800 s joins the total: 900 s played -> 15 min.
        {"running pause counted", &paused, 3000, 0, {23000, 2100}},
        {"pause started after the close time", &pausedLater, 3000, 0, {53000, 300}},
        {"controller changes priced", &withChanges, 1500, 0, {43000, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AmountDue got = amountDue(*c.session, at(c.at), c.paid);
        EXPECT_EQ(got.due, c.expected.due);
        EXPECT_EQ(got.pausedTotalSec, c.expected.pausedTotalSec);
    }

    // A pause longer than the clamp adds at most 2^31 seconds.
    SessionRow ancient = paused;
    ancient.pausedAt = QDateTime::fromMSecsSinceEpoch(0);
    ancient.startedAt = QDateTime::fromMSecsSinceEpoch(0);
    const QDateTime farFuture = QDateTime::fromMSecsSinceEpoch(0).addSecs(3000000000LL);
    EXPECT_EQ(amountDue(ancient, farFuture, 0).pausedTotalSec, 300 + 2147483648LL);
}

TEST(Pricing, FiguresBeyondAnyHallStopAtTheGreatestAmount)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    struct Case
    {
        std::string what;
        Tariff tariff;
        int controllers;
    };
    // Rounding this minimum up to a multiple of 15 already passes kMax, before any rate is
    // applied.
    Tariff hugeMinimum = hourly(60000, 15, kMax - 3);
    Tariff hugeMinimumPads = hourly(60000, 15, 999999999999999999, {{2, 80000}});
    // Leaves room for 10 more: 7200 s are 120 min, and the 119 beyond the package cost 119000.
    Tariff hugePackage = package(1, kMax - 10, 60000);
    const std::vector<Case> cases = {
        {"hourly block of a huge minimum", hugeMinimum, 1},
        {"controllers with a huge minimum", hugeMinimumPads, 2},
        {"package price and extra minutes", hugePackage, 1},
        {"huge rate", perMinute(kMax), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.tariff.price(7200, c.controllers), kMax);
    }
}

TEST(Pricing, SumsWithAPriceAtTheGreatestAmountDoNotWrap)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    SessionRow dear = openSession(perMinute(kMax)); // an hour costs the greatest amount
    dear.itemsTotal = 5000;
    SessionRow endless = openSession(perMinute(60000));
    endless.limitMinutes = kMax;
    struct Case
    {
        std::string what;
        qint64 got;
        qint64 expected;
    };
    // Each step is held at the bound on its own. The bill first stops at kMax, and the discount
    // then comes off that, giving kMax - 1000. The limit in seconds is likewise held at kMax
    // before the 600 played seconds are subtracted.
    const std::vector<Case> cases = {
        {"amount with buffet lines", dear.amountAt(at(7200)), kMax},
        {"amount due with buffet lines", amountDue(dear, at(7200), 0).due, kMax},
        {"amount due after a discount", amountDue(dear, at(7200), 1000).due, kMax - 1000},
        {"seconds left under a huge limit", *endless.remainingSeconds(at(600)), kMax - 600},
        {"shortfall of the deepest debt", perMinute(60000).shortfallFor8h(kMin), kMax},
        {"a pause total below any time", playedSecondsBetween(at(100), kMin, kStart), kMax},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
    Device device;
    // If the limit wrapped to a negative number of seconds, this session would show as overtime.
    EXPECT_EQ(deviceStateOf(device, &endless, at(600)), DeviceState::busy);
}
