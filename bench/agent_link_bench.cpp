// The agent link under a hall of 500 PCs, with the test agent as a separate
// process on loopback (each agent connecting from an address of its own):
// the state broadcast, 500 agents coming from cold, the memory of idle
// connections, the UI thread's share in a steady hall, and a pairing flood.
//
// Each benchmark runs once and reports its figures as counters.
//
// Environment:
//   BRAX_BENCH_AGENTS  the PCs of the hall, each with its paired agent
//                      (default 500; at most 1000, the server's handshake cap)
#include "bench/bench_main.h"
#include "core/agent_manager.h"
#include "core/api_client.h"
#include "core/floor_controller.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/store.h"
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"
#include "tavrin_lan/canonical_json.h"
#include "tavrin_lan/frame.h"
#include "tavrin_lan/lan_bytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

int agentCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("BRAX_BENCH_AGENTS", &ok);
    return ok && n > 0 ? std::min(n, 1000) : 500;
}

const int kPcs = agentCount();

// Counts the pairing attempts that reach the host.
class CountingManager : public AgentManager
{
public:
    using AgentManager::AgentManager;
    void pair(const QString &code, const QString &machineId, const QString &name,
              std::function<void(std::optional<PairResult>)> done) override
    {
        ++pairCalls;
        AgentManager::pair(code, machineId, name, std::move(done));
    }
    int pairCalls = 0;
};

bool spin(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for ms, sleeping while there is nothing to do.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The longest gap between the fires of a 5 ms timer while it runs: what the
// UI thread would have stalled for.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_max = std::max(m_max, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double maxMs() const { return double(m_max) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_max = 0;
};

// A hall of kPcs PCs, each bound to a paired agent; half of them play, a
// third of those on a customer's own balance started at the PC.
struct Hall
{
    explicit Hall(int tickMs = 3000)
    {
        store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
        store->saveTariff(QStringLiteral("ساعتی"), TariffMode::hourly, 60000, 15);
        const Tariff t = store->tariffs()[0];
        Json identities = Json::object();
        store->transaction([&] {
            for (int i = 0; i < kPcs; ++i) {
                store->db().exec("INSERT INTO devices(name, kind, x, y, created_at) VALUES(?, 'pc', 0.5, 0.5, 0)",
                                 {QStringLiteral("PC %1").arg(i + 1)});
                const qint64 device = store->db().lastInsertId();
                const QString id = QStringLiteral("ag_%1").arg(i, 12, 16, QLatin1Char('0'));
                const QString secret = randomHex(32);
                const QString machine = QStringLiteral("test-pc-%1").arg(i + 1);
                store->db().exec("INSERT INTO agents(id, name, machine_id, secret, device_id, created_at) "
                                 "VALUES(?,?,?,?,?,?)",
                                 {id, machine, machine, secret, device, qint64(i)});
                identities[machine.toStdString()] = Json{{"agentId", id.toStdString()}, {"secret", secret.toStdString()}};
                agentIds.push_back(id);
                if (i % 2 == 0) {
                    const bool own = i % 6 == 0;
                    std::optional<qint64> customer;
                    if (own) {
                        store->db().exec("INSERT INTO customers(name, balance, created_at) VALUES(?, 500000, 0)",
                                         {QStringLiteral("مشتری %1").arg(i)});
                        customer = store->db().lastInsertId();
                    }
                    store->db().exec("INSERT INTO sessions(device_id, tariff_json, customer, customer_id, started_at,"
                                     " status, limit_minutes, agent_id) VALUES(?, ?, ?, ?, ?, 'active', ?, ?)",
                                     {device, t.toSnapshot(), QStringLiteral("مهمان"), customer,
                                      QDateTime::currentMSecsSinceEpoch() - 1800000,
                                      own ? std::optional<qint64>(500) : std::nullopt,
                                      own ? std::optional<QString>(id) : std::nullopt});
                }
            }
        });
        idsFile = dir.filePath(QStringLiteral("ids.json"));
        QSaveFile f(idsFile);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(identities.dump()));
        f.commit();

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
        options.tickMs = tickMs;
        manager = std::make_unique<CountingManager>(*floor, QStringLiteral("bench"), std::nullopt,
                                                    QStringLiteral("گیمنت"), *wallet, options);
        manager->start();
    }

    ~Hall()
    {
        stopAgents();
        manager.reset();
    }

    // The test agent process with the given extra arguments; waits until
    // `online` agents are online (0: does not wait).
    bool startAgents(const QStringList &extra, int online, int timeoutMs = 60000)
    {
        process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--port"), QString::number(manager->server().port()),
                         QStringLiteral("--ids"), idsFile, QStringLiteral("--quiet")};
        process->start(QStringLiteral(BRAX_BINARY_DIR "/tools/test_agent/test_agent"), args + extra);
        // Started without blocking this thread, which is being measured.
        if (!spin([&] { return process->state() == QProcess::Running; }, 10000))
            return false;
        return online == 0 || spin([&] { return manager->online().size() >= online; }, timeoutMs);
    }

    void stopAgents()
    {
        if (!process)
            return;
        process->kill();
        process->waitForFinished(10000);
        process.reset();
        spin([&] { return manager->online().isEmpty(); }, 10000);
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
    std::unique_ptr<CountingManager> manager;
    std::unique_ptr<QProcess> process;
    std::vector<QString> agentIds;
    QString idsFile;
};

