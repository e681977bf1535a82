// The program's start on a big hall (bench/big_hall.h): from the making of
// BraxApp with a stored sign-in, through the splash (700 ms at least), the
// session restore and the gate against the local cloud stand-in, to the first
// painted frame of the shell. Also the resident memory at its peak.
#include "bench/bench_main.h"
#include "big_hall.h"

#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/store.h"
#include "core/theme_controller.h"
#include "core/xdg_autostart.h"
#include "features/gate/app_flow.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString owner = QStringLiteral("owner");
// One id for the gamenet in the cloud and for the local store, so that the hall the account gets
// is the one whose database was filled.
const QString gamenetId = QStringLiteral("big-hall");

// The process's resident memory now and at its peak, in MB.
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   204800 kB" loses its label and padding, and its first word, 204800,
    // divided by 1024 gives 200 MB.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    // 0 stands for a field that is not there, as for a file that does not open.
    return 0;
}

struct World
{
    QTemporaryDir dir;
    CloudStandin standin;

    World()
    {
        standin.listen();
        CloudStandin::Account account;
        account.id = owner;
        account.email = QStringLiteral("owner@example.ir");
        account.password = QStringLiteral("pw");
        account.displayName = QStringLiteral("صاحب سالن");
        standin.addAccount(account);
        standin.addGamenet(owner, {{"id", gamenetId.toStdString()}, {"name", "سالن بزرگ"}, {"status", "APPROVED"}});
        // The environment is set before the store is opened and before any round makes a BraxApp,
        // and holds for the whole process.
        qputenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv(Endpoints::apiEnvVar, standin.baseUrl().toUtf8());
        // The hall's database where the program looks for it.
        auto store = BraxStore::open(gamenetId);
        bench::fillHall(*store);
        store->close();
    }
};

World &world()
{
    // Made on the first call, which main() does before the benchmarks run, so filling the hall is
    // in no round's time.
    static World *w = new World;
    return *w;
}

void BM_StartToShell(benchmark::State &state)
{
    World &w = world();
    double afterSplashMs = 0;
    for (auto _ : state) {
        auto prefs = Preferences::openFile(w.dir.filePath(QStringLiteral("prefs.ini")));
        ThemeController theme(nullptr);
        PaletteScope scope(&theme);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1280, 800);
        scope.attach(&window);
        window.show();
        // The window is shown and its events handled before the clock starts, so its own making is
        // not measured.
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        BraxApp::Platform platform;
        // Each round gets a new token in a new store and so starts signed in, whatever the round
        // before did with its own.
        platform.tokenStore = std::make_unique<MemoryTokenStore>(w.standin.issueRefreshToken(owner));
        platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
        auto app = std::make_unique<BraxApp>(*prefs, std::move(platform));
        auto *flow = new AppFlow(*app, &window);
        flow->setGeometry(window.rect());
        flow->show();
        QEventLoop loop;
        QObject::connect(flow, &AppFlow::screenChanged, &loop, [&](AppFlow::Screen screen) {
            if (screen == AppFlow::Screen::shell)
                loop.quit();
        });
        // Ends the same loop after 10 s if the shell does not come; the check of screen() below
        // tells the two endings apart.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        // Its first frame on screen.
        window.repaint();
        const qint64 elapsed = clock.nsecsElapsed();
        state.SetIterationTime(double(elapsed) / 1e9);
        if (flow->screen() != AppFlow::Screen::shell) {
            state.SkipWithError("the shell did not come");
            break;
        }
        // With 900 ms elapsed and 700 from readyAfterMs(), 200 is kept. Each round overwrites it,
        // so the counter shows the last one.
        afterSplashMs = double(elapsed) / 1e6 - double(flow->readyAfterMs());
        // The flow was built on *app, so it goes first; its delete also takes it out of the
        // window's children.
        delete flow;
        app.reset();
    }
    state.counters["after_ready_ms"] = afterSplashMs;
    // The peak belongs to the whole process, so filling the hall in World counts too.
    state.counters["rss_peak_MB"] = statusMb("VmHWM:");
    state.counters["rss_MB"] = statusMb("VmRSS:");
}
BENCHMARK(BM_StartToShell)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Comes before the QApplication, which picks its platform when it is made.
    useOffscreenScreens();
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication app(argc, argv);
    setUpScreens();
    world();
    return runBenchmarks(argc, argv);
}
