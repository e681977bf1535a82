// Opening a gamenet's database (the start of every gamenet) and reading the
// open sessions (every reload of the floor snapshot).
#include "core/store.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// SQLite in WAL mode can keep these two side files next to the database; all three go, so the next
// open at this path starts from nothing. A file that is absent just makes remove return false,
// which is ignored.
void removeDatabase(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

// A new file: created, switched to WAL and migrated through all ten steps.
void BM_OpenAndMigrateNewGamenet(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brax-bench.db"));
    for (auto _ : state) {
        auto store = BraxStore::openFile(path);
        // Closing is part of the measured time; destroying the object and deleting the files are
        // not.
        store->close();
        state.PauseTiming();
        store.reset();
        // Without this the second pass would find a migrated file and measure the other
        // benchmark's case. The store is reset first, so no object still refers to the files when
        // they go.
        removeDatabase(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndMigrateNewGamenet)->Unit(benchmark::kMillisecond);

// A file already at the current version: the pragmas and the version check.
void BM_OpenExistingGamenet(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brax-bench.db"));
    // Creates and migrates the file before timing starts, so the loop meets only a finished
    // database.
    BraxStore::openFile(path)->close();
    for (auto _ : state) {
        // The store goes out of scope at the end of each pass, so its destruction is timed along
        // with the opening.
        auto store = BraxStore::openFile(path);
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(BM_OpenExistingGamenet)->Unit(benchmark::kMicrosecond);

void BM_OpenSessions(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the store is gone when the temporary
    // directory is removed.
    auto store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-bench.db")));
    Tariff tariff;
    tariff.id = 1;
    tariff.name = QStringLiteral("کنسول — ساعتی");
    tariff.ratePerHour = 60000;
    tariff.controllerRates = {{2, 80000}, {3, 100000}, {4, 120000}};
    const QString snapshot = tariff.toSnapshot();
    const std::optional<QString> changes = encodeControllerChanges({{620, 2}, {1800, 4}});
    const qint64 start = 1765000000000;
    // One transaction around all the inserts, three per device, so 600 for a count of 200, spares
    // a commit for each.
    store->transaction([&] {
        for (int i = 0; i < count; ++i) {
            store->db().exec("INSERT INTO devices(name, kind, created_at) VALUES(?, 'console', ?)",
                             {QStringLiteral("PS %1").arg(i + 1), start});
            // Read before the session inserts below, which would replace the last id with their
            // own.
            const qint64 device = store->db().lastInsertId();
            // Some closed sessions around the open ones, as in a day's table.
            store->db().exec("INSERT INTO sessions(device_id, tariff_json, customer, started_at, ended_at, amount,"
                             " status) VALUES(?, ?, ?, ?, ?, 45000, 'closed')",
                             {device, snapshot, QStringLiteral("مشتری"), start - 7200000 + i, start - 3600000});
            // Every fifth row is paused: with 200 devices, 40 paused and 160 active. The check in
            // the loop expects both kinds back, and none of the 200 closed rows.
            store->db().exec("INSERT INTO sessions(device_id, tariff_json, customer, started_at, status,"
                             " limit_minutes, controllers, controller_changes, note)"
                             " VALUES(?, ?, ?, ?, ?, 120, 1, ?, 'VIP')",
                             {device, snapshot, QStringLiteral("علی"), start + i * 1000,
                              i % 5 == 0 ? "paused" : "active", changes});
        }
    });
    for (auto _ : state) {
        const std::vector<SessionRow> sessions = store->openSessions();
        if (static_cast<int>(sessions.size()) != count)
            state.SkipWithError("wrong number of open sessions");
        benchmark::DoNotOptimize(sessions.data());
    }
    // Makes the report give sessions read per second, as each pass reads count of them.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenSessions)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
