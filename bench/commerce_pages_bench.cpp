// The commerce pages at a big hall: the customers page with 5,000 customers
// (search keystroke, first build, scroll frame), the customer picker over them
// (a keystroke to its paint), the buffet with 300 products in 12 categories
// and a 20-line cart (rebuild after a notification, a tile tap) and the
// register page over 50,000 closed sessions, 150,000 payments and 20,000
// sales (a build: figures and history).
//
// Environment:
//   BRAX_BENCH_CUSTOMERS  customers of the hall (default 5000)
//   BRAX_BENCH_PRODUCTS   buffet products, in 12 categories (default 300)
//   BRAX_BENCH_CLOSED     closed sessions of the register, a minute apart,
//                         each with two payments (default 50000)
#include "base/clock.h"
#include "bench/bench_main.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "core/theme_controller.h"
#include "features/commerce/buffet_page.h"
#include "features/commerce/product_grid.h"
#include "features/commerce/register_page.h"
#include "features/common/app_dialog.h"
#include "features/customers/customer_list_view.h"
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rows.h"
#include "features/customers/customers_page.h"
#include "ui/brand/art_backdrop.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

constexpr qint64 kNow = 1773124200000; // 2026-03-10 10:00 Tehran

// A size from the environment, or the default when unset or not a number
// above 0.
int benchSize(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

const int kCustomers = benchSize("BRAX_BENCH_CUSTOMERS", 5000);
const int kProducts = benchSize("BRAX_BENCH_PRODUCTS", 300);

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

const QString kNames[] = {QStringLiteral("علی"),  QStringLiteral("رضا"),  QStringLiteral("مریم"),
                          QStringLiteral("زهرا"), QStringLiteral("حسین"), QStringLiteral("سارا")};

// A gamenet file with customers, products, closed sessions, payments and sales.
struct Hall
{
    QTemporaryDir dir;
    std::unique_ptr<BraxStore> store;
    std::unique_ptr<FloorController> floor;

    Hall()
    {
        Clock::setSource([] { return kNow; });
        store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-bench.db")));
        SqlDatabase &db = store->db();
        store->transaction([&] {
            for (int i = 0; i < kCustomers; ++i)
                db.exec("INSERT INTO customers(name, phone, national_id, note, balance, created_at) VALUES(?,?,?,?,?,1)",
                        {kNames[i % 6] + QStringLiteral(" %1").arg(i), QStringLiteral("0912%1").arg(i, 7, 10, QChar(u'0')),
                         QStringLiteral("%1").arg(1000000000 + i), i % 7 == 0 ? QStringLiteral("مشتری ثابت شبها") : QString(),
                         i % 5 == 0 ? -1000 * i : (i % 3 == 0 ? 500 * i : 0)});
            for (int i = 0; i < kProducts; ++i)
                db.exec("INSERT INTO products(name, category, price, track_stock, stock, min_stock) VALUES(?,?,?,?,?,5)",
                        {QStringLiteral("کالا %1").arg(i), QStringLiteral("دسته %1").arg(i % 12), 1000 * (i + 1), i % 2,
                         i % 10});
            db.exec("INSERT INTO devices(name, kind, created_at) VALUES('PC 1', 'pc', 1)");
            const QString tariff = QStringLiteral("{\"id\":1,\"name\":\"t\",\"mode\":\"hourly\",\"rate\":60000}");
            const int closed = benchSize("BRAX_BENCH_CLOSED", 50000);
            for (int i = 0; i < closed; ++i) {
                const qint64 end = kNow - qint64(i) * 60000;
                db.exec("INSERT INTO sessions(device_id, tariff_json, started_at, ended_at, status, amount)"
                        " VALUES(1, ?, ?, ?, 'closed', 30000)",
                        {tariff, end - 3600000, end});
                const qint64 session = db.lastInsertId();
                db.exec("INSERT INTO payments(purpose, session_id, method, amount, created_at)"
                        " VALUES('session', ?, 'cash', 20000, ?)",
                        {session, end});
                db.exec("INSERT INTO payments(purpose, session_id, method, amount, created_at)"
                        " VALUES('session', ?, 'card', 10000, ?)",
                        {session, end});
            }
            for (int i = 0; i < 20000; ++i) {
                const qint64 at = kNow - qint64(i) * 90000;
                db.exec("INSERT INTO sales(total, discount, created_at) VALUES(5000, 0, ?)", {at});
                db.exec("INSERT INTO payments(purpose, sale_id, method, amount, created_at) VALUES('sale', ?, 'cash', 5000, ?)",
                        {db.lastInsertId(), at});
            }
            for (int i = 0; i < 30000; ++i)
                db.exec("INSERT INTO payments(purpose, method, amount, created_at) VALUES('topup', 'cash', 1000, ?)",
                        {kNow - qint64(i) * 70000});
            // Closings once a day: the open period is the last day.
            for (int day = 60; day >= 1; --day)
                db.exec("INSERT INTO register_closings(from_at, closed_at, cash_expected, card_total, cash_counted, diff,"
                        " revenue) VALUES(?, ?, 1000000, 500000, 1000000, 0, 1500000)",
                        {kNow - qint64(day + 1) * 86400000, kNow - qint64(day) * 86400000});
        });
        floor = std::make_unique<FloorController>(*store);
    }

    ~Hall()
    {
        floor->dispose();
        floor.reset();
        store->close();
    }
};

Hall &hall()
{
    static Hall h;
    return h;
}

// A shown window under a palette scope, the pages on the art backdrop as in
// the shell.
struct Screen
{
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    ArtBackdrop window{0.8};

    explicit Screen(QSize size)
    {
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(size);
        scope.attach(&window);
        window.show();
        QApplication::processEvents();
    }
};

void BM_CustomersFirstBuild(benchmark::State &state)
{
    Screen screen({1280, 800});
    for (auto _ : state) {
        auto *page = new CustomersPage(*hall().floor, &screen.window);
        page->setGeometry(0, 0, 1280, 800);
        page->show();
        benchmark::DoNotOptimize(page->list()->customers().size());
        state.PauseTiming();
        delete page;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CustomersFirstBuild)->Unit(benchmark::kMillisecond);

void BM_CustomersSearchKeystroke(benchmark::State &state)
{
    Screen screen({1280, 800});
    auto *page = new CustomersPage(*hall().floor, &screen.window);
    page->setGeometry(0, 0, 1280, 800);
    page->show();
    QApplication::processEvents();
    const QString queries[] = {QStringLiteral("ع"), QStringLiteral("عل"), QStringLiteral("عل"), QString()};
    int i = 0;
    for (auto _ : state) {
        page->searchController()->setText(queries[i++ % 4]);
        page->list()->viewport()->repaint();
    }
}
BENCHMARK(BM_CustomersSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_CustomersScrollFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    Screen screen(size);
    auto *page = new CustomersPage(*hall().floor, &screen.window);
    page->setGeometry(QRect(QPoint(), size));
    page->show();
    QApplication::processEvents();
    QScrollBar *bar = page->list()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 37) % bar->maximum());
        // What scrolling repaints: the list's area, with what shows through it.
        page->list()->viewport()->repaint();
    }
}
BENCHMARK(BM_CustomersScrollFrame)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The buffet page over the whole screen, with a cart of that many lines.
BuffetPage *openBuffet(Screen &screen, int lines)
{
    auto *page = new BuffetPage(*hall().floor, &screen.window);
    page->setGeometry(QRect(QPoint(), screen.window.size()));
    page->show();
    QApplication::processEvents();
    for (int i = 0; i < lines; ++i)
        page->addToCart(hall().floor->products()[std::size_t(i * 3 + 1) % hall().floor->products().size()]);
    QApplication::processEvents();
    return page;
}

