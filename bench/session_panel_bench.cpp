// The session screens on the big hall: the running view's one-second tick
// with the game picker's queries, a keystroke in the customer picker with
// every customer listed, and the opening of a bill. Widgets run offscreen in
// a 1280 x 800 right-to-left window under a palette scope.
#include "bench/bench_main.h"
#include "big_hall.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/theme_controller.h"
#include "features/common/app_dialog.h"
#include "features/common/dialogs.h"
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rows.h"
#include "features/sessions/device_session_panel.h"
#include "features/sessions/game_picker.h"
#include "features/sessions/running_session_view.h"
#include "features/sessions/session_bill.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace bench;

struct Screen
{
    Screen()
    {
        controller.setTheme(ThemeId::braxDark);
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1280, 800);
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

// Paints at once what is due in the window (the event loop would after a
// few milliseconds).
void paintDue(QWidget *window)
{
    QEvent update(QEvent::UpdateRequest);
    QApplication::sendEvent(window, &update);
}

// Closes a dialog and lets the window repaint what it covered, so that the
// next opening is not charged with this closing.
void closeAndSettle(AppDialog *dialog)
{
    QWidget *window = dialog->parentWidget();
    dialog->pop();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    paintDue(window);
}

// The first console with an open session and its current game.
const Device *busyConsole(FloorController &floor)
{
    for (const Device &d : floor.devices()) {
        const SessionRow *s = floor.sessionOf(d.id);
        if (d.kind == DeviceKind::console && s && s->status == SessionStatus::active)
            return &d;
    }
    return nullptr;
}

// The running view's step on each tick of the floor clock: the live card, the
// current game, the games list and the picker's suggestions.
void BM_RunningViewTick(benchmark::State &state)
{
    qint64 now = kNow;
    Clock::setSource([&now] { return now; });
    BraxStore &store = hall();
    FloorController floor(store);
    Screen screen;
    const Device *device = busyConsole(floor);
    if (!device) {
        state.SkipWithError("no busy console");
        return;
    }
    auto *panel = new DeviceSessionPanel(floor, device->id, true, &screen.window);
    panel->setGeometry(80, 20, 1120, 760);
    panel->show();
    QApplication::processEvents();
    RunningSessionView *view = panel->runningView();
    if (!view || !view->gamePicker() || view->gamePicker()->suggestions().isEmpty()) {
        state.SkipWithError("no running view with games");
        return;
    }
    floor.dispose(); // the bench drives the ticks itself
    for (auto _ : state) {
        now += 1000;
        view->tick();
        benchmark::DoNotOptimize(view->figures());
    }
    Clock::setSource({});
}
BENCHMARK(BM_RunningViewTick)->Unit(benchmark::kMillisecond);

// Counts the paints of a widget and of the widgets inside it.
struct PaintCounter : QObject
{
    QWidget *within = nullptr;
    int paints = 0;
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(target);
            paints += widget && (widget == within || within->isAncestorOf(widget)) ? 1 : 0;
        }
        return false;
    }
};

// A keystroke in the search field: the store lists every customer again, the
// rows in view take them, and the window paints what changed.
void BM_CustomerPickerKeystrokeToPaint(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    FloorController floor(hall());
    Screen screen;
    AppDialog *dialog = showCustomerPicker(&screen.window, floor, {});
    QApplication::processEvents();
    auto *body = dialog->findChild<CustomerPickerBody *>();
    PaintCounter counter;
    counter.within = body->rows()->viewport();
    qApp->installEventFilter(&counter);
    // Every customer, then a part of them, typed in turn: each keystroke
    // changes the rows in view (rows that keep their customer are not painted).
    const QString texts[] = {QStringLiteral("مشتری"), QStringLiteral("مشتری شماره ۱")};
    int i = 0;
    for (auto _ : state) {
        body->search()->setText(texts[i++ % 2]);
        QApplication::processEvents();
    }
    body->search()->setText(texts[0]);
    QApplication::processEvents();
    if (body->rows()->customers().size() != std::size_t(kCustomers))
        state.SkipWithError("not every customer listed");
    // Rows that keep their customer across a keystroke are not painted again.
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
    qApp->removeEventFilter(&counter);
    dialog->pop();
    Clock::setSource({});
}
BENCHMARK(BM_CustomerPickerKeystrokeToPaint)->Unit(benchmark::kMillisecond);

