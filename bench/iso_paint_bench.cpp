// The isometric painter on the big hall: 40 devices busy with players, 8
// guests, labels on, at 1280 x 800 and 1920 x 1080, both styles. Steady
// animated frames, the frame that re-records after a signature change and
// the one that rasterises, and pan frames; wall time and the UI thread's CPU
// time per frame (p50 and p95, in ms).
#include "bench/iso_big_hall.h"
#include "core/iso/npc_director.h"
#include "core/iso/npc_world.h"
#include "features/iso/paint/iso_paint_cache.h"
#include "features/iso/paint/iso_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

namespace {

using bench::bigHall;

// Counts the calling thread only, so work that a paint hands to other threads shows in the wall
// time but not here. Only differences between two readings mean anything.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Frames
{
    std::vector<double> wall;
    std::vector<double> cpu;

    // Takes the samples by value, because sorting must leave the recorded order alone.
    static double pct(std::vector<double> v, double q)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        // With 20 samples, 0.95 gives index 19, so the p95 is then simply the slowest frame; with
        // 240 it is index 228. The min keeps q = 1 inside the vector.
        return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    }
    void report(benchmark::State &state) const
    {
        state.counters["wall_p50_ms"] = pct(wall, 0.5);
        state.counters["wall_p95_ms"] = pct(wall, 0.95);
        state.counters["cpu_p50_ms"] = pct(cpu, 0.5);
        state.counters["cpu_p95_ms"] = pct(cpu, 0.95);
    }
};

// What the benchmarks share and only read: the scene, the look of each device, the players and the
// guests' director. Whatever a benchmark varies, it changes in its own IsoPaintInput or its own
// copy of the looks.
struct Hall
{
    IsoScene scene;
    QHash<qint64, DeviceVisual> looks;
    QHash<qint64, std::vector<Person>> players;
    std::unique_ptr<NpcDirector> director;

    Hall()
    {
        const auto &h = bigHall();
        scene = IsoScene::build(h.area, h.devices, h.items, 0);
        director = std::make_unique<NpcDirector>(NpcWorld::build(h.items, h.devices, h.area),
                                                 QStringList{QStringLiteral("یک دست دیگر!")});
        int busy = 0;
        for (const Device &d : h.devices) {
            DeviceVisual v;
            v.name = QStringLiteral("دستگاه %1").arg(d.id);
            v.color = 0xFF22C55E;
            // 40 busy devices spread over the hall: consoles first, then PCs.
            const bool console = d.kind == DeviceKind::console;
            // Devices come in id order: the 24 consoles of the rooms, then every fifth PC from 25
            // to 100, which makes 40. The console with id 200 comes too late and stays free.
            if (busy < 40 && (console || d.id % 5 == 0)) {
                ++busy;
                v.busy = true;
                v.color = 0xFF7C5CFF;
                v.tag = QStringLiteral("۰۱:%1:۰۰").arg(busy);
                std::vector<Person> ps{Person::seeded(d.id, 0)};
                // A busy console has two players and a busy PC one, so 64 people are drawn in all.
                if (console)
                    ps.push_back(Person::seeded(d.id, 1));
                players.insert(d.id, ps);
            } else {
                v.tag = QStringLiteral("آزاد");
            }
            looks.insert(d.id, v);
        }
    }