// The buffet with a 20-line cart, at a notification of the controller.
void BM_BuffetRebuild(benchmark::State &state)
{
    Screen screen({1280, 800});
    BuffetPage *page = openBuffet(screen, 20);
    for (auto _ : state) {
        emit hall().floor->changed();
        screen.window.repaint();
    }
}
BENCHMARK(BM_BuffetRebuild)->Unit(benchmark::kMillisecond);

// The same without painting: what the notification itself costs.
void BM_BuffetRebuildNoPaint(benchmark::State &state)
{
    Screen screen({1280, 800});
    BuffetPage *page = openBuffet(screen, 20);
    for (auto _ : state) {
        emit hall().floor->changed();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BuffetRebuildNoPaint)->Unit(benchmark::kMillisecond);

// A notification as the page gets it: the rebuild and the paint of what it
// changed, wall time and the UI thread's CPU time. Arg 0: nothing changed;
// arg 1: one product on screen changed its stock (a sale elsewhere).
void BM_BuffetNotification(benchmark::State &state)
{
    Screen screen({1280, 800});
    BuffetPage *page = openBuffet(screen, 20);
    const std::vector<Product> &products = hall().floor->products();
    const Product first = *std::find_if(products.begin(), products.end(), [](const Product &p) { return p.trackStock; });
    qint64 stock = first.stock;
    double cpu = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            // Between 0 and 4, below the minimum: the low-stock count stays.
            stock = stock == 4 ? 0 : stock + 1;
            hall().store->db().exec("UPDATE products SET stock = ? WHERE id = ?", {stock, first.id});
            state.ResumeTiming();
        }
        QElapsedTimer t;
        const double cpu0 = threadCpuMs();
        t.start();
        if (state.range(0) == 1)
            hall().floor->reload();
        else
            emit hall().floor->changed();
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        cpu += threadCpuMs() - cpu0;
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    benchmark::DoNotOptimize(page->buildCount());
}
BENCHMARK(BM_BuffetNotification)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A repaint of the buffet window alone.
void BM_BuffetRepaint(benchmark::State &state)
{
    Screen screen({1280, 800});
    BuffetPage *page = openBuffet(screen, 20);
    for (auto _ : state)
        screen.window.repaint();
}
BENCHMARK(BM_BuffetRepaint)->Unit(benchmark::kMillisecond);