// The game picker's queries alone: the month's game statistics and the
// catalogue.
void BM_Suggestions(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    FloorController floor(hall());
    for (auto _ : state)
        benchmark::DoNotOptimize(GamePicker::readSuggestions(floor));
    Clock::setSource({});
}
BENCHMARK(BM_Suggestions)->Unit(benchmark::kMillisecond);

// The bill of a console session with buffet lines, from the button to its
// first paint.
void BM_BillOpen(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    BraxStore &store = hall();
    FloorController floor(store);
    Screen screen;
    const Device *device = busyConsole(floor);
    if (!device) {
        state.SkipWithError("no busy console");
        return;
    }
    const Device d = *device;
    const SessionRow session = *floor.sessionOf(d.id);
    if (store.sessionItems(session.id).empty()) {
        for (int i = 0; i < 3; ++i)
            store.addSessionItem(session.id, floor.products()[std::size_t(i)].id);
    }
    auto *panel = new DeviceSessionPanel(floor, d.id, true, &screen.window);
    panel->setGeometry(80, 20, 1120, 760);
    panel->show();
    QApplication::processEvents();
    for (auto _ : state) {
        panel->openBill(d, session);
        AppDialog *dialog = nullptr;
        for (AppDialog *open : screen.window.findChildren<AppDialog *>(QString(), Qt::FindDirectChildrenOnly))
            if (!open->isClosing())
                dialog = open;
        QApplication::processEvents();
        paintDue(&screen.window);
        state.PauseTiming();
        closeAndSettle(dialog);
        state.ResumeTiming();
    }
    Clock::setSource({});
}
BENCHMARK(BM_BillOpen)->Unit(benchmark::kMillisecond);

// The same over an empty dialog: the dialog frame's own share (the window's
// dimmed picture, its blur and the first paint). Over a window that did not
// change since the last dialog, the picture and its blur are those of then.
void BM_EmptyDialogOpen(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    BraxStore &store = hall();
    FloorController floor(store);
    Screen screen;
    const Device d = *busyConsole(floor);
    auto *panel = new DeviceSessionPanel(floor, d.id, true, &screen.window);
    panel->setGeometry(80, 20, 1120, 760);
    panel->show();
    QApplication::processEvents();
    for (auto _ : state) {
        AppDialog *dialog = showAppDialog(&screen.window, QStringLiteral("x"), [](AppDialog *) { return new QWidget; }, {});
        QApplication::processEvents();
        paintDue(&screen.window);
        state.PauseTiming();
        closeAndSettle(dialog);
        state.ResumeTiming();
    }
    Clock::setSource({});
}
BENCHMARK(BM_EmptyDialogOpen)->Unit(benchmark::kMillisecond);

// The empty dialog over a window whose pixels changed since the last one: the
// window's picture is taken and blurred again.
void BM_EmptyDialogOpenOverAChangedWindow(benchmark::State &state)
{
    Clock::setSource([] { return kNow; });
    BraxStore &store = hall();
    FloorController floor(store);
    Screen screen;
    const Device d = *busyConsole(floor);
    auto *panel = new DeviceSessionPanel(floor, d.id, true, &screen.window);
    panel->setGeometry(80, 20, 1120, 760);
    panel->show();
    auto *mark = new QWidget(&screen.window);
    mark->setGeometry(4, 4, 12, 12);
    mark->setAutoFillBackground(true);
    mark->show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPalette palette = mark->palette();
        palette.setColor(QPalette::Window, QColor::fromHsv((++step * 37) % 360, 200, 200));
        mark->setPalette(palette);
        QApplication::processEvents();
        state.ResumeTiming();
        AppDialog *dialog = showAppDialog(&screen.window, QStringLiteral("x"), [](AppDialog *) { return new QWidget; }, {});
        QApplication::processEvents();
        paintDue(&screen.window);
        state.PauseTiming();
        closeAndSettle(dialog);
        state.ResumeTiming();
    }
    Clock::setSource({});
}
BENCHMARK(BM_EmptyDialogOpenOverAChangedWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreens();
    QApplication app(argc, argv);
    setUpScreens();
    return runBenchmarks(argc, argv);
}
