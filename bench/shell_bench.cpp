// The shell on a big hall (bench/big_hall.h), signed in against the cloud
// stand-in in-process: full repaints with the live dashboard (four figure
// cards, twelve session cards) at 1280 x 800 and 1920 x 1080, a frame of a
// theme blend and of a page change, the dashboard's per-second rebuild
// without painting, and the quick set-up of 200 PCs and 50 consoles.
//
// --dump=DIR saves the measured frames as PNG files instead.
#include "base/clock.h"
#include "big_hall.h"
#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/floor_controller.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/store.h"
#include "core/theme_controller.h"
#include "core/xdg_autostart.h"
#include "features/common/dialogs.h"
#include "features/shell/brax_shell.h"
#include "features/shell/dashboard_page.h"
#include "features/shell/page_stack.h"
#include "features/shell/session_card.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace bench;

qint64 clockMs = kNow;

// A signed-in run with the big hall open and the shell in a window.
struct Run
{
    QTemporaryDir home;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<BraxApp> app;
    ThemeController controller{nullptr};
    std::unique_ptr<PaletteScope> scope;
    std::unique_ptr<QWidget> root;
    BraxShell *shell = nullptr;

    Run()
    {
        Clock::setSource([] { return clockMs; });
        standin.listen();
        CloudStandin::Account account;
        account.id = QStringLiteral("owner");
        account.email = QStringLiteral("owner@example.ir");
        account.password = QStringLiteral("secret");
        account.displayName = QStringLiteral("صاحب سالن");
        standin.addAccount(account);
        standin.addGamenet(account.id, {{"id", "g1"}, {"name", "سالن بزرگ"}, {"status", "APPROVED"}});
        qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv(Endpoints::apiEnvVar, standin.baseUrl().toUtf8());
        prefs = Preferences::openFile(home.filePath(QStringLiteral("prefs.ini")));
        BraxApp::Platform platform;
        platform.tokenStore = std::make_unique<MemoryTokenStore>(standin.issueRefreshToken(account.id));
        platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
        app = std::make_unique<BraxApp>(*prefs, std::move(platform));
        bool done = false;
        bool restored = false;
        app->boot(nullptr, [&](bool ok) {
            restored = ok;
            done = true;
        });
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (!app->floor()) {
            std::fprintf(stderr, "shell_bench: the gamenet did not open (signed in: %d)\n", int(restored));
            std::exit(2);
        }
        fillHall(*app->store());
        app->floor()->reload();

        scope = std::make_unique<PaletteScope>(&controller);
        root = std::make_unique<QWidget>();
        root->setLayoutDirection(Qt::RightToLeft);
        scope->attach(root.get());
        root->resize(1280, 800);
        shell = new BraxShell(*app, root.get());
        shell->setGeometry(root->rect());
        root->show();
        // The sessions already over their limits raise toasts at the first
        // tick; they are gone after their 3.2 s.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 4000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        settle();
    }

    ~Run()
    {
        root.reset();
        app.reset();
        Clock::setSource({});
    }

