// Frames of the live link's dashboard card over the art backdrop, at 1280 x 800
// and 1920 x 1080, with ten site bookings and the link live: a full repaint of
// the window, and the rebuild plus repaint that each notification of the link
// costs. Target: under 8 ms.
#include "bench/bench_main.h"
#include "core/theme_controller.h"
#include "features/shell/live_panel.h"
#include "tools/gallery/live_scene.h"
#include "ui/brand/art_backdrop.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

struct Window
{
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget root;
    LivePanel *panel = nullptr;

    Window(LiveScene &scene, QSize size)
    {
        root.setLayoutDirection(Qt::RightToLeft);
        scope.attach(&root);
        root.resize(size);
        auto *art = new ArtBackdrop(0.8, &root);
        art->setGeometry(root.rect());
        auto *column = new QVBoxLayout(art);
        // Where the dashboard puts it: right of the sidebar, under the top bar.
        column->setContentsMargins(36, 120, 290, 24);
        panel = new LivePanel(*scene.live, LiveScene::gamenetId, LiveScene::gamenetName);
        column->addWidget(panel);
        column->addStretch(1);
        root.show();
        QCoreApplication::processEvents();
        root.repaint();
    }

    void fullRepaint()
    {
        root.update();
        for (QWidget *child : root.findChildren<QWidget *>())
            child->update();
        root.repaint();
    }
};

LiveScene &scene()
{
    static LiveScene *s = [] {
        auto *made = new LiveScene;
        made->publish();
        made->poll(LiveScene::bookings(10));
        return made;
    }();
    return *s;
}

QSize sizeOf(const benchmark::State &state)
{
    return QSize(int(state.range(0)), int(state.range(1)));
}

void BM_LivePanelFullRepaint(benchmark::State &state)
{
    Window w(scene(), sizeOf(state));
    w.fullRepaint();
    for (auto _ : state)
        w.fullRepaint();
}
BENCHMARK(BM_LivePanelFullRepaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_LivePanelNotification(benchmark::State &state)
{
    Window w(scene(), sizeOf(state));
    for (auto _ : state) {
        w.panel->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w.root.repaint();
    }
}
BENCHMARK(BM_LivePanelNotification)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreens();
    QApplication app(argc, argv);
    setUpScreens();
    return runBenchmarks(argc, argv);
}
