// The device dashboard over the big hall (200 devices, 50,000 closed
// sessions): the report of 3,000 sessions over 30 days (target < 2 ms), a
// device's report with its store query (< 5 ms, on an index), the rebuild of
// the history tab of 30 days and of the health tab with its four charts over
// 60 samples (< 8 ms each), and the paint of those tabs at 1280x800 and
// 1920x1080 (< 8 ms), and the health tab's parts.
#include "bench/bench_main.h"
#include "base/clock.h"
#include "bench/big_hall.h"
#include "core/agent_manager.h"
#include "core/api_client.h"
#include "core/device_report.h"
#include "core/floor_controller.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/theme_controller.h"
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/health_tab.h"
#include "features/dashboard/history_tab.h"
#include "features/dashboard/line_chart_mini.h"
#include "tavrin_lan/lan_bytes.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <ctime>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kSamples = 60;

Json sample(int i)
{
    return {{"cpu", 20 + i % 60},
            {"ram", 40 + i % 30},
            {"ramMb", 16384},
            {"diskFree", 180.5},
            {"diskTotal", 476.9},
            {"up", 3600 + i * 30},
            {"app", "cs2.exe"},
            {"rx", 120000 + i * 1000},
            {"tx", 30000},
            {"braxMs", 1 + i % 3},
            {"gw", {{"sent", 4}, {"lost", i % 7 == 0 ? 1 : 0}, {"ms", 1}}},
            {"net", {{"sent", 4}, {"lost", 0}, {"ms", 38 + i % 5}}}};
}

// 3,000 sessions over 30 days, up to now: a hundred a day, each an hour or
// so, a few paused, one open.
std::vector<SessionRow> monthOfSessions(const QDateTime &now)
{
    std::vector<SessionRow> rows;
    const QDateTime start = startOfLocalDay(now).addDays(-29);
    for (int i = 0; i < 3000; ++i) {
        SessionRow s;
        s.startedAt = start.addSecs(qint64(i) * 29 * 86400 / 3000 + (i % 7) * 60);
        s.endedAt = s.startedAt.addSecs(2400 + (i % 5) * 900);
        s.status = SessionStatus::closed;
        s.amount = 40000 + (i % 9) * 5000;
        s.pausedTotalSec = i % 11 == 0 ? 300 : 0;
        rows.push_back(s);
    }
    return rows;
}

struct Scene
{
    Scene()
    {
        // The hall's clock at the end of its year of history.
        Clock::setSource([] { return bench::kNow; });
        store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
        bench::fillHall(*store);
        const std::vector<Device> devices = store->devices();
        // The second device is a PC with an open session; its agent reports.
        device = devices[1].id;
        agentId = QStringLiteral("ag_000000000001");
        store->db().exec("INSERT INTO agents(id, name, machine_id, secret, device_id, created_at) VALUES(?,?,?,?,?,?)",
                         {agentId, QStringLiteral("PC-2"), QStringLiteral("m-2"), randomHex(32), device, qint64(0)});
        floor = std::make_unique<FloorController>(*store);
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        api = std::make_unique<ApiClient>(QStringLiteral("http://127.0.0.1:9"), nullptr);
        session = std::make_unique<Session>(*prefs, *api, tokens);
        bridge = std::make_unique<ApiWalletBridge>(*api, *session, QStringLiteral("bench"));
        wallet = std::make_unique<WalletCoordinator>(*bridge, *store);
        AgentManagerOptions options;
        options.server.address = QHostAddress::LocalHost;
        options.server.httpPort = 0;
        options.server.udpPort = 0;
        options.ticketPublicKey = QByteArray(32, '\0');
        options.tickMs = 3600 * 1000;
        manager = std::make_unique<AgentManager>(*floor, QStringLiteral("bench"), std::nullopt,
                                                 QStringLiteral("گیمنت"), *wallet, options);
        manager->start();
        manager->onPresence(agentId, true, {{"version", "1.8.2"}});
        for (int s = 0; s < kSamples; ++s)
            manager->onTelemetry(agentId, sample(s));
        QCoreApplication::processEvents();

        for (QWidget *w : {&historyWindow, &healthWindow}) {
            w->setLayoutDirection(Qt::RightToLeft);
            scope.attach(w);
            w->resize(1280, 800);
            auto *column = new QVBoxLayout(w);
            column->setContentsMargins(18, 18, 18, 18);
        }
        history = new HistoryTab(*floor, device);
        history->setPeriod(30);
        historyWindow.layout()->addWidget(history);
        health = new HealthTab(*floor, device, manager.get());
        healthWindow.layout()->addWidget(health);
        historyWindow.show();
        healthWindow.show();
        QCoreApplication::processEvents();
    }

