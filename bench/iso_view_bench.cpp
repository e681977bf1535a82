// The isometric floor view on the big hall (200 devices, 150 open sessions,
// 5,000 customers, 50,000 closed sessions) laid out on a 64 x 44 floor with
// about 300 items: a wall drawn and a door moved through runOp, from the store
// to the raster of the view; a steady frame and a pan frame for comparison;
// and the 600 ms theme blend stepped at 60 frames a second, each step
// repainting the view. At 1280 x 800 and 1920 x 1080.
#include "base/clock.h"
#include "bench/bench_main.h"
#include "bench/big_hall.h"
#include "core/floor_controller.h"
#include "core/theme_controller.h"
#include "features/iso/iso_canvas.h"
#include "features/iso/iso_floor_view.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace bench;

// The big hall's devices and furniture on a 64 x 44 floor: the hall's walls
// and door, six rooms of consoles along the back, bands of consoles and PCs,
// wall decor and small furniture between the bands.
void layOut(BraxStore &s)
{
    if (s.getMeta(QStringLiteral("bench.iso")))
        return;
    s.resizeHall(64, 44);
    SqlDatabase &db = s.db();
    s.transaction([&] {
        int items = 0;
        const auto item = [&](ItemKind kind, qint64 x, qint64 y, int w, int d, int rot = 0, int color = 0) {
            db.exec("INSERT INTO floor_items(kind, gx, gy, w, d, rot, color, label, created_at) "
                    "VALUES(?,?,?,?,?,?,?,?,?)",
                    {name(kind), x, y, w, d, rot, color,
                     kind == ItemKind::zone ? std::optional<QString>(QStringLiteral("VIP")) : std::nullopt, kNow});
            ++items;
        };
        item(ItemKind::wall, 0, 0, 64, 1);
        item(ItemKind::wall, 0, 1, 1, 42);
        item(ItemKind::wall, 63, 1, 1, 42);
        item(ItemKind::wall, 0, 43, 31, 1);
        item(ItemKind::door, 31, 43, 1, 1);
        item(ItemKind::wall, 32, 43, 32, 1);
        std::vector<std::pair<qint64, qint64>> consoleSpots;
        std::vector<std::pair<qint64, qint64>> pcSpots;
        for (int r = 0; r < 6; ++r) {
            const int x = 2 + 10 * r;
            item(ItemKind::zone, x, 2, 9, 7, 0, 3);
            item(ItemKind::wall, x, 2, 9, 1);
            item(ItemKind::wall, x, 3, 1, 5);
            item(ItemKind::wall, x + 8, 3, 1, 5);
            item(ItemKind::wall, x, 8, 4, 1);
            item(ItemKind::door, x + 4, 8, 1, 1);
            item(ItemKind::wall, x + 5, 8, 4, 1);
            for (int k = 0; k < 4; ++k)
                consoleSpots.emplace_back(x + 1 + 4 * (k % 2), 3 + 2 * (k / 2));
        }
        // Ten bands of three rows from y 11: three of consoles, seven of PCs.
        for (int band = 0; band < 10; ++band) {
            const qint64 y = 11 + 3 * band;
            if (band < 3) {
                for (qint64 x = 2; x + 3 <= 62; x += 4)
                    consoleSpots.emplace_back(x, y);
            } else {
                for (qint64 x = 2; x + 2 <= 62; x += 3)
                    pcSpots.emplace_back(x, y);
            }
        }
        std::size_t consoles = 0;
        std::size_t pcs = 0;
        for (const Device &d : s.devices()) {
            const bool console = d.kind == DeviceKind::console;
            const auto spot = console ? consoleSpots[consoles++] : pcSpots[pcs++];
            const DeviceModel model = console ? (consoles % 2 ? DeviceModel::ps5 : DeviceModel::xbox)
                                              : (pcs % 9 == 0 ? DeviceModel::pcVip : DeviceModel::pc);
            db.exec("UPDATE devices SET gx = ?, gy = ?, rot = 0, model = ? WHERE id = ?",
                    {spot.first, spot.second, name(model), d.id});
        }
        // Wall decor on the hall's walls.
        for (int k = 0; k < 40; ++k) {
            const ItemKind kind = k % 2 ? ItemKind::painting : ItemKind::ledStrip;
            const int rot = kind == ItemKind::painting ? (k % 16) & ~1 : 0;
            if (k < 20)
                item(kind, 1 + 3 * k, 0, 2, 1, rot, k % 9);
            else if (k < 30)
                item(kind, 0, 10 + (k - 20) * 3, 1, 2, rot, k % 9);
            else
                item(kind, 63, 10 + (k - 30) * 3, 1, 2, rot | 1, k % 9);
        }
        // Small furniture on the free row of each band.
        static const ItemKind small[] = {ItemKind::chair, ItemKind::plant, ItemKind::bin, ItemKind::neon};
        for (int k = 0; items < 300; ++k)
            item(small[k % 4], 2 + 2 * (k % 30), 13 + 3 * (k / 30), 1, 1, k % 4, k % 9);
    });
    s.setMeta(QStringLiteral("floor3d.seeded"), QStringLiteral("1"));
    s.setMeta(QStringLiteral("bench.iso"), QStringLiteral("1"));
}

