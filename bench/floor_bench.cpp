// The floor plan's operations on a busy floor: a few hundred items and a
// hall full of devices, as the isometric editor calls them per edit.
#include "core/store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A 64 x 44 hall with 60 PCs on the grid, walls around it and items in
// the free rows: about 300 items in all.
std::unique_ptr<BraxStore> busyFloor(const QTemporaryDir &dir)
{
    auto store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-bench.db")));
    store->resizeHall(64, 44);
    store->transaction([&] {
        for (int i = 0; i < 60; ++i)
            store->db().exec("INSERT INTO devices(name, kind, gx, gy, model, created_at) VALUES(?, 'pc', ?, ?, 'pc', 0)",
                             {QStringLiteral("PC %1").arg(i + 1), 2 + (i % 20) * 3, 2 + (i / 20) * 4});
    });
    store->addFloorItem(0, 0, ItemKind::wall, {.w = 64, .d = 1});
    store->addFloorItem(0, 43, ItemKind::wall, {.w = 64, .d = 1});
    store->addFloorItem(0, 1, ItemKind::wall, {.w = 1, .d = 42});
    store->addFloorItem(63, 1, ItemKind::wall, {.w = 1, .d = 42});
    for (int y = 16; y < 42 && store->floorItems().size() < 300; y += 2) {
        for (int x = 2; x < 62; x += 2)
            store->addFloorItem(x, y, (x / 2) % 3 ? ItemKind::chair : ItemKind::plant);
    }
    return store;
}

// Moving a door along a wall: the gap it leaves is joined and the wall is
// cut again at the new cell.
void BM_MoveDoor(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = busyFloor(dir);
    const qint64 door = store->addFloorItem(30, 0, ItemKind::door);
    bool left = true;
    for (auto _ : state) {
        store->moveDoor(door, left ? 20 : 30, 0);
        left = !left;
    }
}
BENCHMARK(BM_MoveDoor)->Unit(benchmark::kMillisecond);

// A PC dropped on the flat map in a hall with no free cell: the snap tests
// every ring of the 64 x 44 hall (the worst case).
void BM_SnapInAFullHall(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = busyFloor(dir);
    // The last item covers every cell, so every check walks all items.
    store->db().exec("INSERT INTO floor_items(kind, gx, gy, w, d, created_at) VALUES('table', 0, 0, 64, 44, 0)");
    const qint64 pc = store->db().queryOne("SELECT id FROM devices ORDER BY id LIMIT 1")->integer(0);
    for (auto _ : state)
        store->moveDevice2D(pc, 0.5, 0.5);
}
BENCHMARK(BM_SnapInAFullHall)->Unit(benchmark::kMillisecond);

// One undo step: the snapshot taken before an edit and its restore.
void BM_SnapshotAndRestore(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = busyFloor(dir);
    for (auto _ : state) {
        const FloorSnapshot snapshot = store->floorSnapshot();
        store->restoreFloorSnapshot(snapshot);
    }
}
BENCHMARK(BM_SnapshotAndRestore)->Unit(benchmark::kMillisecond);

// Opening the isometric view with 60 devices that have no cell yet.
void BM_AutoPlaceSixtyDevices(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-bench.db")));
    store->resizeHall(64, 44);
    store->transaction([&] {
        for (int i = 0; i < 60; ++i)
            store->db().exec("INSERT INTO devices(name, kind, created_at) VALUES(?, 'pc', 0)",
                             {QStringLiteral("PC %1").arg(i + 1)});
    });
    for (auto _ : state) {
        if (store->autoPlaceDevices() != 60)
            state.SkipWithError("not every device was placed");
        state.PauseTiming();
        store->db().exec("UPDATE devices SET gx = NULL, gy = NULL");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutoPlaceSixtyDevices)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
