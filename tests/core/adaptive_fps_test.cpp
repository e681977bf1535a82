/*
 * Exercises AdaptiveFps, which lowers the frame rate when frames take too long and raises it again
 * after a quiet spell. Samples arrive through addSample, onTimings or the shared FrameTimings hub,
 * and a full window of 24 decides on the level, from 0 to 3. A heavy window moves the level up at
 * once, while four light ones in a row are needed to move it down. The last tests cover the log
 * written to the path in BRAX_PERF_LOG.
 */
#include "core/adaptive_fps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Feeds one full window of identical frame times.
void window(AdaptiveFps &fps, double ms)
{
    // Ends on a decision only when no samples were pending before.
    for (int i = 0; i < AdaptiveFps::windowSize; ++i)
        fps.addSample(ms);
}

FrameTiming frame(qint64 buildUs, qint64 rasterUs)
{
    // Each pair is a start and an end in microseconds, so only the differences matter:
    // frame(20000, 1000) is 20 ms of build and 1 ms of raster.
    return FrameTiming{1000, 1000 + buildUs, 5000, 5000 + rasterUs};
}

// Points BRAX_PERF_LOG somewhere for one test and restores it afterwards.
class PerfLogEnv
{
public:
    explicit PerfLogEnv(const QString &path)
    {
        qputenv("BRAX_PERF_LOG", path.toUtf8());
        AdaptiveFps::reloadLogPath();
    }
    ~PerfLogEnv()
    {
        // The variable ends up unset, and the reload makes AdaptiveFps drop the path, so later
        // tests do not log to it.
        qunsetenv("BRAX_PERF_LOG");
        AdaptiveFps::reloadLogPath();
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AdaptiveFps, StartsAtLevelZeroWithSixtyFrames)
{
    AdaptiveFps fps;
    EXPECT_EQ(fps.level(), 0);
    EXPECT_DOUBLE_EQ(fps.frameBudget(), 1.0 / 60);
    EXPECT_FALSE(fps.isStarted());
}

TEST(AdaptiveFps, TwentyFourthFrameDecides)
{
    AdaptiveFps fps;
    for (int i = 0; i < 23; ++i)
        fps.addSample(100);
    EXPECT_EQ(fps.level(), 0);
    EXPECT_EQ(fps.pendingSamples(), 23);
    fps.addSample(100);
    EXPECT_EQ(fps.level(), 1);
    EXPECT_EQ(fps.pendingSamples(), 0);
    EXPECT_DOUBLE_EQ(fps.frameBudget(), 0.025);
}

TEST(AdaptiveFps, LevelSteps)
{
    struct Case
    {
        const char *name;
        std::vector<double> windows; // average frame time of each window, ms
        int level;
        int quiet;
    };
    // A window steps up above 85 % of the level's budget: 21.25 of 25 ms, 28.33 of 33.33 ms. In
    // {22, 5, 5, 5, 10} the 22 leads to level 1, the fives bring the count to 3, and 10 is neither
    // light nor heavy there, so the count returns to 0.
    const std::vector<Case> cases = {
        {"15 ms at level 0 steps up", {15}, 1, 0},
        {"14 ms at level 0 stays", {14}, 0, 0},
        {"light windows at level 0 count nothing", {1, 1, 1, 1, 1}, 0, 0},
        {"three light then a heavier one resets", {22, 5, 5, 5, 10}, 1, 0},
        {"three light windows keep the count", {22, 5, 5, 5}, 1, 3},
        {"four light windows step down", {22, 5, 5, 5, 5}, 0, 0},
        {"level 1 steps up above 21.25", {22, 21.3}, 2, 0},
        {"level 1 stays at 21.25", {22, 21.25}, 1, 0},
        {"level 2 steps up above 28.33", {22, 22, 28.4}, 3, 0},
        {"heavy window at level 3 stays and resets", {100, 100, 100, 5, 5, 50}, 3, 0},
        {"level 3 steps down below 15", {100, 100, 100, 14, 14, 14, 14}, 2, 0},
        {"level 2 light means below 11.25", {100, 100, 11.3, 11.3, 11.3, 11.3}, 2, 0},
        {"count starts again after a step down", {100, 100, 10, 10, 10, 10, 5, 5, 5}, 1, 3},
        {"second step down needs four more", {100, 100, 10, 10, 10, 10, 5, 5, 5, 5}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AdaptiveFps fps;
        for (double ms : c.windows)
            window(fps, ms);
        EXPECT_EQ(fps.level(), c.level);
        EXPECT_EQ(fps.quietWindows(), c.quiet);
        EXPECT_DOUBLE_EQ(fps.frameBudget(), AdaptiveFps::budgets[size_t(c.level)]);
    }
}

TEST(AdaptiveFps, FrameTimeIsTheLargerOfBuildAndRaster)
{
    struct Case
    {
        qint64 buildUs;
        qint64 rasterUs;
        int level;
    };
    // In the last case the larger time, 13 ms, stays within level 0, whereas the sum of 25 ms
    // would step up.
    for (const Case &c : {Case{20000, 1000, 1}, Case{1000, 20000, 1}, Case{12000, 13000, 0}}) {
        SCOPED_TRACE(c.buildUs);
        AdaptiveFps fps;
        fps.onTimings(QList<FrameTiming>(AdaptiveFps::windowSize, frame(c.buildUs, c.rasterUs)));
        EXPECT_EQ(fps.level(), c.level);
    }
}

TEST(AdaptiveFps, StartSubscribesOnceAndStopEnds)
{
    FrameTimings &hub = FrameTimings::instance();
    // The hub is shared by the process, so the test compares with the count found at the start.
    const int before = hub.subscriberCount();
    AdaptiveFps fps;
    fps.stop(); // never started: nothing happens
    EXPECT_EQ(hub.subscriberCount(), before);

    fps.start();
    fps.start();
    EXPECT_TRUE(fps.isStarted());
    EXPECT_EQ(hub.subscriberCount(), before + 1);
    hub.report({frame(1000, 2000)});
    // A double subscription would count this frame twice.
    EXPECT_EQ(fps.pendingSamples(), 1);

    fps.stop();
    EXPECT_FALSE(fps.isStarted());
    EXPECT_EQ(hub.subscriberCount(), before);
    hub.report({frame(1000, 2000)});
    EXPECT_EQ(fps.pendingSamples(), 1);
}

TEST(AdaptiveFps, TwoInstancesSeeTheSameFrames)
{
    AdaptiveFps a;
    AdaptiveFps b;
    a.start();
    b.start();
    FrameTimings::instance().report(QList<FrameTiming>(AdaptiveFps::windowSize, frame(30000, 0)));
    EXPECT_EQ(a.level(), 1);
    EXPECT_EQ(b.level(), 1);
}

TEST(AdaptiveFps, ReceivesTheFramesOfARealWindow)
{
    class Canvas : public QWidget
    {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            ++paints;
            QPainter(this).fillRect(rect(), Qt::darkMagenta);
        }
    };
    Canvas canvas;
    canvas.resize(320, 200);
    canvas.show();
    // Gives pending show and paint events a chance to run before paintsBefore is taken.
    QCoreApplication::processEvents();

    AdaptiveFps fps;
    fps.start();
    const int paintsBefore = canvas.paints;
    canvas.update();
    QDeadlineTimer deadline(5000);
    while (fps.pendingSamples() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(fps.pendingSamples(), 1);
    // The timed frame was still painted.
    EXPECT_GT(canvas.paints, paintsBefore);
}

TEST(AdaptiveFps, LogLineEverySixtyFrames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("perf.log"));
    PerfLogEnv env(path);

    AdaptiveFps fps;
    window(fps, 100);
    window(fps, 100);
    // These 48 direct samples set the level but do not count toward the sixty logged frames, as
    // the checks below show.
    ASSERT_EQ(fps.level(), 2);

    QList<FrameTiming> frames;
    // Build times run from 0.1 to 6.0 ms, so the average is 3.05 and the 58th of the 60, 5.80, is
    // the p95. They make two light windows, too few to leave level 2.
    for (int i = 1; i <= 60; ++i)
        frames.append(frame(i * 100, 250));
    fps.onTimings(frames.mid(0, 59));
    EXPECT_FALSE(QFile::exists(path));
    fps.onTimings(frames.mid(59));
    EXPECT_EQ(readAll(path),
              QByteArray("build avg 3.05 p95 5.80 | raster avg 0.25 p95 0.25 | level 2 (30fps)\n"));

    // The next sixty frames append a second line.
    fps.onTimings(frames);
    EXPECT_EQ(readAll(path).count('\n'), 2);
}

TEST(AdaptiveFps, LogIntoMissingFolderIsIgnored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/perf.log"));
    PerfLogEnv env(path);

    AdaptiveFps fps;
    // 120 frames are five windows of 30 ms, which is above the limits of levels 0, 1 and 2; the
    // last two windows change nothing.
    fps.onTimings(QList<FrameTiming>(120, frame(30000, 1000)));
    EXPECT_FALSE(QFile::exists(path));
    // Pacing went on: windows of 30 ms took it to level 3.
    EXPECT_EQ(fps.level(), 3);
}