struct Screen
{
    explicit Screen(QSize size) : image(size, QImage::Format_ARGB32_Premultiplied)
    {
        Clock::setSource([] { return kNow; });
        layOut(hall());
        floor = std::make_unique<FloorController>(hall());
        scope.attach(&window);
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(size);
        view = new IsoFloorView(*floor, nullptr, {}, {}, &window);
        view->setGeometry(window.rect());
        window.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        view->setEdit(true);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    ~Screen()
    {
        delete view;
        floor->dispose();
        Clock::setSource({});
    }

    // What a frame of the view repaints (the hall and what of the panels
    // lies in it) onto the image.
    void raster()
    {
        QPainter p(&image);
        view->canvas()->render(&p, QPoint(), view->canvas()->hallRegion());
    }

    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget window;
    std::unique_ptr<FloorController> floor;
    IsoFloorView *view = nullptr;
    QImage image;
};

QSize sizeOf(const benchmark::State &state)
{
    return state.range(0) == 1080 ? QSize(1920, 1080) : QSize(1280, 800);
}

// The two halves of a change's time: the store, the controller's reload and
// the scene (runOp), and the painter's frame after it (raster).
struct Split
{
    double runOp = 0;
    double raster = 0;
    QElapsedTimer timer;

    void start() { timer.start(); }
    void ranOp() { runOp += double(timer.nsecsElapsed()) / 1e6, timer.restart(); }
    void rastered() { raster += double(timer.nsecsElapsed()) / 1e6; }
    void report(benchmark::State &state) const
    {
        const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["runOp_ms"] = runOp / n;
        state.counters["raster_ms"] = raster / n;
    }
};

void BM_WallDrawnThroughRunOp(benchmark::State &state)
{
    Screen screen(sizeOf(state));
    screen.raster();
    Split split;
    for (auto _ : state) {
        split.start();
        const bool stored = screen.view->runOp([](BraxStore &s) {
            FloorItemOptions o;
            o.w = 6;
            o.d = 1;
            s.addFloorItem(40, 40, ItemKind::wall, o);
        });
        split.ranOp();
        screen.raster();
        split.rastered();
        state.PauseTiming();
        if (!stored)
            state.SkipWithError("the wall was refused");
        screen.view->undoNow();
        screen.raster();
        state.ResumeTiming();
    }
    split.report(state);
    state.counters["sceneBuilds"] = screen.view->sceneBuilds();
}
BENCHMARK(BM_WallDrawnThroughRunOp)->Arg(800)->Arg(1080)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DoorMovedThroughRunOp(benchmark::State &state)
{
    Screen screen(sizeOf(state));
    qint64 door = 0;
    for (const FloorItem &it : hall().floorItems()) {
        if (it.kind == ItemKind::door && it.gy == 43)
            door = it.id;
    }
    screen.raster();
    const IsoPaintCache &cache = screen.view->paintCache();
    const int records = cache.staticRecords;
    const int groups = cache.groupRenders, washes = cache.washRecords, items = cache.itemRecords;
    const int sorts = cache.orderSorts, repaints = cache.tileRepaints;
    Split split;
    int i = 0;
    for (auto _ : state) {
        FloorItemEdit edit;
        edit.gx = i++ % 2 == 0 ? 29 : 31;
        split.start();
        if (!screen.view->runOp([&](BraxStore &s) { s.updateFloorItem(door, edit); }))
            state.SkipWithError("the door was refused");
        split.ranOp();
        screen.raster();
        split.rastered();
    }
    split.report(state);
    // One record of the static layer per move; the pictures of the entries
    // a move leaves alike are kept.
    state.counters["staticRecords"] = cache.staticRecords - records;
    state.counters["groupRenders"] = cache.groupRenders - groups;
    state.counters["washRecords"] = cache.washRecords - washes;
    state.counters["itemRecords"] = cache.itemRecords - items;
    state.counters["orderSorts"] = cache.orderSorts - sorts;
    state.counters["tileRepaints"] = cache.tileRepaints - repaints;
}
BENCHMARK(BM_DoorMovedThroughRunOp)->Arg(800)->Arg(1080)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SteadyFrame(benchmark::State &state)
{
    Screen screen(sizeOf(state));
    double t = 1;
    const IsoPaintCache &cache = screen.view->paintCache();
    const int records = cache.staticRecords;
    const int rasters = cache.rasterRenders;
    const int builds = screen.view->sceneBuilds();
    for (auto _ : state) {
        screen.view->tick(t += 0.05);
        screen.raster();
    }
    // A steady frame builds no scene and records and rasterises nothing.
    state.counters["staticRecords"] = cache.staticRecords - records;
    state.counters["rasterRenders"] = cache.rasterRenders - rasters;
    state.counters["sceneBuilds"] = screen.view->sceneBuilds() - builds;
}
BENCHMARK(BM_SteadyFrame)->Arg(800)->Arg(1080)->Unit(benchmark::kMillisecond);

void BM_PanFrame(benchmark::State &state)
{
    Screen screen(sizeOf(state));
    const QPointF at(600, 400);
    screen.view->down(at, Qt::RightButton);
    int i = 0;
    for (auto _ : state) {
        screen.view->move(at + QPointF(i % 40, (i % 40) / 2));
        ++i;
        screen.raster();
    }
    screen.view->up(at);
}
BENCHMARK(BM_PanFrame)->Arg(800)->Arg(1080)->Unit(benchmark::kMillisecond);

// One whole blend: 36 steps of 1/60 s, each repainting the view.
void BM_ThemeBlend(benchmark::State &state)
{
    Screen screen(sizeOf(state));
    int i = 0;
    for (auto _ : state) {
        screen.controller.setTheme(i++ % 2 == 0 ? ThemeId::braxLight : ThemeId::braxDark);
        QVariantAnimation *blend = screen.scope.blendAnimation();
        for (int step = 1; step <= 36; ++step) {
            blend->setCurrentTime(step * PaletteScope::blendMs / 36);
            screen.raster();
        }
    }
}
BENCHMARK(BM_ThemeBlend)->Arg(800)->Arg(1080)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreens();
    useHallTimeZone();
    QApplication app(argc, argv);
    setUpScreens();
    return runBenchmarks(argc, argv);
}