    ~Scene()
    {
        delete history;
        delete health;
        manager.reset();
        Clock::setSource({});
    }

    QTemporaryDir dir;
    std::unique_ptr<BraxStore> store;
    std::unique_ptr<FloorController> floor;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ApiClient> api;
    MemoryTokenStore tokens;
    std::unique_ptr<Session> session;
    std::unique_ptr<ApiWalletBridge> bridge;
    std::unique_ptr<WalletCoordinator> wallet;
    std::unique_ptr<AgentManager> manager;
    qint64 device = 0;
    QString agentId;
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget historyWindow;
    QWidget healthWindow;
    HistoryTab *history = nullptr;
    HealthTab *health = nullptr;
};

std::unique_ptr<Scene> theScene;

Scene &scene()
{
    if (!theScene)
        theScene = std::make_unique<Scene>();
    return *theScene;
}

void BM_ComputeDeviceReport(benchmark::State &state)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(bench::kNow);
    const std::vector<SessionRow> rows = monthOfSessions(now);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeDeviceReport(rows, 30, now));
}
BENCHMARK(BM_ComputeDeviceReport)->Unit(benchmark::kMicrosecond);

// A device's report: its closed sessions of the window from the store, its
// open session, and the figures.
void BM_ReportFor(benchmark::State &state)
{
    Scene &s = scene();
    const int days = int(state.range(0));
    qint64 sessions = 0;
    for (auto _ : state)
        sessions = reportFor(*s.floor, s.device, days).sessions;
    state.counters["sessions"] = double(sessions);
}
BENCHMARK(BM_ReportFor)->Arg(7)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_HistoryTabRebuild(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        s.history->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
BENCHMARK(BM_HistoryTabRebuild)->Unit(benchmark::kMillisecond);

// The health tab after a new sample: card, strip and four charts.
void BM_HealthTabRebuild(benchmark::State &state)
{
    Scene &s = scene();
    int i = kSamples;
    for (auto _ : state) {
        state.PauseTiming();
        s.manager->onTelemetry(s.agentId, sample(i++));
        state.ResumeTiming();
        s.health->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
BENCHMARK(BM_HealthTabRebuild)->Unit(benchmark::kMillisecond);

// A whole paint of a tab's window at the size given.
void paintBench(benchmark::State &state, QWidget &window)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    window.resize(size);
    QCoreApplication::processEvents();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter p(&image);
        window.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}

void BM_HistoryTabPaint(benchmark::State &state)
{
    paintBench(state, scene().historyWindow);
}
BENCHMARK(BM_HistoryTabPaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_HealthTabPaint(benchmark::State &state)
{
    paintBench(state, scene().healthWindow);
}
BENCHMARK(BM_HealthTabPaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The health tab's parts at 1280x800: the agent card, the live card (the
// telemetry strip), the four charts, one chart.
void BM_HealthPartPaint(benchmark::State &state)
{
    Scene &s = scene();
    s.healthWindow.resize(1280, 800);
    QCoreApplication::processEvents();
    QWidget *const parts[] = {s.health->agentCard(), s.health->liveCard(), s.health->charts(),
                              s.health->chartViews().first()};
    QWidget *part = parts[state.range(0)];
    QImage image(part->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter p(&image);
        part->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_HealthPartPaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useHallTimeZone();
    useOffscreenScreens();
    QApplication app(argc, argv);
    setUpScreens();
    const int code = runBenchmarks(argc, argv);
    theScene.reset();
    return code;
}