void BM_BuffetTileTap(benchmark::State &state)
{
    Screen screen({1280, 800});
    BuffetPage *page = openBuffet(screen, 0);
    const Product tea = hall().floor->products()[1]; // untracked: taps without limit
    for (auto _ : state) {
        page->addToCart(tea);
        screen.window.repaint();
    }
}
BENCHMARK(BM_BuffetTileTap)->Unit(benchmark::kMillisecond);

// Counts the paints a widget receives.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A keystroke in the customer picker's search, typed in turn between two
// texts, to the paint it leads to; wall time and the UI thread's CPU time.
// Arg 0: "علی" and "رضا", each a sixth of the customers, so the rows in view
// change; arg 1: "0912" and "091", both every customer.
void BM_PickerKeystroke(benchmark::State &state)
{
    Screen screen({1280, 800});
    AppDialog *dialog = showCustomerPicker(&screen.window, *hall().floor, {});
    QApplication::processEvents();
    auto *body = dialog->findChild<CustomerPickerBody *>();
    PaintCounter counter;
    dialog->installEventFilter(&counter);
    for (QWidget *w : dialog->findChildren<QWidget *>())
        w->installEventFilter(&counter);
    const QString texts[2][2] = {{QStringLiteral("علی"), QStringLiteral("رضا")},
                                 {QStringLiteral("0912"), QStringLiteral("091")}};
    const auto &pair = texts[state.range(0)];
    int i = 0;
    double cpu = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        const double cpu0 = threadCpuMs();
        t.start();
        body->search()->setText(pair[i++ % 2]);
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        cpu += threadCpuMs() - cpu0;
    }
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["listed"] = double(body->rows()->customers().size());
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
    dialog->pop();
    QApplication::processEvents();
}
BENCHMARK(BM_PickerKeystroke)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RegisterBuild(benchmark::State &state)
{
    Screen screen({1280, 800});
    auto *page = new RegisterPage(*hall().floor, &screen.window);
    page->setGeometry(0, 0, 1280, 800);
    page->show();
    QApplication::processEvents();
    for (auto _ : state)
        page->rebuild();
}
BENCHMARK(BM_RegisterBuild)->Unit(benchmark::kMillisecond);

void BM_RegisterSummary(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(hall().store->registerSummary().cash);
}
BENCHMARK(BM_RegisterSummary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreens();
    QApplication app(argc, argv);
    setUpScreens();
    hall(); // written before anything is timed
    return runBenchmarks(argc, argv);
}