    void resize(QSize size)
    {
        if (root->size() == size)
            return;
        root->resize(size);
        shell->setGeometry(root->rect());
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    DashboardPage *dashboard() const { return shell->findChild<DashboardPage *>(); }

    // Every element of the window paints again.
    void fullRepaint()
    {
        root->update();
        for (QWidget *child : root->findChildren<QWidget *>())
            child->update();
        root->repaint();
    }

    // One step of a theme blend, forth and back between the two themes.
    void blendStep(int step)
    {
        constexpr int stepsPerBlend = 36;
        const int at = step % stepsPerBlend;
        if (at == 0)
            controller.setTheme(controller.id() == ThemeId::braxDark ? ThemeId::braxLight : ThemeId::braxDark);
        scope->blendAnimation()->setCurrentTime((at + 1) * PaletteScope::blendMs / stepsPerBlend);
        root->repaint();
    }
};

std::unique_ptr<Run> theRun;

Run &run()
{
    if (!theRun)
        theRun = std::make_unique<Run>();
    return *theRun;
}

void BM_ShellRepaint(benchmark::State &state)
{
    Run &r = run();
    r.resize(QSize(int(state.range(0)), int(state.range(1))));
    if (!r.dashboard() || r.dashboard()->sessionCards().size() != 12)
        state.SkipWithError("not the live dashboard with twelve cards");
    r.fullRepaint();
    for (auto _ : state)
        r.fullRepaint();
    r.resize(QSize(1280, 800));
}
BENCHMARK(BM_ShellRepaint)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_ShellBlendFrame(benchmark::State &state)
{
    Run &r = run();
    r.resize(QSize(int(state.range(0)), int(state.range(1))));
    int step = 0;
    for (; step < 72; ++step)
        r.blendStep(step);
    for (auto _ : state)
        r.blendStep(step++);
    // End on a settled theme.
    r.scope->blendAnimation()->setCurrentTime(PaletteScope::blendMs);
    r.resize(QSize(1280, 800));
}
BENCHMARK(BM_ShellBlendFrame)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// A frame of a page change: the page area painted again with the two
// pictures at the step's place (and what lies behind it).
void BM_ShellSlideFrame(benchmark::State &state)
{
    Run &r = run();
    r.resize(QSize(int(state.range(0)), int(state.range(1))));
    PageStack *area = r.shell->pageArea();
    const Page pages[] = {Page::settings, Page::dashboard};
    int change = 0;
    int frame = 16;
    for (auto _ : state) {
        if (frame == 16) {
            state.PauseTiming();
            r.shell->setPage(pages[change++ % 2]);
            frame = 0;
            state.ResumeTiming();
        }
        area->animation()->setCurrentTime(++frame * PageStack::slideMs / 17);
        area->repaint();
    }
    area->animation()->setCurrentTime(PageStack::slideMs);
    r.shell->setPage(Page::dashboard);
    area->animation()->setCurrentTime(PageStack::slideMs);
    Run::settle();
    r.resize(QSize(1280, 800));
}
BENCHMARK(BM_ShellSlideFrame)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The live view's rebuild on a tick of the clock: the day's figures read,
// the open sessions sorted, twelve cards set; nothing painted.
void BM_DashboardRebuild(benchmark::State &state)
{
    Run &r = run();
    DashboardPage *page = r.dashboard();
    if (!page)
        state.SkipWithError("no dashboard");
    for (auto _ : state) {
        state.PauseTiming();
        clockMs += 1000;
        state.ResumeTiming();
        page->rebuild();
    }
    clockMs = kNow;
}
BENCHMARK(BM_DashboardRebuild)->Unit(benchmark::kMicrosecond);

// The quick set-up's writes for 200 PCs and 50 consoles on a new gamenet file.
void BM_QuickSetup(benchmark::State &state)
{
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = BraxStore::openFile(dir.filePath(QStringLiteral("q%1.db").arg(n++)));
        state.ResumeTiming();
        quickSetupHall(*store, 200, 60000, 50, 90000);
        state.PauseTiming();
        if (store->devices().size() != 250)
            state.SkipWithError("wrong hall");
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickSetup)->Unit(benchmark::kMillisecond);

void dumpFrames(const QString &dir)
{
    QDir().mkpath(dir);
    Run &r = run();
    const auto save = [&](const QString &name) {
        r.root->grab().toImage().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    r.fullRepaint();
    save(QStringLiteral("shell-1280"));
    r.resize(QSize(1920, 1080));
    r.fullRepaint();
    save(QStringLiteral("shell-1920"));
    r.resize(QSize(1280, 800));
    r.shell->setPage(Page::settings);
    r.shell->pageArea()->animation()->setCurrentTime(PageStack::slideMs / 2);
    save(QStringLiteral("slide-half"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("TZ", "Asia/Tehran");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::ensureLoaded();
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--dump="))) {
            dumpFrames(arg.mid(7));
            theRun.reset();
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theRun.reset();
    return 0;
}
