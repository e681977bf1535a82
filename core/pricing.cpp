/*
 * Prices play time and derives the live state of a device from a session's remaining time. Played
 * seconds flow from playedSecondsBetween through SessionRow::playedSeconds into Tariff::price, and
 * amountAt adds the session's items to the result. minutesFor turns the question round and
 * searches price for the time an amount buys. Rates are multiplied as doubles and rounded to whole
 * toman by roundToman. Nothing here reads the clock: the caller passes the moment, so one `now`
 * gives figures that agree.
 */
#include "core/pricing.h"

#include "core/bill_figures.h"
#include "core/money.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Ceiling of a / b for b > 0, as the real division followed by the ceiling.
qint64 ceilDiv(qint64 a, qint64 b)
{
    // Integer division cuts towards zero, which already is the ceiling for a negative a; only a
    // positive remainder needs one more: 61 / 60 gives 2, -61 / 60 gives -1.
    const qint64 q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Whole toman: halves away from zero, saturated instead of overflowing.
qint64 roundToman(double x)
{
    constexpr double kLimit = 9.2e18;
    // Written as a negation so that NaN lands here too and becomes 0. The limit lies just under
    // the largest 64-bit value, since llround has no defined result beyond that range.
    if (!(x < kLimit))
        return x != x ? 0 : std::numeric_limits<qint64>::max();
    if (x <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return std::llround(x);
}

qint64 msSinceEpoch(const QDateTime &time)
{
    return time.toMSecsSinceEpoch();
}

} // namespace

// ---- Tariff ----

qint64 Tariff::price(qint64 seconds, int controllers, const std::vector<ControllerChange> &changes) const
{
    // With a minimum set, even a session of no seconds goes on and is billed for that minimum.
    if (seconds < 1 && minimumMinutes < 1)
        return 0;
    qint64 minutes = ceilDiv(seconds, 60);
    if (minutes < minimumMinutes)
        minutes = minimumMinutes;

    const qint64 block = roundMinutes <= 1 ? 1 : roundMinutes;
    // One controller with no changes takes the plain path below; a recorded change leads to the
    // segments, even if the count starts at one.
    const bool controllerPricing = hasControllerRates() && (controllers > 1 || !changes.empty());

    if (!controllerPricing) {
        switch (mode) {
        case TariffMode::package:
            if (packageMinutes < 1 || minutes <= packageMinutes)
                return packagePrice;
            // Only the minutes past the package are charged by rate: 75 minutes on a package of 60
            // at 100000, with 60000 per hour, give 100000 + 15000 = 115000.
            return addMoneyHeld(packagePrice,
                                roundToman(double(minutes - packageMinutes) * double(ratePerHour) / 60.0));
        case TariffMode::hourly:
            // Started blocks count in full: with a block of 15, 61 minutes become 5 blocks, so 75
            // minutes.
            minutes = mulMoneyHeld(ceilDiv(minutes, block), block);
            return roundToman(double(minutes) * double(ratePerHour) / 60.0);
        case TariffMode::perMinute:
            return roundToman(double(minutes) * double(ratePerHour) / 60.0);
        }
    }

    if (mode == TariffMode::hourly)
        minutes = mulMoneyHeld(ceilDiv(minutes, block), block);
    const qint64 billed = mulMoneyHeld(minutes, 60);

    // The changes split the played time into segments at the second they were
    // made; the last segment also takes the seconds added by the minimum and
    // the hourly block. Sums of seconds × rate stay exact in a double far past
    // any real session, so the one division below is the only inexact step.
    qint64 segmentStart = 0;
    int segmentCount = std::max(controllers, 1);
    double rateSeconds = 0;
    for (const ControllerChange &change : changes) {
        // A change counts only strictly inside the played time and after the segment's start, so
        // no segment has a zero or negative length.
        if (change.atSec <= segmentStart || change.atSec >= seconds)
            continue;
        rateSeconds += double(change.atSec - segmentStart) * double(rateFor(segmentCount));
        segmentStart = change.atSec;
        segmentCount = std::max(change.count, 1);
    }
    const qint64 rest = std::max<qint64>(billed - segmentStart, 0);
    rateSeconds += double(rest) * double(rateFor(segmentCount));
    // Two controllers at 60000 for 1800 s, then four at 90000 for 1800 s, sum to 270000000, which
    // makes 75000.
    return roundToman(rateSeconds / 3600.0);
}

qint64 Tariff::rateFor(int count) const
{
    if (count <= 1 || !hasControllerRates())
        return ratePerHour;
    // Without an exact match the nearest smaller count sets the rate, whatever the order of the
    // list: with rates for 2 and 4, three controllers pay the rate for 2 and five the rate for 4.
    const std::pair<int, qint64> *below = nullptr;
    for (const auto &entry : controllerRates) {
        if (entry.first == count)
            return entry.second;
        if (entry.first < count && (!below || entry.first > below->first))
            below = &entry;
    }
    return below ? below->second : ratePerHour;
}

bool Tariff::hasControllerRates() const
{
    return mode != TariffMode::package && !controllerRates.empty();
}

int Tariff::maxControllers() const
{
    if (!hasControllerRates())
        return 1;
    // Once there are controller rates the answer is at least 2, even if the entries name smaller
    // counts.
    int largest = 2;
    for (const auto &entry : controllerRates)
        largest = std::max(largest, entry.first);
    return largest;
}

qint64 Tariff::minutesFor(qint64 amount) const
{
    // An amount below the price of the first minute, which may already include a minimum or a
    // whole package, buys nothing.
    if (amount < 1 || amount < price(60))
        return 0;
    if (amount >= price(86400))
        return 1440;
    // Halving keeps price(lo) <= amount < price(hi), which the two checks above establish; it
    // relies on the price not falling as time grows. At 60000 per hour in blocks of 15, an amount
    // of 20000 covers 15 minutes (15000) but not 16 (30000), so the answer is 15.
    qint64 lo = 1;
    qint64 hi = 1440;
    while (hi - lo > 1) {
        const qint64 mid = (lo + hi) / 2;
        if (amount < price(mid * 60))
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

qint64 Tariff::shortfallFor8h(qint64 balance) const
{
    const qint64 p = price(8 * 3600);
    return balance < p ? subMoneyHeld(p, balance) : 0;
}

// ---- SessionRow ----

qint64 SessionRow::playedSeconds(const QDateTime &now) const
{
    // A closed session is measured up to its end and a paused one up to the start of its pause, so
    // the cost stands still in both.
    const QDateTime *end = &now;
    if (endedAt)
        end = &*endedAt;
    else if (status == SessionStatus::paused && pausedAt)
        end = &*pausedAt;
    return playedSecondsBetween(*end, pausedTotalSec, startedAt);
}

std::optional<qint64> SessionRow::remainingSeconds(const QDateTime &now) const
{
    if (!limitMinutes)
        return std::nullopt;
    // Goes negative once the limit is passed: a limit of 60 minutes with 3700 s played gives -100,
    // which deviceStateOf reports as overtime.
    return subMoneyHeld(mulMoneyHeld(*limitMinutes, 60), playedSeconds(now));
}

int SessionRow::controllersNow() const
{
    return controllerChanges.empty() ? controllers : controllerChanges.back().count;
}

qint64 SessionRow::timeCost(const QDateTime &now) const
{
    return tariff.price(playedSeconds(now), controllers, controllerChanges);
}

qint64 SessionRow::amountAt(const QDateTime &now) const
{
    // An amount already set is final and no longer moves with `now`.
    if (amount)
        return *amount;
    return addMoneyHeld(timeCost(now), itemsTotal);
}

// ---- free functions ----

qint64 playedSecondsBetween(const QDateTime &end, qint64 pausedSeconds, const QDateTime &start)
{
    const qint64 whole = (msSinceEpoch(end) - msSinceEpoch(start)) / 1000;
    // An end before the start, or a pause longer than the span, counts as no play.
    return std::max<qint64>(subMoneyHeld(whole, pausedSeconds), 0);
}

AmountDue amountDue(const SessionRow &session, const QDateTime &at, qint64 paid)
{
    const BillFigures bill = billFigures(session, at, paid);
    return AmountDue{bill.payable, bill.pausedTotalSec};
}

DeviceState deviceStateOf(const Device &device, const SessionRow *session, const QDateTime &now)
{
    // The order matters: maintenance hides a session, and a paused session stays paused even when
    // its limit has run out.
    if (device.maintenance)
        return DeviceState::maintenance;
    if (!session)
        return DeviceState::free;
    if (session->status == SessionStatus::paused)
        return DeviceState::paused;
    const std::optional<qint64> remaining = session->remainingSeconds(now);
    if (!remaining)
        return DeviceState::busy;
    // Remaining seconds of 0 or less are overtime, 1 to 300 warning, and 301 or more busy.
    if (*remaining < 1)
        return DeviceState::overtime;
    if (*remaining <= 300)
        return DeviceState::warning;
    return DeviceState::busy;
}

DeviceState deviceStateOf(const Device &device, const std::optional<SessionRow> &session, const QDateTime &now)
{
    return deviceStateOf(device, session ? &*session : nullptr, now);
}