QStringList fleet(int count, const char *sourceBase, int pingMs = 0, int telemetryMs = 0)
{
    return {QStringLiteral("--count"),     QString::number(count),       QStringLiteral("--source-base"),
            QString::fromLatin1(sourceBase), QStringLiteral("--ping"),   QString::number(pingMs),
            QStringLiteral("--telemetry"), QString::number(telemetryMs)};
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Every agent connects at once: the rate of completed hellos (from the start
// of their process to the last one online) and the longest stall of the UI
// thread meanwhile; then the memory each idle connection holds.
void BM_ColdStart(benchmark::State &state)
{
    for (auto _ : state) {
        Hall hall;
        pause(300);
        const qint64 rssBefore = rssKb();
        // (time, agents online) at the last rise of the count.
        std::pair<qint64, qsizetype> last{0, 0};
        QElapsedTimer clock;
        clock.start();
        QObject::connect(hall.manager.get(), &AgentManager::changed, [&] {
            const qsizetype n = hall.manager->online().size();
            if (n > last.second)
                last = {clock.nsecsElapsed(), n};
        });
        StallMeter stall;
        // The manager tells of the last presence changes after the event
        // loop's pass that made them.
        const bool up = hall.startAgents(fleet(kPcs, "127.0.1.1"), kPcs)
                        && spin([&] { return last.second >= kPcs; }, 5000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!up || last.second < kPcs) {
            state.SkipWithError("the agents did not all come online");
            return;
        }
        // From the start of the agents' process to the last one online.
        state.counters["all_online_ms"] = double(last.first) / 1e6;
        state.counters["hellos_per_s"] = double(last.second) / (double(last.first) / 1e9);
        state.counters["max_stall_ms"] = stall.maxMs();
        pause(2000);
        state.counters["rss_kb_per_idle_conn"] = double(rssKb() - rssBefore) / kPcs;
    }
}
BENCHMARK(BM_ColdStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The state of every authenticated agent, each its own: the call's wall
// time and the UI thread's CPU time.
void BM_BroadcastState(benchmark::State &state)
{
    // No tick of its own between the measured broadcasts.
    Hall hall(24 * 3600 * 1000);
    if (!hall.startAgents(fleet(kPcs, "127.0.1.1"), kPcs)) {
        state.SkipWithError("the agents did not all come online");
        return;
    }
    pause(500);
    std::vector<double> ms;
    std::vector<double> cpu;
    std::vector<double> flush;
    for (auto _ : state) {
        QElapsedTimer t;
        const double cpu0 = threadCpuMs();
        t.start();
        hall.manager->server().broadcastState();
        const double took = double(t.nsecsElapsed()) / 1e6;
        const double cpu1 = threadCpuMs();
        cpu.push_back(cpu1 - cpu0);
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
        // The event loop's passes after it, writing out what the sockets kept.
        pause(50);
        flush.push_back(threadCpuMs() - cpu1);
    }
    state.counters["agents"] = kPcs;
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["cpu_p50_ms"] = percentile(cpu, 0.50);
    state.counters["cpu_p95_ms"] = percentile(cpu, 0.95);
    state.counters["after_cpu_p50_ms"] = percentile(flush, 0.50);
    state.counters["after_cpu_p95_ms"] = percentile(flush, 0.95);
    state.counters["per_agent_us"] = percentile(ms, 0.50) * 1000 / kPcs;
}
BENCHMARK(BM_BroadcastState)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// A steady hall: every PC pinging every 15 s and reporting every 10 s, the
// tick broadcasting every 3 s. The UI thread's busy share over 45 s.
void BM_SteadyHall(benchmark::State &state)
{
    for (auto _ : state) {
        Hall hall;
        if (!hall.startAgents(fleet(kPcs, "127.0.1.1", 15000, 10000), kPcs)) {
            state.SkipWithError("the agents did not all come online");
            return;
        }
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, hall.manager.get(), &AgentManager::tick);
        tick.start(3000);
        pause(12000); // past the first round of telemetry
        const double cpu0 = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        pause(45000);
        const double busy = threadCpuMs() - cpu0;
        const double elapsed = double(wall.elapsed());
        state.SetIterationTime(elapsed / 1000);
        state.counters["ui_busy_percent"] = busy * 100 / elapsed;
        state.counters["online"] = double(hall.manager->online().size());
    }
}
BENCHMARK(BM_SteadyHall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What one agent's frames cost the hall, in process: a telemetry event
// through the manager and a ping through decode, verify and the signed pong.
void BM_TelemetryEvent(benchmark::State &state)
{
    static Hall *hall = new Hall;
    const Json sample{{"cpu", 12},        {"ram", 48},   {"ramMb", 16384}, {"diskFree", 180.5},
                      {"diskTotal", 476.9}, {"up", 3600}, {"app", "steam.exe"}, {"rx", 12000},
                      {"tx", 3000},        {"braxMs", 1}, {"gw", {{"sent", 4}, {"lost", 0}, {"ms", 1}}},
                      {"net", {{"sent", 4}, {"lost", 0}, {"ms", 38}}}};
    std::size_t i = 0;
    for (auto _ : state)
        hall->manager->onAgentEvent(hall->agentIds[i++ % hall->agentIds.size()], QStringLiteral("telemetry"), sample);
}
BENCHMARK(BM_TelemetryEvent)->Unit(benchmark::kMicrosecond);

void BM_PingFrame(benchmark::State &state)
{
    const QByteArray key = QByteArray(32, '\x05');
    Frame ping;
    ping.f = QStringLiteral("a");
    ping.s = 7;
    ping.y = QStringLiteral("ping");
    ping.d = Json{{"t", 1773124200000}};
    ping.a = QStringLiteral("ag_000000000001");
    const std::string wire = ping.sign(key).encode();
    for (auto _ : state) {
        const auto in = Frame::decode(std::string_view(wire));
        benchmark::DoNotOptimize(in->verify(key));
        Frame pong;
        pong.f = QStringLiteral("h");
        pong.s = 9;
        pong.y = QStringLiteral("pong");
        pong.d = Json{{"t", in->d["t"]}};
        pong.a = in->a;
        benchmark::DoNotOptimize(pong.sign(key).encode());
    }
}
BENCHMARK(BM_PingFrame)->Unit(benchmark::kMicrosecond);

// 50 addresses each trying to pair 20 times in a row: at most 5 tries of an
// address in 60 s reach the host.
void BM_PairingFlood50(benchmark::State &state)
{
    for (auto _ : state) {
        Hall hall;
        QElapsedTimer t;
        t.start();
        if (!hall.startAgents({QStringLiteral("--count"), QStringLiteral("50"), QStringLiteral("--source-base"),
                               QStringLiteral("127.0.5.1"), QStringLiteral("--flood"), QStringLiteral("20"),
                               QStringLiteral("--pair"), QStringLiteral("000000")},
                              0)) {
            state.SkipWithError("the agents did not start");
            return;
        }
        // Every attempt is answered: 1000 answers.
        spin([&] { return hall.manager->server().attemptAddressCount() == 50 && hall.manager->server().connectionCount() == 0 && t.elapsed() > 3000; },
             30000);
        state.SetIterationTime(double(t.elapsed()) / 1000);
        state.counters["reached_pair"] = hall.manager->pairCalls;
        state.counters["reached_per_address"] = double(hall.manager->pairCalls) / 50;
    }
}
BENCHMARK(BM_PairingFlood50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useHallTimeZone();
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
