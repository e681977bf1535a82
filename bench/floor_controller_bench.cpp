// The floor controller's two hot paths on a busy hall: the reload after every
// change and the one-second tick. The hall: 200 devices, 150 open sessions,
// 5,000 customers, 50,000 closed sessions with their payments, 60 products.
#include "core/clock.h"
#include "core/floor_controller.h"
#include "core/store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kDevices = 200;
constexpr int kOpen = 150;
constexpr int kCustomers = 5000;
constexpr int kClosed = 50000;
constexpr int kProducts = 60;
constexpr qint64 kNow = 1773124200000; // 2026-03-10 10:00 in Tehran

void fillHall(BraxStore &s)
{
    SqlDatabase &db = s.db();
    StoreTariffFields pads;
    pads.controllerRates = {{2, 80000}, {3, 100000}, {4, 120000}};
    const qint64 pcTariff = s.saveTariff(QStringLiteral("PC ساعتی"), TariffMode::hourly, 50000, 15);
    const qint64 consoleTariff = s.saveTariff(QStringLiteral("کنسول"), TariffMode::perMinute, 60000, 1, pads);
    StoreTariffFields pack;
    pack.packageMinutes = 120;
    pack.packagePrice = 100000;
    s.saveTariff(QStringLiteral("بسته دو ساعته"), TariffMode::package, 40000, 15, pack);
    const qint64 pcGroup = s.saveGroup(QStringLiteral("PC"), DeviceKind::pc, pcTariff, 1);
    const qint64 consoleGroup = s.saveGroup(QStringLiteral("کنسول"), DeviceKind::console, consoleTariff, 2);
    for (int i = 0; i < kDevices; ++i) {
        const bool console = i % 3 == 0;
        s.saveDevice(QStringLiteral("دستگاه %1").arg(i + 1), console ? DeviceKind::console : DeviceKind::pc,
                     console ? consoleGroup : pcGroup);
    }
    for (int i = 0; i < kProducts; ++i)
        s.saveProduct(QStringLiteral("محصول %1").arg(i), QStringLiteral("دسته %1").arg(i % 6), 10000 + i * 500,
                      i % 2 == 0, 100, 5);

    const std::vector<Device> devices = s.devices();
    const Tariff pcT = s.tariffs()[0];
    const Tariff consoleT = s.tariffs()[1];
    // A year of history, written directly in one transaction.
    s.transaction([&] {
        for (int i = 0; i < kCustomers; ++i) {
            db.exec("INSERT INTO customers(name, phone, note, balance, created_at) VALUES(?, ?, ?, ?, ?)",
                    {QStringLiteral("مشتری شماره %1").arg((i * 7919) % kCustomers),
                     QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')),
                     i % 10 == 0 ? std::optional<QString>(QStringLiteral("مشتری ثابت")) : std::nullopt,
                     (i % 7 - 3) * 10000, kNow - 86400000LL * 30});
        }
        for (int i = 0; i < kClosed; ++i) {
            const qint64 start = kNow - 86400000LL * 365 + qint64(i) * 600000;
            const std::optional<qint64> customer =
                i % 4 == 0 ? std::optional<qint64>(i % kCustomers + 1) : std::nullopt;
            db.exec("INSERT INTO sessions(device_id, tariff_json, customer, customer_id, started_at, ended_at,"
                    " amount, status) VALUES(?, ?, ?, ?, ?, ?, 50000, 'closed')",
                    {devices[static_cast<std::size_t>(i % kDevices)].id, (i % 3 == 0 ? consoleT : pcT).toSnapshot(),
                     QStringLiteral("مشتری"), customer, start, start + 3600000});
            db.exec("INSERT INTO payments(purpose, session_id, method, amount, created_at)"
                    " VALUES('session', ?, 'cash', 50000, ?)",
                    {db.lastInsertId(), start + 3600000});
        }
    });
    for (int i = 0; i < kOpen; ++i) {
        const bool console = i % 3 == 0;
        StoreStartSessionFields f;
        f.now = QDateTime::fromMSecsSinceEpoch(kNow - qint64(i) * 60000);
        f.controllers = console ? 2 : 1;
        f.customer = QStringLiteral("مهمان");
        const qint64 id = s.startSession(i % 5 == 0 ? std::optional<qint64>(i + 1) : std::nullopt,
                                         devices[static_cast<std::size_t>(i)].id,
                                         i % 2 == 0 ? std::optional<qint64>(120) : std::nullopt,
                                         console ? consoleT : pcT, f);
        if (i % 10 == 0)
            db.exec("UPDATE sessions SET status = 'paused', paused_at = ? WHERE id = ?", {kNow - 60000, id});
    }
}

// One hall for all benchmarks; BRAX_BENCH_DB keeps it in a file of one's
// choice (to inspect its plans).
BraxStore &hall()
{
    static QTemporaryDir dir;
    static std::unique_ptr<BraxStore> store = [] {
        const QString path = qEnvironmentVariableIsSet("BRAX_BENCH_DB")
                                 ? qEnvironmentVariable("BRAX_BENCH_DB")
                                 : dir.filePath(QStringLiteral("brax-bench.db"));
        QFile::remove(path);
        auto made = BraxStore::openFile(path);
        fillHall(*made);
        return made;
    }();
    return *store;
}

// Every list read anew: the first load, and each reload after another
// connection committed (the TV process after the main process wrote).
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
        other.exec("INSERT INTO meta(k, v) VALUES('bench', '1') ON CONFLICT(k) DO UPDATE SET v = v + 1");
        state.ResumeTiming();
        floor.reload();
        benchmark::DoNotOptimize(floor.sessions().data());
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorFullReload)->Unit(benchmark::kMillisecond);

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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
