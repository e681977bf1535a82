// The persistent queues of the cloud services at 1,000 entries: the pending
// site accounts and the site wallet's jobs, each sent whole against the cloud
// stand-in on loopback, with the longest single step of the UI thread as a
// counter (it must stay under 16 ms; wall time, with the UI thread's CPU time
// in that step and the most CPU time of any step beside it) and the number of
// steps over 8 ms; and the single steps that write a queue of that size
// (queueing an account, settling a session). The database lies in TMPDIR (on
// a disk the log's checkpoints sync files; they run on the store's own
// thread). BRAX_BENCH_ENTRIES sets the queue's length (1000).
#include "bench/bench_main.h"
#include "bench/step_timer.h"
#include "core/site_accounts.h"
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"
#include "tools/gallery/live_scene.h"

#include <benchmark/benchmark.h>

namespace {

int entriesFromEnv()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("BRAX_BENCH_ENTRIES", &ok);
    return ok && value > 0 ? value : 1000;
}

const int kEntries = entriesFromEnv();

std::vector<PendingAccount> accounts(int count)
{
    std::vector<PendingAccount> list;
    const QDateTime now = Clock::now();
    for (int i = 0; i < count; ++i) {
        PendingAccount a;
        a.name = QStringLiteral("مشتری شمارهٔ ") + QString::number(i);
        a.phone = QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'));
        a.at = now;
        a.nid = QStringLiteral("0012345679");
        list.push_back(std::move(a));
    }
    return list;
}

void BM_FlushThousandAccounts(benchmark::State &state)
{
    LiveScene scene;
    double longest = 0;
    double longestCpu = 0;
    double mostCpu = 0;
    int slow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        savePendingAccounts(*scene.store, accounts(kEntries));
        StepTimedApplication::instance().resetSteps();
        state.ResumeTiming();
        bool done = false;
        scene.live->flushPendingAccounts([&] { done = true; });
        LiveScene::wait([&] { return done; }, 120000);
        state.PauseTiming();
        if (StepTimedApplication::instance().longestStepMs() > longest) {
            longest = StepTimedApplication::instance().longestStepMs();
            longestCpu = StepTimedApplication::instance().longestStepCpuMs();
        }
        mostCpu = std::max(mostCpu, StepTimedApplication::instance().mostStepCpuMs());
        slow = std::max(slow, StepTimedApplication::instance().slowSteps());
        if (!loadPendingAccounts(*scene.store).empty())
            state.SkipWithError("the queue was not sent");
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["longest_step_cpu_ms"] = longestCpu;
    state.counters["most_step_cpu_ms"] = mostCpu;
    state.counters["steps_over_8ms"] = slow;
    state.counters["accounts_per_s"] = benchmark::Counter(double(kEntries) * double(state.iterations()),
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlushThousandAccounts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QueueAccountBehindThousand(benchmark::State &state)
{
    LiveScene scene;
    savePendingAccounts(*scene.store, accounts(kEntries));
    int i = 0;
    for (auto _ : state) {
        // The same numbers again: the queue stays at 1,000 entries.
        enqueuePendingAccount(*scene.store, QStringLiteral("مشتری"), std::nullopt,
                              QStringLiteral("0912%1").arg(i++ % kEntries, 7, 10, QLatin1Char('0')));
    }
}
BENCHMARK(BM_QueueAccountBehindThousand)->Unit(benchmark::kMillisecond);

QString jobsOf(int count)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        WalletJob job{i % 3 == 0 ? QStringLiteral("cash") : QStringLiteral("release"),
                      QStringLiteral("w%1").arg(i), 0, std::nullopt, 0, Clock::now()};
        if (job.kind == QLatin1String("cash")) {
            job.siteUserId = QStringLiteral("site-user-%1").arg(i);
            job.amount = 25000;
            job.ref = QStringLiteral("c%1-1").arg(i);
        }
        list.push_back(job.toJson());
    }
    return QString::fromStdString(list.dump());
}

void BM_WalletRunThousandJobs(benchmark::State &state)
{
    LiveScene scene;
    ApiWalletBridge bridge(*scene.api, *scene.session, LiveScene::gamenetId);
    double longest = 0;
    double longestCpu = 0;
    double mostCpu = 0;
    int slow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.store->setMeta(WalletCoordinator::jobsKey, jobsOf(kEntries));
        WalletCoordinator wallet(bridge, *scene.store);
        StepTimedApplication::instance().resetSteps();
        state.ResumeTiming();
        // Releases of unknown refs come back 404 and are dropped; the cash
        // reports are taken: every job leaves the queue.
        std::optional<bool> failed;
        wallet.processJobs(nullptr, [&](bool f) { failed = f; });
        LiveScene::wait([&] { return failed.has_value(); }, 120000);
        state.PauseTiming();
        if (StepTimedApplication::instance().longestStepMs() > longest) {
            longest = StepTimedApplication::instance().longestStepMs();
            longestCpu = StepTimedApplication::instance().longestStepCpuMs();
        }
        mostCpu = std::max(mostCpu, StepTimedApplication::instance().mostStepCpuMs());
        slow = std::max(slow, StepTimedApplication::instance().slowSteps());
        if (!wallet.jobs().empty())
            state.SkipWithError("the queue was not sent");
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["longest_step_cpu_ms"] = longestCpu;
    state.counters["most_step_cpu_ms"] = mostCpu;
    state.counters["steps_over_8ms"] = slow;
    state.counters["jobs_per_s"] =
        benchmark::Counter(double(kEntries) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalletRunThousandJobs)->Unit(benchmark::kMillisecond)->Iterations(3);

// The settlement of a closed session with a hold while 1,000 jobs wait: one
// transaction that writes the whole queue.
void BM_SettleBehindThousandJobs(benchmark::State &state)
{
    LiveScene scene;
    ApiWalletBridge bridge(*scene.api, *scene.session, LiveScene::gamenetId);
    const qint64 customer = scene.store->customerForSiteUser(QStringLiteral("سارا"), std::nullopt,
                                                             QStringLiteral("site-user-x")).id;
    const Device device = scene.floor->devices().front();
    const Tariff tariff = scene.floor->tariffs().front();
    for (auto _ : state) {
        state.PauseTiming();
        scene.store->setMeta(WalletCoordinator::jobsKey, jobsOf(kEntries));
        auto wallet = std::make_unique<WalletCoordinator>(bridge, *scene.store);
        const qint64 id = scene.store->startSession(customer, device.id, std::nullopt, tariff);
        wallet->rememberHold(id, WalletHold{QStringLiteral("w-held"), 4});
        scene.store->closeSession(id, std::nullopt, 0, QString(), {});
        state.ResumeTiming();
        wallet->onSessionClosed(id);
        state.PauseTiming();
        if (wallet->jobs().size() != std::size_t(kEntries) + 1)
            state.SkipWithError("the session was not settled");
        wallet.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettleBehindThousandJobs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreens();
    StepTimedApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
