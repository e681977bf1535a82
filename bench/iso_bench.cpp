// The isometric scene model on a big hall: 64 x 44 cells, 200 devices (150
// PCs, 20 VIP PCs, 25 consoles, 5 simulators) and 300 items (the hall's walls
// and front door, 6 rooms, wall decor and furniture).
#include "core/iso/city_build.h"
#include "core/iso/iso_scene.h"
#include "core/iso/npc_director.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct BigHall
{
    IsoArea area{64, 44};
    std::vector<FloorItem> items;
    std::vector<Device> devices;
};

const BigHall &bigHall()
{
    static const BigHall hall = [] {
        BigHall h;
        qint64 id = 0;
        const auto item = [&](ItemKind kind, qint64 x, qint64 y, int w, int d, int rot = 0, int color = 0) {
            FloorItem it;
            it.id = ++id;
            it.kind = kind;
            it.gx = x;
            it.gy = y;
            it.w = w;
            it.d = d;
            it.rot = rot;
            it.color = color;
            h.items.push_back(it);
        };
        const auto device = [&](DeviceModel model, qint64 x, qint64 y, int rot) {
            Device d;
            d.id = static_cast<qint64>(h.devices.size()) + 1;
            d.kind = model == DeviceModel::ps5 || model == DeviceModel::xbox ? DeviceKind::console : DeviceKind::pc;
            d.model = model;
            d.gx = x;
            d.gy = y;
            d.rot = rot;
            h.devices.push_back(d);
        };
        item(ItemKind::wall, 0, 0, 64, 1);
        item(ItemKind::wall, 0, 1, 1, 42);
        item(ItemKind::wall, 63, 1, 1, 42);
        item(ItemKind::wall, 0, 43, 31, 1);
        item(ItemKind::door, 31, 43, 1, 1);
        item(ItemKind::wall, 32, 43, 32, 1);
        int consoles = 0;
        for (int r = 0; r < 6; ++r) {
            const int x = 2 + 9 * r;
            item(ItemKind::zone, x, 2, 8, 7, 0, 3);
            item(ItemKind::wall, x, 2, 8, 1);
            item(ItemKind::wall, x, 3, 1, 5);
            item(ItemKind::wall, x + 7, 3, 1, 5);
            item(ItemKind::wall, x, 8, 4, 1);
            item(ItemKind::door, x + 4, 8, 1, 1);
            item(ItemKind::wall, x + 5, 8, 3, 1);
            for (int k = 0; k < 4; ++k, ++consoles)
                device(k % 2 ? DeviceModel::xbox : DeviceModel::ps5, x + 1 + 3 * (k % 2), 3 + 2 * (k / 2), 0);
        }
        for (int k = 0; k < 70; ++k) {
            const ItemKind kind = k % 2 ? ItemKind::painting : ItemKind::ledStrip;
            const int rot = kind == ItemKind::painting ? (k % 16) & ~1 : 0;
            if (k < 30)
                item(kind, 2 + 2 * k, 0, 2, 1, rot, k % 9);
            else if (k < 50)
                item(kind, 0, 10 + (k - 30) * 2 - 1, 1, 2, rot, k % 9);
            else
                item(kind, 63, 10 + (k - 50) * 2 - 1, 1, 2, rot | 1, k % 9);
        }
        int pcs = 0;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 20 && pcs < 170; ++col, ++pcs)
                device(pcs < 150 ? DeviceModel::pc : DeviceModel::pcVip, 2 + 3 * col, 11 + 3 * row, row % 2 ? 2 : 0);
        }
        for (int k = 0; k < 5; ++k)
            device(DeviceModel::sim, 2 + 4 * k, 40, 0);
        for (; consoles < 25; ++consoles)
            device(DeviceModel::ps5, 22, 40, 0);
        static const ItemKind small[] = {ItemKind::chair, ItemKind::plant, ItemKind::bin, ItemKind::fridge,
                                         ItemKind::neon, ItemKind::drinkFridge};
        for (int k = 0; h.items.size() < 300; ++k)
            item(small[k % 6], 4 + 3 * (k % 19), 11 + 3 * (k / 19), 1, 1, k % 4, k % 9);
        return h;
    }();
    return hall;
}

void BM_SceneBuildAutoWalls(benchmark::State &state)
{
    const BigHall &h = bigHall();
    for (auto _ : state)
        benchmark::DoNotOptimize(IsoScene::build(h.area, h.devices, h.items, 0));
    state.counters["placed"] = static_cast<double>(IsoScene::build(h.area, h.devices, h.items, 0).placed.size());
}
BENCHMARK(BM_SceneBuildAutoWalls)->Unit(benchmark::kMillisecond);

void BM_SceneBuildWithCity(benchmark::State &state)
{
    const BigHall &h = bigHall();
    for (auto _ : state)
        benchmark::DoNotOptimize(IsoScene::build(h.area, h.devices, h.items, 1, {WallMode::autoHeight, true}));
}
BENCHMARK(BM_SceneBuildWithCity)->Unit(benchmark::kMillisecond);

void BM_DepthSort600(benchmark::State &state)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 60);
    std::uniform_real_distribution<double> size(0.2, 3);
    std::vector<IsoBox> boxes;
    for (int i = 0; i < 600; ++i) {
        const double x = pos(rng), y = pos(rng) * 0.7;
        boxes.push_back({x, x + size(rng), y, y + size(rng), static_cast<double>(i % 3) * 0.5});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(depthOrder(boxes));
}
BENCHMARK(BM_DepthSort600)->Unit(benchmark::kMillisecond);

void BM_NpcWorldBuild(benchmark::State &state)
{
    const BigHall &h = bigHall();
    for (auto _ : state)
        benchmark::DoNotOptimize(NpcWorld::build(h.items, h.devices, h.area));
    state.counters["spots"] = static_cast<double>(NpcWorld::build(h.items, h.devices, h.area).spots.size());
}
BENCHMARK(BM_NpcWorldBuild)->Unit(benchmark::kMillisecond);

void BM_BuildPlanMiss(benchmark::State &state)
{
    const BigHall &h = bigHall();
    const NpcDirector director(NpcWorld::build(h.items, h.devices, h.area), {QStringLiteral("line")});
    std::int64_t cycle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(director.buildPlan(static_cast<int>(cycle % 8), cycle / 8));
        ++cycle;
    }
}
BENCHMARK(BM_BuildPlanMiss)->Unit(benchmark::kMicrosecond);

void BM_FramesAndFiguresEightGuests(benchmark::State &state)
{
    const BigHall &h = bigHall();
    const NpcDirector director(NpcWorld::build(h.items, h.devices, h.area), {});
    double t = 1000;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            if (const auto f = director.frameAt(i, t))
                benchmark::DoNotOptimize(f->prims());
        }
        t += 0.016;
        if (t > 1100)
            t = 1000;
    }
}
BENCHMARK(BM_FramesAndFiguresEightGuests)->Unit(benchmark::kMicrosecond);

void BM_CityBuild(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CityBuild::build(7, -2, 66, -2, 46));
}
BENCHMARK(BM_CityBuild)->Unit(benchmark::kMillisecond);

void BM_CityActors42(benchmark::State &state)
{
    const CityBuild city = CityBuild::build(7, -2, 66, -2, 46);
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(city.life.actorsAt(t));
        t += 0.016;
    }
    state.counters["movers"] = static_cast<double>(city.life.cars.size() + city.life.walkers.size());
}
BENCHMARK(BM_CityActors42)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