    // The result points to the given cache and to this Hall's scene and director, so both must
    // outlive it. The players are put into the input itself, which lets a benchmark clear them.
    IsoPaintInput input(IsoPaintCache &cache, const QSize &size, bool pixel) const
    {
        IsoPaintInput in;
        in.accent = QColor(0x7C, 0x5C, 0xFF);
        in.background = QColor(0x0B, 0x0D, 0x14);
        in.ink = Qt::white;
        in.cache = &cache;
        in.scene = &scene;
        in.pixel = pixel;
        in.director = director.get();
        in.guestCount = 8;
        in.players = players;
        const auto copy = looks;
        // The lambda holds its own copy of the looks, so a later change to another copy does not
        // reach it; an unknown id gets the grey look.
        in.visual = [copy](qint64 id) { return copy.value(id, DeviceVisual::grey()); };
        // Fit the hall's floor into the view.
        const IsoViewBounds b = scene.bounds();
        // In the projection the floor's leftmost corner is x0, y1 and its rightmost x1, y0. The
        // top is taken at height 2 to leave room for what stands at the back.
        const QPointF tl = isoProject(b.x0, b.y1, 0), tr = isoProject(b.x1, b.y0, 0);
        const QPointF top = isoProject(b.x0, b.y0, 2), bottom = isoProject(b.x1, b.y1, 0);
        // The smaller ratio wins, so both directions fit with 5% to spare: a floor 2000 wide and
        // 1000 high in 1280 x 800 gives 0.608 and 0.76, and the zoom is 0.608.
        in.zoom = std::min(size.width() * 0.95 / (tr.x() - tl.x()), size.height() * 0.95 / (bottom.y() - top.y()));
        const QPointF centre((tl.x() + tr.x()) / 2, (top.y() + bottom.y()) / 2);
        // Moves the view by the distance from the projected middle of the grid to the middle of
        // the fitted box, scaled by the zoom.
        in.pan = (isoProject(scene.gridW / 2.0, scene.gridH / 2.0, 0) - centre) * in.zoom;
        return in;
    }
};

const Hall &hall()
{
    // Built on the first call; the benchmarks call it before their loops, so no measured frame
    // pays for it.
    static const Hall h;
    return h;
}

void paintInto(QImage &img, const IsoPaintInput &in, Frames *frames)
{
    const double w0 = wallMs(), c0 = threadCpuMs();
    QPainter p(&img);
    IsoPainter(in).paint(p, QSizeF(img.size()));
    // Ended before the clocks are read again, so whatever the painter still has to finish belongs
    // to the frame.
    p.end();
    // A null frames means a frame that is painted but not recorded, as in the warm-up.
    if (frames) {
        frames->wall.push_back(wallMs() - w0);
        frames->cpu.push_back(threadCpuMs() - c0);
    }
}

QSize sizeOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? QSize(1280, 800) : QSize(1920, 1080);
}

void BM_SteadyAnimatedFrame(benchmark::State &state)
{
    const QSize size = sizeOf(state);
    const bool pixel = state.range(1) != 0;
    // A new cache for each run, so nothing recorded by another benchmark or size helps this one.
    IsoPaintCache cache;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    IsoPaintInput in = hall().input(cache, size, pixel);
    double t = 100;
    // Ten unrecorded frames fill the cache first. The time runs on from them, so the first
    // measured frame is a sixtieth of a second after the last of these.
    for (int i = 0; i < 10; ++i, t += 1.0 / 60) {
        in.time = t;
        paintInto(img, in, nullptr);
    }
    Frames frames;
    for (auto _ : state) {
        in.time = t;
        // The scene's time moves by a sixtieth of a second however long the paint took, so every
        // run draws the same moments.
        t += 1.0 / 60;
        paintInto(img, in, &frames);
    }
    frames.report(state);
    // Counts from the making of the cache, warm-up included.
    state.counters["static_records"] = cache.staticRecords;
}
BENCHMARK(BM_SteadyAnimatedFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"1920", "pixel"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240);

// Where a steady 1280 x 800 smooth frame goes: 0 everything, 1 labels off,
// 2 also no guests, 3 also no players, 4 the static layer alone.
void BM_SteadyFrameParts(benchmark::State &state)
{
    const QSize size(1280, 800);
    IsoPaintCache cache;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    IsoPaintInput in = hall().input(cache, size, false);
    const int part = static_cast<int>(state.range(0));
    // The parts add up: at part 3 labels, guests and players are gone but the animation still
    // runs. The cost of one thing is the difference between two neighbouring parts.
    in.showLabels = part < 1;
    if (part >= 2) {
        in.director = nullptr;
        in.guestCount = 0;
    }
    if (part >= 3)
        in.players.clear();
    in.animate = part < 4;
    double t = 100;
    for (int i = 0; i < 10; ++i, t += 1.0 / 60) {
        in.time = t;
        paintInto(img, in, nullptr);
    }
    Frames frames;
    for (auto _ : state) {
        in.time = t;
        t += 1.0 / 60;
        paintInto(img, in, &frames);
    }
    frames.report(state);
}
BENCHMARK(BM_SteadyFrameParts)->DenseRange(0, 4)->ArgName("part")->Unit(benchmark::kMillisecond)->Iterations(120);

