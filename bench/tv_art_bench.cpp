// The TV board's drawn art: the moving background of a 4K board, a ring
// gauge with its blurred glow, the location map and a slide's art, each
// painted frame after frame as the board's slow clock (15 a second) runs.
// BM_TariffPrice is the machine's yardstick, measured in the same run.
#include "bench_main.h"
#include "core/pricing.h"
#include "features/tv/location_map_painter.h"
#include "features/tv/tv_art_painter.h"
#include "features/tv/tv_aurora_painter.h"
#include "features/tv/tv_ring_painter.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr double kFrame = 1.0 / 15;

void BM_TariffPrice(benchmark::State &state)
{
    Tariff tariff;
    tariff.mode = TariffMode::hourly;
    tariff.ratePerHour = 60000;
    tariff.roundMinutes = 15;
    tariff.minimumMinutes = 30;
    qint64 seconds = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tariff.price(seconds));
        seconds = seconds % 20000 + 7;
    }
}
BENCHMARK(BM_TariffPrice);

// One frame of the background at the size, painted as a widget repaints it:
// clipped to what changed since the last frame (the stars, or everything
// when the glows moved a step and the kept glow picture is made again).
// Counted: the frames that remade the picture and those that repainted all.
void BM_Aurora(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    double t = 1000;
    const int before = TvAuroraPainter::glowPictures();
    TvAuroraPainter last{t - 10, QColor(0x8B5CF6), QColor(0x04020A)};
    int whole = 0;
    for (auto _ : state) {
        const TvAuroraPainter now{t, QColor(0x8B5CF6), QColor(0x04020A)};
        const QRegion dirty = now.changedRegion(last, QSizeF(size));
        whole += dirty.rectCount() == 1 && dirty.boundingRect() == target.rect();
        QPainter p(&target);
        p.setClipRegion(dirty);
        now.paint(p, QSizeF(size));
        last = now;
        t += kFrame;
    }
    state.counters["whole"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
    state.counters["remade"] =
        benchmark::Counter(TvAuroraPainter::glowPictures() - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Aurora)->Args({3840, 2160})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// A whole repaint (a board shown, resized or uncovered), apart: with a new
// glow picture, and with the kept one.
void BM_AuroraParts(benchmark::State &state)
{
    const QSize size(3840, 2160);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    const bool remake = state.range(0) == 1;
    double t = 2000;
    for (auto _ : state) {
        QPainter p(&target);
        TvAuroraPainter{t, QColor(0x8B5CF6), QColor(0x04020A)}.paint(p, QSizeF(size));
        if (remake)
            t += TvAuroraPainter::kGlowStepSeconds;
    }
}
BENCHMARK(BM_AuroraParts)->Arg(0)->Arg(1)->ArgName("remake")->Unit(benchmark::kMillisecond);

// A 4K board's ring (56 s at s = 2.16) with a fixed fraction: the kept
// picture and the running spark.
void BM_Ring(benchmark::State &state)
{
    const int side = int(state.range(0));
    QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        TvRingPainter{0.62, QColor(0x22C55E), QColor(255, 255, 255, 20), t}.paint(p, QSizeF(side, side));
        t += kFrame;
    }
}
BENCHMARK(BM_Ring)->Arg(121)->Arg(60)->Unit(benchmark::kMicrosecond);

void BM_LocationMap(benchmark::State &state)
{
    QImage target(660, 410, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        QPainter p(&target);
        LocationMapPainter map{91237, t, QColor(0x8B5CF6)};
        map.keepCity = state.range(0) != 0;
        map.paint(p, QSizeF(target.size()));
        t += kFrame;
    }
}
// The city from its kept pixels (1) or painted straight (0).
BENCHMARK(BM_LocationMap)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SlideArt(benchmark::State &state)
{
    QImage target(900, 560, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    const int art = int(state.range(0));
    for (auto _ : state) {
        QPainter p(&target);
        TvArtPainter{art, t}.paint(p, QSizeF(target.size()));
        t += kFrame;
    }
}
BENCHMARK(BM_SlideArt)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreens();
    QApplication app(argc, argv);
    setUpScreens();
    return runBenchmarks(argc, argv);
}
