// The figures of one usage report run (yesterday and today) over a hall with
// 50,000 closed sessions and 20,000 counter sales behind it.
#include "base/clock.h"
#include "bench/bench_main.h"
#include "core/api_client.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/store.h"
#include "core/usage_tracker.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One iteration builds two report bodies, for yesterday and for today, both with the same now;
// filling the store is not timed.
void BM_UsageFigures(benchmark::State &state)
{
    const int sessions = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    auto store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-bench.db")));
    auto prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
    ApiClient api(QStringLiteral("http://127.0.0.1:9"), nullptr);
    MemoryTokenStore tokens;
    Session session(*prefs, api, tokens);
    UsageTracker tracker(*prefs, session, api, QStringLiteral("0123456789abcdef0123456789abcdef"));

    // i % 5 is 0 for eight of the 40, so there are 8 consoles and 32 PCs.
    for (int i = 0; i < 40; ++i)
        store->saveDevice(QStringLiteral("PC %1").arg(i), i % 5 ? DeviceKind::pc : DeviceKind::console, std::nullopt);
    const QDateTime now = Clock::now();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Spread over the last 200 days, up to now.
    const qint64 span = 200LL * 86400000;
    store->transaction([&] {
        for (int i = 0; i < sessions; ++i) {
            // Multiplied before dividing, so rounding does not add up over the rows; span * i
            // stays below 8.7e14, well within 64 bits. With 50,000 sessions the starts lie 345,600
            // ms apart, 250 a day, the first 200 days back and the last just under 6 minutes
            // before now.
            const qint64 start = nowMs - span + span * i / sessions;
            store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, ended_at, amount, status)"
                             " VALUES(?, '{}', ?, ?, 30000, 'closed')",
                             {qint64(1 + i % 40), start, start + 47 * 60000});
        }
        // The same spread over 200 days gives 100 sales a day.
        for (int i = 0; i < 20000; ++i)
            store->db().exec("INSERT INTO sales(total, created_at) VALUES(12000, ?)", {nowMs - span + span * i / 20000});
        return 0;
    });
    tracker.start(QStringLiteral("g1"), *store);
    tracker.stop();
    tracker.start(QStringLiteral("g1"), *store);

    const QDate today = now.date();
    const QDate yesterday = now.addSecs(-86400).date();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.reportBody(yesterday, now));
        benchmark::DoNotOptimize(tracker.reportBody(today, now));
    }
    // The tracker was started on the store, so it is stopped while that still exists.
    tracker.stop();
}
BENCHMARK(BM_UsageFigures)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