// A signature change (a device changes colour) on a settled view: the frame
// that re-records the static layer (only the device's parts) and draws the
// kept tiles again where they changed, and the fourth after it.
void BM_SignatureChange(benchmark::State &state)
{
    const QSize size = sizeOf(state);
    IsoPaintCache cache;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A copy of its own, since the shared Hall is const and other benchmarks read the same looks.
    auto looks = hall().looks;
    IsoPaintInput in = hall().input(cache, size, false);
    // The time stays at 100 in every frame here, so the colour is the only thing that changes.
    in.time = 100;
    // A settled view first: the frames measured follow a change, not the
    // first paint.
    for (int i = 0; i < 4; ++i)
        paintInto(img, in, nullptr);
    // The counts so far are taken off at the end, so the settling frames do not show in the
    // counters.
    const int records0 = cache.staticRecords, rasters0 = cache.rasterRenders;
    const int parts0 = cache.partRecords, repaints0 = cache.tileRepaints;
    Frames record, raster;
    quint32 colour = 0xFF22C55E;
    for (auto _ : state) {
        // Flips the red byte: 0xFF22C55E becomes 0xFFDDC55E and then turns back, so every round is
        // a real change.
        colour ^= 0x00FF0000;
        looks[7].color = colour;
        const auto copy = looks;
        // The lambda set before holds an older copy of the looks, so the new colour only arrives
        // with a new lambda.
        in.visual = [copy](qint64 id) { return copy.value(id, DeviceVisual::grey()); };
        paintInto(img, in, &record);
        // Two frames pass unrecorded between the change and the fourth frame. The benchmark's own
        // time covers all four paints; the cost of a single frame is in the counters.
        paintInto(img, in, nullptr);
        paintInto(img, in, nullptr);
        paintInto(img, in, &raster);
    }
    record.report(state);
    state.counters["raster_wall_p95_ms"] = Frames::pct(raster.wall, 0.95);
    state.counters["raster_cpu_p95_ms"] = Frames::pct(raster.cpu, 0.95);
    // Totals over all 20 changes, that is 80 paints, not values per change.
    state.counters["records"] = cache.staticRecords - records0;
    state.counters["rasters"] = cache.rasterRenders - rasters0;
    state.counters["parts"] = cache.partRecords - parts0;
    state.counters["tile_repaints"] = cache.tileRepaints - repaints0;
}
BENCHMARK(BM_SignatureChange)->DenseRange(0, 1)->ArgName("1920")->Unit(benchmark::kMillisecond)->Iterations(20);

// Pan frames: the view moves by whole pixels each frame.
void BM_PanFrame(benchmark::State &state)
{
    const QSize size = sizeOf(state);
    IsoPaintCache cache;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    IsoPaintInput in = hall().input(cache, size, false);
    double t = 100;
    for (int i = 0; i < 6; ++i, t += 1.0 / 60) {
        in.time = t;
        paintInto(img, in, nullptr);
    }
    Frames frames;
    int step = 0;
    for (auto _ : state) {
        in.time = t;
        t += 1.0 / 60;
        // x goes 3 pixels one way for 40 frames and back for the next 40, while y steps by 1, 0
        // and -1 in turn. After the 240 frames the view is where it began.
        in.pan += QPointF((step / 40) % 2 ? -3 : 3, 1 - (step % 3));
        ++step;
        paintInto(img, in, &frames);
    }
    frames.report(state);
    // Both counts include the six warm-up frames.
    state.counters["rasters"] = cache.rasterRenders;
    state.counters["tiles"] = cache.tileRenders;
}
BENCHMARK(BM_PanFrame)->DenseRange(0, 1)->ArgName("1920")->Unit(benchmark::kMillisecond)->Iterations(240);

} // namespace

int main(int argc, char **argv)
{
    // A platform named in the environment is kept, and offscreen is only the default. It has to be
    // set before the application object, which reads it when it is made.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
