// The TV board on a hall of 200 devices, 40 of them busy, guests and city on,
// the right column full (now-playing list, news deck, five notices): a frame
// of the whole board (the animation steps and the widgets painted) at
// 1920 x 1080 and 3840 x 2160, p50 and p95 over 600 frames of wall and UI
// thread CPU time; one marquee frame; and the board's load after a reload.
// Report with pricing_bench's BM_TariffPrice of the same session.
#include "bench/bench_main.h"
#include "bench/iso_big_hall.h"
#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "core/theme_controller.h"
#include "core/tv_notice.h"
#include "features/tv/marquee.h"
#include "features/tv/tv_map.h"
#include "features/tv/tv_marquee_bar.h"
#include "features/tv/tv_settings.h"
#include "features/tv/tv_wall.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/kit/palette_scope.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

namespace {

constexpr qint64 kNow = 1781600000000; // a fixed instant

// CPU time of the calling thread alone: work on other threads and time spent waiting show in
// wallMs() but not here. Only the difference of two calls means anything.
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

// Takes its own copy, so sorting leaves the caller's samples in frame order. The index is q times
// the count, cut to a whole number and capped at the last element: 600 samples at q 0.5 give index
// 300, the 301st smallest. There is no interpolation, and an empty vector gives 0.
double pct(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

// The hall in a store, the board over it in a shown window.
struct Board
{
    QTemporaryDir dir;
    std::unique_ptr<BraxStore> store;
    std::unique_ptr<FloorController> floor;
    ThemeController theme{nullptr};
    std::unique_ptr<PaletteScope> scope;
    std::unique_ptr<QWidget> window;
    TvWall *wall = nullptr;

    explicit Board(QSize size)
    {
        // Set before the store is opened and filled, so whatever reads Clock while the board is
        // built gets the same instant as the rows stamped kNow.
        Clock::setSource([] { return kNow; });
        store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-bench.db")));
        const bench::BigHall &h = bench::bigHall();
        BraxStore &s = *store;
        s.resizeHall(h.area.w(), h.area.h());
        s.transaction([&] {
            for (const FloorItem &it : h.items)
                s.db().exec("INSERT INTO floor_items(kind, gx, gy, w, d, rot, color, created_at) "
                            "VALUES(?,?,?,?,?,?,?,?)",
                            {name(it.kind), it.gx, it.gy, it.w, it.d, it.rot, it.color, kNow});
            for (const Device &d : h.devices)
                s.db().exec("INSERT INTO devices(name, kind, gx, gy, rot, model, archived, x, y, created_at) "
                            "VALUES(?,?,?,?,?,?,0,0.5,0.5,?)",
                            {QStringLiteral("دستگاه %1").arg(d.id), name(d.kind), d.gx, d.gy, d.rot,
                             d.model ? std::optional<QString>(name(*d.model)) : std::nullopt, kNow});
        });
        StoreTariffFields pads;
        pads.controllerRates = {{2, 90000}};
        s.saveTariff(QStringLiteral("ساعتی"), TariffMode::hourly, 60000, 15, pads);
        const Tariff t = s.tariffs().front();
        int busy = 0;
        // Every fifth id is taken until 40 are busy: ids 1 to 200 give 5, 10 and so on to 200,
        // which is exactly 40. The start times step back by 400 s each, from 6 min 40 s to 4 h 26
        // min 40 s before kNow.
        for (const Device &d : s.devices()) {
            if (busy >= 40 || d.id % 5 != 0)
                continue;
            StoreStartSessionFields f;
            f.now = QDateTime::fromMSecsSinceEpoch(kNow - (busy + 1) * 400000LL);
            f.controllers = 2;
            const qint64 session = s.startSession(std::nullopt, d.id, busy % 3 == 0 ? std::optional<qint64>(90)
                                                                                      : std::nullopt, t, f);
            if (d.kind == DeviceKind::console)
                s.setSessionGame(session, QStringLiteral("EA FC 25"));
            else
                s.setLiveApp(d.id, QStringLiteral("Valorant"), QDateTime::fromMSecsSinceEpoch(kNow));
            ++busy;
        }
        std::vector<TvNotice> notices(5);
        for (int i = 0; i < 5; ++i) {
            notices[size_t(i)].id = QStringLiteral("n%1").arg(i);
            notices[size_t(i)].title = QStringLiteral("پیام %1").arg(i + 1);
            notices[size_t(i)].text = QStringLiteral("متن پیام مدیریت برای مشتریها");
            notices[size_t(i)].color = i;
        }
        s.saveTvNotices(notices);
        TvSettings settings;
        // An unset variable reads as an empty string, which differs from "0", so city and guests
        // are on unless their variable is exactly 0.
        settings.city = qEnvironmentVariable("BRAX_TV_BENCH_CITY") != QLatin1String("0");
        settings.guests = qEnvironmentVariable("BRAX_TV_BENCH_GUESTS") != QLatin1String("0");
        TvSettings::save(settings, s);
        floor = std::make_unique<FloorController>(s);

        scope = std::make_unique<PaletteScope>(&theme);
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(size);
        scope->attach(window.get());
        TvInfo info;
        info.gamenetId = QStringLiteral("bench");
        info.name = QStringLiteral("گیمنت بنچمارک");
        wall = new TvWall(*floor, info, {}, TvWall::defaultRotateEvery, window.get());
        wall->resize(size);
        window->show();
        // The first show and its pending events are dealt with here, outside the timed loops. The
        // animation is then paused, because the benchmarks step the time themselves.
        QApplication::processEvents();
        wall->pauseAnimation();
    }

    // The order follows who uses whom: the window goes first and takes the wall, its child, with
    // it, because the wall was given the floor controller by reference. That is disposed before
    // the store it was built on is closed. The clock source is reset last, ready for the next
    // Board.
    ~Board()
    {
        window.reset();
        floor->dispose();
        floor.reset();
        store->close();
        Clock::setSource({});
    }
};

// The feed asks a stand-in that answers nothing usable: the built-in slides.
void serveFeed()
{
    static CloudStandin *standin = [] {
        auto *s = new CloudStandin();
        s->listen();
        qputenv("BRAX_API_BASE_URL", s->baseUrl().toUtf8());
        return s;
    }();
    Q_UNUSED(standin);
}

// 600 frames, or BRAX_TV_BENCH_FRAMES.
int frameCount()
{
    // An unset variable, or one that is no number, leaves ok false; zero or a negative number
    // fails n > 0. Each of these cases gives 600.
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("BRAX_TV_BENCH_FRAMES", &ok);
    return ok && n > 0 ? n : 600;
}

// Counts the paint events of every widget.
struct PaintCounter : QObject
{
    int paints = 0;
    // Installed on qApp, it sees events before their receivers do. It returns false, so they go on
    // and the painting is unaffected.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A frame as the window makes it (the animation steps, then what they marked
// dirty painted into the window's backing store), or with all, the whole
// board painted again. A tick that paints nothing (the frame budget not yet
// spent) is no frame and is left out.
void boardFrames(benchmark::State &state, QSize size, bool all = false)
{
    serveFeed();
    Board board(size);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> wall;
    std::vector<double> cpu;
    double t = 0;
    const int mapFrames = board.wall->map().frames();
    for (auto _ : state) {
        wall.clear();
        cpu.clear();
        for (int i = 0; i < frameCount(); ++i) {
            // Board time moves by a sixtieth of a second per tick whatever the tick really cost,
            // so 600 ticks are 10 s of animation on any machine.
            t += 1.0 / 60;
            const int paints = counter.paints;
            const double w0 = wallMs();
            const double c0 = threadCpuMs();
            board.wall->tickFrame(t);
            if (all) {
                QPainter p(&target);
                board.wall->render(&p);
            } else {
                // Delivers the window's queued repaint at once, inside the timed stretch. Without
                // it the painting would wait for an event loop that does not run here.
                QCoreApplication::sendPostedEvents(board.window.get(), QEvent::UpdateRequest);
            }
            if (counter.paints == paints)
                continue;
            wall.push_back(wallMs() - w0);
            cpu.push_back(threadCpuMs() - c0);
        }
    }
    qApp->removeEventFilter(&counter);
    // May be lower than frameCount(): if 600 ticks painted on 300, this is 300 and the percentiles
    // rest on those alone.
    state.counters["frames"] = double(wall.size());
    state.counters["wall_p50_ms"] = pct(wall, 0.5);
    state.counters["wall_p95_ms"] = pct(wall, 0.95);
    state.counters["cpu_p50_ms"] = pct(cpu, 0.5);
    state.counters["cpu_p95_ms"] = pct(cpu, 0.95);
    state.counters["map_frames"] = board.wall->map().frames() - mapFrames;
}

void BM_BoardFrame1080p(benchmark::State &state)
{
    boardFrames(state, QSize(1920, 1080));
}
// One iteration already runs frameCount() ticks, so the framework's own time is that of the whole
// run; the cost of a single frame is in the counters.
BENCHMARK(BM_BoardFrame1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BoardFrame4k(benchmark::State &state)
{
    boardFrames(state, QSize(3840, 2160));
}
BENCHMARK(BM_BoardFrame4k)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every widget of the board painted on every frame (the worst case).
void BM_BoardRepaintAll1080p(benchmark::State &state)
{
    boardFrames(state, QSize(1920, 1080), true);
}
BENCHMARK(BM_BoardRepaintAll1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where a whole-board frame goes at 1080p: the board's own paint (background
// and panels) and each child's paint, p50 over the frames, wall time.
void BM_BoardParts1080p(benchmark::State &state)
{
    serveFeed();
    Board board(QSize(1920, 1080));
    QImage target(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied);
    std::map<QString, std::vector<double>> parts;
    double t = 0;
    for (auto _ : state) {
        for (int i = 0; i < frameCount(); ++i) {
            t += 1.0 / 60;
            board.wall->tickFrame(t);
            QPainter p(&target);
            double w0 = wallMs();
            // DrawChildren is left out of the flags, so this measures the board's paint without
            // its children.
            board.wall->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            parts[QStringLiteral("own")].push_back(wallMs() - w0);
            // Direct children only: render() draws a child with its descendants by default, so
            // going deeper would count nested widgets twice.
            const auto children = board.wall->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (QWidget *child : children) {
                if (!child->isVisible())
                    continue;
                w0 = wallMs();
                child->render(&p, child->pos());
                // Children of one class share a list, so their p50 is per widget painted and not
                // per frame. A child hidden for some frames adds no samples for them.
                parts[QString::fromLatin1(child->metaObject()->className())].push_back(wallMs() - w0);
            }
        }
    }
    for (const auto &[name, times] : parts)
        state.counters[name.toStdString() + "_p50_ms"] = pct(times, 0.5);
}
BENCHMARK(BM_BoardParts1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

// The live map alone, as the board paints it at 1080p.
void BM_MapFrame1080p(benchmark::State &state)
{
    serveFeed();
    Board board(QSize(1920, 1080));
    TvMap &map = board.wall->map();
    QImage target(map.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> wall;
    double t = 0;
    for (auto _ : state) {
        for (int i = 0; i < frameCount(); ++i) {
            t += 1.0 / 60;
            const double w0 = wallMs();
            map.setTime(t);
            QPainter p(&target);
            map.render(&p);
            wall.push_back(wallMs() - w0);
        }
    }
    state.counters["wall_p50_ms"] = pct(wall, 0.5);
    state.counters["wall_p95_ms"] = pct(wall, 0.95);
    state.counters["static_records"] = map.paintCache().staticRecords;
    state.counters["raster_renders"] = map.paintCache().rasterRenders;
}
BENCHMARK(BM_MapFrame1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MarqueeFrame(benchmark::State &state)
{
    ThemeController theme(nullptr);
    PaletteScope scope(&theme);
    QWidget window;
    scope.attach(&window);
    Marquee marquee(&window);
    marquee.resize(1700, 52);
    window.show();
    marquee.setRunning(false);
    QStringList games;
    for (int i = 0; i < 8; ++i)
        games << QStringLiteral("Game %1").arg(i);
    marquee.setText(TvMarqueeBar::lineOf(QString(), games, true), appTextStyle(18, Qt::white, 1.3));
    QImage target(marquee.size(), QImage::Format_ARGB32_Premultiplied);
    double v = 0;
    for (auto _ : state) {
        v = v >= 1 ? 0 : v + 0.001;
        marquee.setValue(v);
        QPainter p(&target);
        marquee.paintFrame(p);
    }
    // The text is set once before the loop, so a count that grows with the iterations means that
    // frames lay it out again.
    state.counters["layouts"] = marquee.layouts();
}
BENCHMARK(BM_MarqueeFrame)->Unit(benchmark::kMicrosecond);

void BM_BoardLoad(benchmark::State &state)
{
    serveFeed();
    // Built outside the loop, so only load() is timed. The loads counter is not divided by the
    // iterations.
    Board board(QSize(1920, 1080));
    for (auto _ : state) {
        board.wall->load();
    }
    state.counters["loads"] = board.wall->loads();
}
BENCHMARK(BM_BoardLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when QApplication is constructed, so the offscreen setup has to come
    // before it. The benchmarks create widgets, which need the application object to exist.
    useHallTimeZone();
    useOffscreenScreens();
    QApplication app(argc, argv);
    setUpScreens();
    return runBenchmarks(argc, argv);
}
