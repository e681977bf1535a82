// The hall pages on a big hall (200 devices, 150 open sessions, 5,000
// customers, 50,000 closed sessions): the floor page's table and map on the
// one-second tick, repainted, rebuilt after a change and while a tile is
// dragged; the chips' counting; the sessions page over all time; a keystroke
// in the tariff editor.
#include "base/clock.h"
#include "bench/bench_main.h"
#include "bench/big_hall.h"
#include "core/floor_controller.h"
#include "core/theme_controller.h"
#include "features/common/app_dialog.h"
#include "features/common/number_field.h"
#include "features/common/option_chip.h"
#include "features/hall/device_tile.h"
#include "features/hall/flat_map.h"
#include "features/hall/floor_page.h"
#include "features/hall/floor_page_state.h"
#include "features/hall/tariff_editor.h"
#include "features/sessions/sessions_page.h"
#include "ui/brand/art_backdrop.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

using namespace bench;

// A window of the given size under a palette scope: the art backdrop and a
// page in it with the shell's margins.
struct Screen
{
    explicit Screen(QSize size)
    {
        scope.attach(&window);
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(size);
        art = new ArtBackdrop(0.8, &window);
        art->setGeometry(window.rect());
        column = new QVBoxLayout(art);
        column->setContentsMargins(24, 24, 24, 24);
    }

    void show()
    {
        window.show();
        QCoreApplication::processEvents();
        window.repaint();
    }

    // Every element paints again.
    void fullRepaint()
    {
        for (QWidget *child : window.findChildren<QWidget *>())
            child->update();
        window.repaint();
    }

    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget window;
    ArtBackdrop *art;
    QVBoxLayout *column;
};

struct Floor
{
    Floor() : floor(hall()) {}
    FloorController floor;
};

qint64 g_now = kNow;

void holdClock()
{
    Clock::setSource([] { return g_now; });
}

FloorPage *floorPage(Screen &screen, FloorController &floor, FloorMode mode)
{
    hall().setMeta(FloorPage::viewKey, name(mode));
    auto *page = new FloorPage(floor, nullptr, TvInfo(), {});
    screen.column->addWidget(page);
    screen.show();
    return page;
}

// The tick without paint: the clock moves, rows or tiles follow it.
void tick(benchmark::State &state, FloorMode mode)
{
    holdClock();
    Floor f;
    Screen screen(QSize(1280, 800));
    floorPage(screen, f.floor, mode);
    for (auto _ : state) {
        g_now += 1000;
        f.floor.tick();
    }
    Clock::setSource({});
}

void BM_FloorTableTick(benchmark::State &state)
{
    tick(state, FloorMode::list);
}
BENCHMARK(BM_FloorTableTick)->Unit(benchmark::kMillisecond);

void BM_FloorMapTick(benchmark::State &state)
{
    tick(state, FloorMode::map);
}
BENCHMARK(BM_FloorMapTick)->Unit(benchmark::kMillisecond);

// The repaint after the tick: what the new second changed (whole: every
// element of the window paints again, as after a change of theme).
void repaint(benchmark::State &state, FloorMode mode, QSize size, bool whole)
{
    holdClock();
    Floor f;
    Screen screen(size);
    floorPage(screen, f.floor, mode);
    for (auto _ : state) {
        state.PauseTiming();
        g_now += 1000;
        f.floor.tick();
        state.ResumeTiming();
        if (whole)
            screen.fullRepaint();
        else
            screen.window.repaint();
    }
    Clock::setSource({});
}

