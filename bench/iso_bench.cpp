// The isometric scene model on a big hall: 64 x 44 cells, 200 devices (150
// PCs, 20 VIP PCs, 25 consoles, 5 simulators) and 300 items (the hall's walls
// and front door, 6 rooms, wall decor and furniture).
#include "core/iso/city_build.h"
#include "core/iso/iso_scene.h"
#include "core/iso/npc_director.h"

#include "bench/iso_big_hall.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using bench::BigHall;
using bench::bigHall;

void BM_SceneBuildAutoWalls(benchmark::State &state)
{
    const BigHall &h = bigHall();
    for (auto _ : state)
        benchmark::DoNotOptimize(IsoScene::build(h.area, h.devices, h.items, 0));
    // Built once more outside the timed loop, only to count what was placed.
    state.counters["placed"] = static_cast<double>(IsoScene::build(h.area, h.devices, h.items, 0).placed.size());
}
BENCHMARK(BM_SceneBuildAutoWalls)->Unit(benchmark::kMillisecond);

void BM_SceneBuildWithCity(benchmark::State &state)
{
    const BigHall &h = bigHall();
    // Differs from the benchmark above in the fourth argument and in the options at the end; hall,
    // devices and items are the same.
    for (auto _ : state)
        benchmark::DoNotOptimize(IsoScene::build(h.area, h.devices, h.items, 1, {WallMode::autoHeight, true}));
}
BENCHMARK(BM_SceneBuildWithCity)->Unit(benchmark::kMillisecond);

void BM_DepthSort600(benchmark::State &state)
{
    // A fixed seed gives the same 600 boxes on every run, so timings can be compared.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 60);
    std::uniform_real_distribution<double> size(0.2, 3);
    std::vector<IsoBox> boxes;
    for (int i = 0; i < 600; ++i) {
        // x falls in 0 to 60 and y in 0 to 42, sides are 0.2 to 3 long, and the last value cycles
        // through 0, 0.5 and 1.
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
        // Eight indices take turns before the second argument grows: cycle 17 asks for (1, 2). No
        // pair comes twice in a run, so no plan can be answered from an earlier call.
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
            // An index may have no frame at this time; then only the lookup is timed and no figure
            // is built.
            if (const auto f = director.frameAt(i, t))
                benchmark::DoNotOptimize(f->prims());
        }
        // Time moves in steps of 16 ms and goes back to 1000 once past 1100, so a long run repeats
        // the same 100 s.
        t += 0.016;
        if (t > 1100)
            t = 1000;
    }
}
BENCHMARK(BM_FramesAndFiguresEightGuests)->Unit(benchmark::kMicrosecond);

void BM_CityBuild(benchmark::State &state)
{
    // The ranges -2 to 66 and -2 to 46 are the 64 x 44 hall with two cells more on each side.
    for (auto _ : state)
        benchmark::DoNotOptimize(CityBuild::build(7, -2, 66, -2, 46));
}
BENCHMARK(BM_CityBuild)->Unit(benchmark::kMillisecond);

void BM_CityActors42(benchmark::State &state)
{
    // Built once before the loop, so only actorsAt() is timed.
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

// Supplies main() without a Qt application object; the benchmarks here run without one.
BENCHMARK_MAIN();
