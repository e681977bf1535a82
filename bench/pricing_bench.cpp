// Pricing runs for every device on every one-second tick of the hall screens.
#include "core/pricing.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// withRates adds entries for 2, 3 and 4 only; a count of 1 has none, leaving ratePerHour as the
// one figure beside it.
Tariff hourlyTariff(bool withRates)
{
    Tariff t;
    t.mode = TariffMode::hourly;
    t.ratePerHour = 60000;
    t.roundMinutes = 15;
    t.minimumMinutes = 30;
    if (withRates)
        t.controllerRates = {{2, 80000}, {3, 100000}, {4, 120000}};
    return t;
}

const std::vector<ControllerChange> kChanges = {{620, 2}, {1800, 4}, {2400, 3}, {3600, 1}, {4000, 2}};

void BM_TariffPrice(benchmark::State &state)
{
    const Tariff tariff = hourlyTariff(false);
    qint64 seconds = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tariff.price(seconds));
        // Walks the durations in steps of 7 and wraps without a branch: 1, 8 and so on up to
        // 20000, then 7, 14 up to 20006, then 13. Each of these passes lands on other seconds than
        // the one before, so the calls are not one repeated input.
        seconds = seconds % 20000 + 7;
    }
}
BENCHMARK(BM_TariffPrice);

void BM_TariffPriceWithControllerChanges(benchmark::State &state)
{
    const Tariff tariff = hourlyTariff(true);
    qint64 seconds = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tariff.price(seconds, 1, kChanges));
        seconds = seconds % 20000 + 7;
    }
}
BENCHMARK(BM_TariffPriceWithControllerChanges);

// withChanges switches the tariff's rates and the change list together, so a session with changes
// also has rates for them.
SessionRow session(bool withChanges, Qt::TimeSpec spec)
{
    SessionRow s;
    s.id = 1;
    s.deviceId = 1;
    s.tariff = hourlyTariff(withChanges);
    s.startedAt = QDateTime(QDate(2026, 11, 16), QTime(18, 0), spec);
    s.itemsTotal = 45000;
    s.pausedTotalSec = 120;
    if (withChanges)
        s.controllerChanges = kChanges;
    return s;
}

// Clock readings over a few hours of play, made outside the timed loop.
std::vector<QDateTime> ticks(const QDateTime &start)
{
    // The 1024 readings start one second in and lie 17.001 s apart; the last is 17393.023 s after
    // the start, about 4 h 50 min.
    std::vector<QDateTime> out;
    for (int i = 0; i < 1024; ++i)
        out.push_back(start.addMSecs(1000 + qint64(i) * 17001));
    return out;
}

void amountAtLoop(benchmark::State &state, const SessionRow &s)
{
    const std::vector<QDateTime> nows = ticks(s.startedAt);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.amountAt(nows[i]));
        // The mask wraps 1023 to 0. It works because ticks() returns 1024 entries, a power of two;
        // change both together or the index leaves the vector or skips part of it.
        i = (i + 1) & 1023;
    }
}

void BM_SessionAmountAt(benchmark::State &state)
{
    amountAtLoop(state, session(false, Qt::LocalTime));
}
BENCHMARK(BM_SessionAmountAt);

void BM_SessionAmountAtWithControllerChanges(benchmark::State &state)
{
    amountAtLoop(state, session(true, Qt::LocalTime));
}
BENCHMARK(BM_SessionAmountAtWithControllerChanges);

// The same with UTC date-times: shows what the local-time conversion costs.
void BM_SessionAmountAtUtc(benchmark::State &state)
{
    amountAtLoop(state, session(false, Qt::UTC));
}
BENCHMARK(BM_SessionAmountAtUtc);

void BM_DeviceStateOf(benchmark::State &state)
{
    const Device device;
    SessionRow s = session(false, Qt::LocalTime);
    // By the clock, readings 0 to 317 fall within 90 minutes of the start and 318 onwards after
    // it, so the loop covers both sides of the limit.
    s.limitMinutes = 90;
    const std::vector<QDateTime> nows = ticks(s.startedAt);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(deviceStateOf(device, &s, nows[i]));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_DeviceStateOf);

} // namespace

BENCHMARK_MAIN();
