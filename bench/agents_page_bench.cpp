// The agents page over the big hall (200 devices, 50,000 closed sessions)
// with 500 paired agents online, 60 health samples each and a fifth of them
// with alerts: the one-second refresh with nothing new and with a tenth of
// the agents reporting a new sample (rows kept by agent id; target < 8 ms),
// a search keystroke in the Steam card over 3,000 games (< 2 ms), and 17
// manager notifications a second (at most one refresh a frame, < 10 % of the
// UI thread). Also the page's first build, for reference.
#include "bench/bench_main.h"
#include "bench/big_hall.h"
#include "core/agent_manager.h"
#include "core/api_client.h"
#include "core/floor_controller.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/theme_controller.h"
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"
#include "features/agents/agents_field.h"
#include "features/agents/agents_page.h"
#include "features/agents/game_list_view.h"
#include "features/agents/steam_card.h"
#include "tavrin_lan/lan_bytes.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kAgents = 500;
constexpr int kSamples = 60;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Json sample(int agent, int i, bool alert)
{
    return {{"cpu", 20 + (agent + i) % 60},
            {"ram", alert ? 95 : 40 + (agent + i) % 30},
            {"ramMb", 16384},
            {"diskFree", 120.5 + agent % 50},
            {"diskTotal", 476.0},
            {"up", 3600 + i * 30},
            {"app", "cs2.exe"},
            {"rx", 1200000 + i * 1000},
            {"tx", 300000},
            {"braxMs", 2 + i % 5},
            {"gw", {{"sent", 10}, {"lost", 0}, {"ms", 1}}},
            {"net", {{"sent", 10}, {"lost", 0}, {"ms", 40}}}};
}

// The hall, 500 agents online with their samples, and the page in a window.
struct Scene
{
    Scene()
    {
        store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
        bench::fillHall(*store);
        const std::vector<Device> devices = store->devices();
        store->transaction([&] {
            for (int i = 0; i < kAgents; ++i) {
                const QString id = QStringLiteral("ag_%1").arg(i, 12, 16, QLatin1Char('0'));
                store->db().exec("INSERT INTO agents(id, name, machine_id, secret, device_id, created_at) "
                                 "VALUES(?,?,?,?,?,?)",
                                 {id, QStringLiteral("PC-%1").arg(i + 1), QStringLiteral("m-%1").arg(i), randomHex(32),
                                  i < int(devices.size()) ? std::optional<qint64>(devices[std::size_t(i)].id)
                                                          : std::nullopt,
                                  qint64(i)});
                ids << id;
            }
        });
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
        for (int i = 0; i < kAgents; ++i)
            manager->onPresence(ids[i], true, {{"version", "1.8.2"}});
        for (int s = 0; s < kSamples; ++s)
            for (int i = 0; i < kAgents; ++i)
                manager->onTelemetry(ids[i], sample(i, s, i % 5 == 0));
        // 3,000 Steam games over ten PCs.
        for (int pc = 0; pc < 10; ++pc) {
            Json games = Json::array();
            for (int g = 0; g < 300; ++g)
                games.push_back({{"id", 10000 + pc * 300 + g}, {"name", "Game " + std::to_string(pc * 300 + g)}});
            manager->saveSteamInventory(ids[pc], games);
        }
        QCoreApplication::processEvents();

        window.setLayoutDirection(Qt::RightToLeft);
        scope.attach(&window);
        window.resize(1280, 800);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        QElapsedTimer built;
        built.start();
        page = new AgentsPage(manager.get(), [] { return QStringList{QStringLiteral("192.168.1.20")}; });
        column->addWidget(page);
        window.show();
        QCoreApplication::processEvents();
        buildMs = double(built.nsecsElapsed()) / 1e6;
    }

    ~Scene()
    {
        delete page;
        manager.reset();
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
    QStringList ids;
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget window;
    AgentsPage *page = nullptr;
    double buildMs = 0;
};

// Made on first use, gone before the application object.
std::unique_ptr<Scene> theScene;

Scene &scene()
{
    if (!theScene)
        theScene = std::make_unique<Scene>();
    return *theScene;
}

// The one-second refresh; `fresh` agents got a new sample since the last.
void BM_AgentsPageRefresh(benchmark::State &state)
{
    Scene &s = scene();
    const int fresh = int(state.range(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < fresh; ++i) {
            const int agent = (round * fresh + i) % kAgents;
            s.manager->onTelemetry(s.ids[agent], sample(agent, kSamples + round, agent % 5 == 0));
        }
        ++round;
        state.ResumeTiming();
        s.page->refresh();
    }
    state.counters["build_ms"] = s.buildMs;
}
BENCHMARK(BM_AgentsPageRefresh)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

// The same, with the paint that follows on screen.
void BM_AgentsPageRefreshPainted(benchmark::State &state)
{
    Scene &s = scene();
    const int fresh = int(state.range(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        for (int i = 0; i < fresh; ++i) {
            const int agent = (round * fresh + i) % kAgents;
            s.manager->onTelemetry(s.ids[agent], sample(agent, kSamples + round, agent % 5 == 0));
        }
        ++round;
        state.ResumeTiming();
        s.page->refresh();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_AgentsPageRefreshPainted)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

// A keystroke in the Steam card's search over 3,000 games.
void BM_SteamSearchKeystroke(benchmark::State &state)
{
    Scene &s = scene();
    SteamCard *card = s.page->steam();
    QLineEdit *input = card->searchField()->input();
    const QString texts[] = {QStringLiteral("game 1"), QStringLiteral("game 12")};
    int i = 0;
    for (auto _ : state) {
        input->setText(texts[i++ % 2]);
    }
    state.counters["rows"] = double(card->list()->entries().size());
    input->clear();
}
BENCHMARK(BM_SteamSearchKeystroke)->Unit(benchmark::kMicrosecond);

// 17 notifications spread over a second, each after a new sample from one
// agent: refreshes and the UI thread's share.
void BM_SeventeenNotificationsASecond(benchmark::State &state)
{
    Scene &s = scene();
    // Whatever earlier benchmarks left to paint is painted first.
    pause(300);
    double refreshes = 0;
    double share = 0;
    int agent = 0;
    for (auto _ : state) {
        const int before = s.page->refreshCount();
        const double cpu = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < 17; ++i) {
            s.manager->onTelemetry(s.ids[agent], sample(agent, kSamples + i, agent % 5 == 0));
            agent = (agent + 1) % kAgents;
            emit s.manager->changed();
            pause(1000 / 17);
        }
        const double elapsed = double(wall.elapsed());
        refreshes = s.page->refreshCount() - before;
        share = (threadCpuMs() - cpu) / elapsed * 100;
    }
    // The page's own one-second refresh falls in the second too.
    state.counters["refreshes"] = refreshes;
    state.counters["ui_thread_pct"] = share;
}
BENCHMARK(BM_SeventeenNotificationsASecond)->Iterations(3)->Unit(benchmark::kMillisecond);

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
