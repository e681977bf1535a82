// The floor controller's two hot paths on a busy hall: the reload after every
// change and the one-second tick. The hall: 200 devices, 150 open sessions,
// 5,000 customers, 50,000 closed sessions with their payments, 60 products;
// its sizes come from BRAX_BENCH_DEVICES, BRAX_BENCH_OPEN,
// BRAX_BENCH_CUSTOMERS and BRAX_BENCH_CLOSED (bench/big_hall.h). Local times
// are converted as the program does (its TZ step at start). The CPU column
// is the benchmark's (the UI) thread's time.
#include "bench/bench_main.h"
#include "big_hall.h"
#include "main.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace bench;

// Every list read anew: the first load, and each reload after another
// connection changed a row of every table of the snapshot.
void BM_FloorFullReload(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    BraxStore &store = hall();
    FloorController floor(store);
    if (floor.sessions().size() != std::size_t(kOpen) || floor.customers().size() != std::size_t(kCustomers))
        state.SkipWithError("wrong hall");
    SqlDatabase other(store.path());
    for (auto _ : state) {
        state.PauseTiming();
        other.execBatch("BEGIN;"
                        " UPDATE devices SET note = NULL WHERE id = (SELECT min(id) FROM devices);"
                        " UPDATE groups SET color = color WHERE id = (SELECT min(id) FROM groups);"
                        " UPDATE tariffs SET archived = 0 WHERE id = (SELECT min(id) FROM tariffs);"
                        " UPDATE sessions SET note = NULL WHERE id = (SELECT max(id) FROM sessions);"
                        " UPDATE products SET price = price WHERE id = (SELECT min(id) FROM products);"
                        " UPDATE customers SET balance = balance WHERE id = (SELECT min(id) FROM customers);"
                        " COMMIT");
        state.ResumeTiming();
        floor.reload();
        benchmark::DoNotOptimize(floor.sessions().data());
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorFullReload)->Unit(benchmark::kMillisecond);

// The TV wall's reload after the main process changed one open session:
// only the open sessions are read again.
void BM_FloorReloadAfterOthersSessionChange(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    BraxStore &store = hall();
    FloorController floor(store);
    SqlDatabase other(store.path());
    const qint64 session = floor.sessions().front().id;
    qint64 limit = 60;
    for (auto _ : state) {
        state.PauseTiming();
        other.exec("UPDATE sessions SET limit_minutes = ? WHERE id = ?", {++limit, session});
        state.ResumeTiming();
        floor.reload();
        benchmark::DoNotOptimize(floor.sessions().data());
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorReloadAfterOthersSessionChange)->Unit(benchmark::kMillisecond);

// The reload after another connection wrote outside the snapshot (a setting,
// an agent's event): nothing is read again.
void BM_FloorReloadAfterOthersUnrelatedWrite(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    BraxStore &store = hall();
    FloorController floor(store);
    SqlDatabase other(store.path());
    for (auto _ : state) {
        state.PauseTiming();
        other.exec("INSERT INTO meta(k, v) VALUES('bench', '1') ON CONFLICT(k) DO UPDATE SET v = v + 1");
        state.ResumeTiming();
        floor.reload();
        benchmark::DoNotOptimize(floor.sessions().data());
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorReloadAfterOthersUnrelatedWrite)->Unit(benchmark::kMicrosecond);

// The reload of FloorController::run after a change of one session.
void BM_FloorReloadAfterSessionChange(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    BraxStore &store = hall();
    FloorController floor(store);
    const qint64 session = floor.sessions().front().id;
    qint64 limit = 60;
    for (auto _ : state) {
        state.PauseTiming();
        store.setSessionLimit(session, ++limit);
        state.ResumeTiming();
        floor.reload();
        benchmark::DoNotOptimize(floor.sessions().data());
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorReloadAfterSessionChange)->Unit(benchmark::kMillisecond);

// The reload after a change of one customer (a top-up, a bill paid on credit).
void BM_FloorReloadAfterCustomerChange(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    BraxStore &store = hall();
    FloorController floor(store);
    const qint64 customer = floor.customers().front().id;
    for (auto _ : state) {
        state.PauseTiming();
        store.topUp(customer, 1000, PayMethod::cash);
        state.ResumeTiming();
        floor.reload();
        benchmark::DoNotOptimize(floor.customers().data());
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorReloadAfterCustomerChange)->Unit(benchmark::kMillisecond);

// The customer list alone, as a full reload reads it.
void BM_CustomerListRead(benchmark::State &state)
{
    BraxStore &store = hall();
    for (auto _ : state) {
        std::vector<Customer> list = store.customers();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CustomerListRead)->Unit(benchmark::kMillisecond);

// The one-second tick: the clock and the limit check of the open sessions.
void BM_FloorTick(benchmark::State &state)
{
    qint64 now = kNow;
    Clock::setSource([&now] { return now; });
    FloorController floor(hall());
    for (auto _ : state) {
        now += 1000;
        floor.tick();
        benchmark::DoNotOptimize(floor.now());
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorTick)->Unit(benchmark::kMicrosecond);

// The tick with what a dashboard reads on it: the live total and the free
// devices.
void BM_FloorTickWithFigures(benchmark::State &state)
{
    qint64 now = kNow;
    Clock::setSource([&now] { return now; });
    FloorController floor(hall());
    for (auto _ : state) {
        now += 1000;
        floor.tick();
        benchmark::DoNotOptimize(floor.liveTotal());
        benchmark::DoNotOptimize(floor.freeCount());
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorTickWithFigures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
