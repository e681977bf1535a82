// The host program's start: its own steps (console, COM apartment, the UTF-8
// arguments) timed in process, and a real start of the application from a
// fresh process to the first painted frame of the main window, with the
// resident memory then and a second later. Offscreen, signed out (the
// start-up flow's splash is the first frame).
#include "main.h"
#include "runner/host_arguments.h"
#include "runner/win32_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void BM_HostSteps(benchmark::State &state)
{
    char program[] = "tavrin_brax";
    char tv[] = "--tv";
    char gamenet[] = "--gamenet=g1";
    char *argv[] = {program, tv, gamenet};
    for (auto _ : state) {
        win32_host::attachParentConsole();
        const win32_host::ComApartment apartment;
        benchmark::DoNotOptimize(hostArguments(win32_host::commandLineArguments(3, argv)));
    }
}
BENCHMARK(BM_HostSteps)->Unit(benchmark::kMicrosecond);

// One start in a child process: prints "painted <rss kB>" at the first frame
// of a visible top-level window, "settled <rss kB>" a second later, then quits.
int childStart(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin Brax"));
    QApplication::setOrganizationName(QStringLiteral("Tavrin Games"));
    struct FirstFrame : QObject
    {
        bool seen = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (!seen && event->type() == QEvent::Expose) {
                auto *window = qobject_cast<QWindow *>(watched);
                if (window && window->isVisible() && !window->parent()) {
                    seen = true;
                    // The expose is answered by a paint before the loop turns.
                    QTimer::singleShot(0, [] {
                        std::printf("painted %lld\n", residentKb());
                        std::fflush(stdout);
                        QTimer::singleShot(1000, [] {
                            std::printf("settled %lld\n", residentKb());
                            std::fflush(stdout);
                            QApplication::exit(0);
                        });
                    });
                }
            }
            return false;
        }
    } first;
    app.installEventFilter(&first);
    const int code = braxMain(QStringList());
    if (code != kRunEventLoop)
        return code;
    return QApplication::exec();
}

// A fresh process each time: exec, libraries, the application and its first frame.
void BM_StartToFirstFrame(benchmark::State &state)
{
    std::vector<double> rss;
    std::vector<double> settled;
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("APPDATA"), home.filePath(QStringLiteral("appdata")));
        // No cloud: nothing is asked of it while signed out.
        env.insert(QStringLiteral("BRAX_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        double paintedAt = -1;
        QByteArray out;
        while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
            for (const QByteArray &line : out.split('\n')) {
                if (line.startsWith("painted ") && paintedAt < 0) {
                    paintedAt = clock.nsecsElapsed() / 1e9;
                    rss.push_back(line.mid(8).toDouble() / 1024);
                }
                if (line.startsWith("settled ") && settled.size() < rss.size())
                    settled.push_back(line.mid(8).toDouble() / 1024);
            }
            if (clock.elapsed() > 20000)
                break;
        }
        child.waitForFinished(5000);
        if (paintedAt < 0) {
            state.SkipWithError("the child never painted");
            return;
        }
        state.SetIterationTime(paintedAt);
    }
    if (!rss.empty()) {
        state.counters["rss_first_frame_MB"] = *std::max_element(rss.begin(), rss.end());
        if (!settled.empty())
            state.counters["rss_after_1s_MB"] = *std::max_element(settled.begin(), settled.end());
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--child")
            return childStart(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