void BM_FloorTableRepaint(benchmark::State &state)
{
    repaint(state, FloorMode::list, QSize(int(state.range(0)), int(state.range(1))), false);
}
BENCHMARK(BM_FloorTableRepaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_FloorTableWholeRepaint(benchmark::State &state)
{
    repaint(state, FloorMode::list, QSize(int(state.range(0)), int(state.range(1))), true);
}
BENCHMARK(BM_FloorTableWholeRepaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_FloorMapRepaint(benchmark::State &state)
{
    repaint(state, FloorMode::map, QSize(int(state.range(0)), int(state.range(1))), false);
}
BENCHMARK(BM_FloorMapRepaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_FloorMapWholeRepaint(benchmark::State &state)
{
    repaint(state, FloorMode::map, QSize(int(state.range(0)), int(state.range(1))), true);
}
BENCHMARK(BM_FloorMapWholeRepaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The page's rebuild on a controller notification (the reload itself is
// the controller's own benchmark).
void rebuild(benchmark::State &state, FloorMode mode)
{
    holdClock();
    Floor f;
    Screen screen(QSize(1280, 800));
    FloorPage *page = floorPage(screen, f.floor, mode);
    for (auto _ : state)
        page->rebuild();
    Clock::setSource({});
}

void BM_FloorTableRebuild(benchmark::State &state)
{
    rebuild(state, FloorMode::list);
}
BENCHMARK(BM_FloorTableRebuild)->Unit(benchmark::kMillisecond);

void BM_FloorMapRebuild(benchmark::State &state)
{
    rebuild(state, FloorMode::map);
}
BENCHMARK(BM_FloorMapRebuild)->Unit(benchmark::kMillisecond);

// One frame of a drag on the edited map: the pointer moves, the tile
// follows, the window repaints what changed.
void BM_FloorDragFrame(benchmark::State &state)
{
    holdClock();
    Floor f;
    Screen screen(QSize(1280, 800));
    FloorPage *page = floorPage(screen, f.floor, FloorMode::map);
    page->layoutChip()->tap();
    DeviceTile *tile = page->map()->tileOf(f.floor.devices()[100].id);
    QPointF global = tile->mapToGlobal(QPointF(tile->rect().center()));
    QMouseEvent press(QEvent::MouseButtonPress, tile->mapFromGlobal(global), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tile, &press);
    int step = 0;
    for (auto _ : state) {
        global += QPointF(step++ % 40 < 20 ? 3 : -3, 1);
        QMouseEvent move(QEvent::MouseMove, tile->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        screen.window.repaint();
    }
    Clock::setSource({});
}
BENCHMARK(BM_FloorDragFrame)->Unit(benchmark::kMillisecond);

void BM_ChipCounting(benchmark::State &state)
{
    holdClock();
    Floor f;
    for (auto _ : state)
        benchmark::DoNotOptimize(FloorPageState::count(f.floor));
    Clock::setSource({});
}
BENCHMARK(BM_ChipCounting)->Unit(benchmark::kMicrosecond);

// The sessions page over all time: what its load reads (the newest 500 and
// the totals of every closed session), the list alone, the totals alone,
// and the whole change of period with its rows. The store keeps the totals
// between loads: BM_SessionsAllLoad is every load after the first, and
// BM_SessionsAllLoadAfterClose one after a session closed since (as in a
// running hall); BM_SessionsAllLoadCold sums them afresh each time (another
// connection committed in between), as the first load does. The history's
// size comes from BRAX_BENCH_CLOSED (bench/big_hall.h).
void BM_SessionsAllLoad(benchmark::State &state)
{
    holdClock();
    BraxStore &store = hall();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.closedSessions(std::nullopt, SessionsPage::listLimit));
        benchmark::DoNotOptimize(store.closedSessionTotals(std::nullopt, std::nullopt, Clock::now()));
    }
    Clock::setSource({});
}
BENCHMARK(BM_SessionsAllLoad)->Unit(benchmark::kMillisecond);

void BM_SessionsAllLoadCold(benchmark::State &state)
{
    holdClock();
    BraxStore &store = hall();
    SqlDatabase other(store.path());
    for (auto _ : state) {
        state.PauseTiming();
        other.exec("INSERT INTO meta(k, v) VALUES('bench', '1') ON CONFLICT(k) DO UPDATE SET v = v + 1");
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.closedSessions(std::nullopt, SessionsPage::listLimit));
        benchmark::DoNotOptimize(store.closedSessionTotals(std::nullopt, std::nullopt, Clock::now()));
    }
    Clock::setSource({});
}
BENCHMARK(BM_SessionsAllLoadCold)->Unit(benchmark::kMillisecond);

void BM_SessionsAllLoadAfterClose(benchmark::State &state)
{
    holdClock();
    BraxStore &store = hall();
    const std::vector<Device> devices = store.devices();
    if (kOpen >= kDevices) {
        state.SkipWithError("no free device");
        return;
    }
    const Device free = devices[std::size_t(kOpen)];
    const Tariff tariff = store.tariffs().front();
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 id = store.startSession(std::nullopt, free.id, std::nullopt, tariff);
        store.closeSession(id, std::nullopt, 1000000000, QString(), {}); // a discount: nothing to pay
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.closedSessions(std::nullopt, SessionsPage::listLimit));
        benchmark::DoNotOptimize(store.closedSessionTotals(std::nullopt, std::nullopt, Clock::now()));
    }
    Clock::setSource({});
}
BENCHMARK(BM_SessionsAllLoadAfterClose)->Unit(benchmark::kMillisecond);

void BM_SessionsAllRows(benchmark::State &state)
{
    BraxStore &store = hall();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.closedSessions(std::nullopt, SessionsPage::listLimit));
}
BENCHMARK(BM_SessionsAllRows)->Unit(benchmark::kMillisecond);

void BM_SessionsAllTotals(benchmark::State &state)
{
    BraxStore &store = hall();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.closedSessionTotals(std::nullopt, std::nullopt, QDateTime::fromMSecsSinceEpoch(kNow)));
}
BENCHMARK(BM_SessionsAllTotals)->Unit(benchmark::kMillisecond);

void BM_SessionsAllBuild(benchmark::State &state)
{
    holdClock();
    Floor f;
    Screen screen(QSize(1280, 800));
    auto *page = new SessionsPage(f.floor);
    screen.column->addWidget(page);
    screen.show();
    int period = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page->setPeriod(period);
        state.ResumeTiming();
        page->setPeriod(3);
    }
    Clock::setSource({});
}
BENCHMARK(BM_SessionsAllBuild)->Unit(benchmark::kMillisecond);

// A digit typed into the tariff editor's hourly rate, and taken back: the
// field, the form and the preview follow (no paint).
void BM_TariffPreviewKeystroke(benchmark::State &state)
{
    holdClock();
    Floor f;
    Screen screen(QSize(1280, 800));
    screen.show();
    Tariff tariff = f.floor.tariffs()[1];
    AppDialog *editor = showTariffEditor(&screen.window, f.floor, tariff);
    KitLineEdit *input = editor->findChild<NumberField *>(QStringLiteral("rate"))->input();
    input->setFocus();
    input->end(false);
    int i = 0;
    for (auto _ : state) {
        if (i++ % 2 == 0) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
            QApplication::sendEvent(input, &key);
        } else {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(input, &key);
        }
    }
    editor->pop();
    Clock::setSource({});
}
BENCHMARK(BM_TariffPreviewKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreens();
    useHallTimeZone();
    QApplication app(argc, argv);
    setUpScreens();
    return runBenchmarks(argc, argv);
}
