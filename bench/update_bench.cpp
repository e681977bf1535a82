// Downloading a 200 MB installer from the cloud stand-in (run as a program of
// its own, so that its copy of the file is not counted here): throughput, the
// growth of this process's memory over the download, and the longest step of
// the UI thread meanwhile.
#include "bench/bench_main.h"
#include "core/updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

// Resident memory of this process in bytes.
qint64 residentBytes()
{
    // The second field of statm is the resident size in pages: 5000 pages of 4096 bytes make
    // 20,480,000 bytes. A file that cannot be opened or has too few fields gives 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Runs the event loop in slices of 5 ms, so timers, network and process events go on while it
// waits. done is called before each slice and once more at the end, so it must bear repeated
// calls; a condition met in the last slice still counts.
bool spin(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

QByteArray readLine(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

void BM_DownloadInstaller(benchmark::State &state)
{
    const qint64 size = state.range(0) * 1024 * 1024;
    QTemporaryDir dir;
    const QString installer = dir.filePath(QStringLiteral("installer.bin"));
    {
        QFile file(installer);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (qint64 i = 0; i < size; i += block.size()) {
            // Every 64th byte gets the block number plus j, cut to 8 bits: block 3 holds 3, 67,
            // 131 and 195 in turn. The pattern repeats only after 256 blocks, so no two of the 200
            // are alike.
            for (int j = 0; j < block.size(); j += 64)
                block[j] = char((i >> 20) + j);
            file.write(block);
        }
    }
    QProcess standin;
    standin.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/cloud_standin/cloud_standin"),
                  {QStringLiteral("--port-file"), dir.filePath(QStringLiteral("port")), QStringLiteral("--update-key-file"),
                   dir.filePath(QStringLiteral("key")), QStringLiteral("--offer-update"), QStringLiteral("99.0.0"),
                   QStringLiteral("--installer"), installer});
    if (!standin.waitForStarted() || !spin([&] { return !readLine(dir.filePath(QStringLiteral("port"))).isEmpty(); }, 20000)) {
        state.SkipWithError("the cloud stand-in did not start");
        return;
    }
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(readLine(dir.filePath(QStringLiteral("port"))));

    for (auto _ : state) {
        // Clears what an earlier iteration left, so each download starts without a work directory.
        QDir(dir.filePath(QStringLiteral("work"))).removeRecursively();
        Updater::Settings s;
        s.manifestUrl = base + QStringLiteral("/desktop/brax-latest.json");
        s.publicKey = QByteArray::fromBase64(readLine(dir.filePath(QStringLiteral("key"))));
        s.tag = QString::fromLatin1(Updater::defaultTag);
        s.currentVersion = QStringLiteral("1.13.0");
        s.programDataDir = dir.filePath(QStringLiteral("pd"));
        s.workDirs = {dir.filePath(QStringLiteral("work"))};
        s.executable = dir.filePath(QStringLiteral("none"));
        Updater updater(s);
        bool checked = false;
        updater.check(true, nullptr, [&] { checked = true; });
        spin([&] { return checked; }, 20000);
        if (updater.status() != UpdateStatus::available) {
            state.SkipWithError("no update offered");
            return;
        }

        // The UI thread's steps: the gaps between ticks of a 1 ms timer.
        QElapsedTimer sinceTick;
        qint64 longestStep = 0;
        qint64 peak = 0;
        const qint64 before = residentBytes();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // Kept in nanoseconds. An idle thread still shows about 1 ms, the timer's own period.
            // The memory is read after the restart, so the cost of that reading is part of the
            // next gap.
            longestStep = std::max(longestStep, sinceTick.nsecsElapsed());
            sinceTick.restart();
            peak = std::max(peak, residentBytes());
        });
        ticker.start(1);
        sinceTick.start();
        QElapsedTimer clock;
        clock.start();
        // Empty until the callback comes, then true or false. A wait that runs out after 10
        // minutes leaves it empty, and value_or(false) below treats that like a failed download.
        std::optional<bool> ready;
        updater.download(nullptr, [&](bool r) { ready = r; });
        spin([&] { return ready.has_value(); }, 600000);
        // At least 1 ms, so the division below never meets zero. 200 MB in 2000 ms is reported as
        // 2 s and 100 MB/s.
        const qint64 ms = std::max<qint64>(1, clock.elapsed());
        ticker.stop();
        if (!ready.value_or(false)) {
            state.SkipWithError("the download failed");
            return;
        }
        state.SetIterationTime(double(ms) / 1000);
        state.counters["MB_per_s"] = double(size) / (1024 * 1024) / (double(ms) / 1000);
        state.counters["memory_growth_MB"] = double(std::max<qint64>(0, peak - before)) / (1024 * 1024);
        state.counters["longest_ui_step_ms"] = double(longestStep) / 1e6;
    }
    standin.kill();
    standin.waitForFinished();
}
BENCHMARK(BM_DownloadInstaller)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
