// The device dashboard on the big hall: a rebuild of the overview (the week's
// report, the last sessions and, on a console, the week's games) as every
// floor or agent notification runs it, and a paint of the whole dialog at
// 1280 x 800 and at 1920 x 1080. Widgets run offscreen, right to left, under
// a palette scope.
#include "bench/bench_main.h"
#include "big_hall.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/theme_controller.h"
#include "features/dashboard/dashboard_dialog.h"
#include "features/dashboard/device_dashboard.h"
#include "features/dashboard/device_dashboard_state.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

struct Screen
{
    explicit Screen(QSize size)
    {
        controller.setTheme(ThemeId::braxDark);
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(size);
        scope.attach(&window);
        window.show();
        QApplication::processEvents();
    }
    ~Screen()
    {
        for (QWidget *child : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    }

    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget window;
};

// The first device of the kind with an open session.
const Device *busy(FloorController &floor, DeviceKind kind)
{
    for (const Device &d : floor.devices())
        if (d.kind == kind && floor.sessionOf(d.id))
            return &d;
    return nullptr;
}

DashboardDialog *open(Screen &screen, FloorController &floor, const Device &device)
{
    showDeviceDashboard(&screen.window, floor, device, nullptr);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    return screen.window.findChild<DashboardDialog *>();
}

void settle()
{
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OverviewRebuild(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    FloorController floor(hall());
    floor.dispose(); // the bench drives the builds itself
    Screen screen(QSize(1280, 800));
    const Device *device = busy(floor, state.range(0) ? DeviceKind::console : DeviceKind::pc);
    DashboardDialog *dialog = device ? open(screen, floor, *device) : nullptr;
    if (!dialog) {
        state.SkipWithError("no busy device");
        return;
    }
    for (auto _ : state) {
        dialog->dashboard()->build();
        settle();
    }
    state.SetLabel(state.range(0) ? "console" : "pc");
    Clock::setSource({});
}
BENCHMARK(BM_OverviewRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DashboardPaint(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    FloorController floor(hall());
    floor.dispose();
    const QSize size(int(state.range(0)), int(state.range(1)));
    Screen screen(size);
    const Device *device = busy(floor, DeviceKind::pc);
    DashboardDialog *dialog = device ? open(screen, floor, *device) : nullptr;
    if (!dialog) {
        state.SkipWithError("no busy device");
        return;
    }
    settle();
    dialog->repaint();
    for (auto _ : state)
        dialog->repaint();
    Clock::setSource({});
}
BENCHMARK(BM_DashboardPaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useHallTimeZone();
    useOffscreenScreens();
    QApplication app(argc, argv);
    setUpScreens();
    return runBenchmarks(argc, argv);
}
