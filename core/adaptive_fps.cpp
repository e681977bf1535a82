/*
 * Turns the measured cost of frames into a pacing level. Each reported batch goes through
 * onTimings(), which hands the larger of a frame's build and raster time to addSample(); that
 * averages full windows, raises the level after one slow window and lowers it only after several
 * quiet ones in a row. With a log path set, the same frames also go to logFrame(), which gathers a
 * longer run of its own. The path is cached once for the process, so all governors share it.
 * start() and stop() work as a pair, and the destructor stops.
 */
#include "core/adaptive_fps.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

struct LogPathCache
{
    // Tells a lookup that found no path from one not yet made.
    bool read = false;
    std::optional<QString> path;
};

LogPathCache &logPathCache()
{
    static LogPathCache cache;
    return cache;
}

double average(const std::vector<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Needs at least one value. 60 samples give index 57, the 58th smallest.
double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    const int at = std::clamp(int(std::floor(0.95 * n)), 0, n - 1);
    return values[size_t(at)];
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

AdaptiveFps::~AdaptiveFps()
{
    stop();
}

void AdaptiveFps::start()
{
    if (m_started)
        return;
    m_started = true;
    FrameTimings::instance().attach();
    // The lambda holds this and has no receiver object, so the connection does not end with the
    // governor by itself: stop() has to cut it.
    m_subscription = QObject::connect(&FrameTimings::instance(), &FrameTimings::reported,
                                      [this](const QList<FrameTiming> &batch) {
                                          try {
                                              onTimings(batch);
                                          } catch (...) {
                                              // Pacing goes on with the next batch.
                                          }
                                      });
}

void AdaptiveFps::stop()
{
    if (!m_started)
        return;
    QObject::disconnect(m_subscription);
    FrameTimings::instance().detach();
    m_started = false;
}

std::optional<QString> AdaptiveFps::logPath()
{
    LogPathCache &cache = logPathCache();
    if (!cache.read) {
        cache.read = true;
        if (qEnvironmentVariableIsEmpty("BRAX_PERF_LOG"))
            cache.path.reset();
        else
            cache.path = qEnvironmentVariable("BRAX_PERF_LOG");
    }
    return cache.path;
}

void AdaptiveFps::reloadLogPath()
{
    logPathCache() = {};
}

void AdaptiveFps::onTimings(const QList<FrameTiming> &batch)
{
    const std::optional<QString> path = logPath();
    for (const FrameTiming &frame : batch) {
        const qint64 buildUs = frame.buildFinishUs - frame.buildStartUs;
        const qint64 rasterUs = frame.rasterFinishUs - frame.rasterStartUs;
        if (path)
            logFrame(buildUs / 1000.0, rasterUs / 1000.0, *path);
        addSample((rasterUs < buildUs ? buildUs : rasterUs) / 1000.0);
    }
}

void AdaptiveFps::addSample(double ms)
{
    m_samples.push_back(ms);
    if (int(m_samples.size()) < windowSize)
        return;
    const double avg = average(m_samples);
    m_samples.clear();

    // At level 0 an average above 14.17 ms (0.85 of 16.67) moves to level 1.
    if (avg > 0.85 * budgets[m_level] * 1000 && m_level < 3) {
        ++m_level;
        m_quietWindows = 0;
        return;
    }
    // Measured against the budget of the next faster level, so a step down leaves room there: from
    // level 1 the average must be under 7.5 ms (0.45 of 16.67) in four windows running, 96 frames.
    // A window that is not quiet sets the count back to 0.
    const double lower = 0.45 * budgets[std::clamp(m_level - 1, 0, 3)] * 1000;
    if (avg < lower && m_level > 0) {
        if (++m_quietWindows < 4)
            return;
        --m_level;
    }
    m_quietWindows = 0;
}

void AdaptiveFps::logFrame(double buildMs, double rasterMs, const QString &path)
{
    m_buildMs.push_back(buildMs);
    m_rasterMs.push_back(rasterMs);
    if (int(m_buildMs.size()) < logEvery)
        return;
    const QString line = QStringLiteral("build avg ") + twoDecimals(average(m_buildMs))
        + QStringLiteral(" p95 ") + twoDecimals(percentile95(m_buildMs))
        + QStringLiteral(" | raster avg ") + twoDecimals(average(m_rasterMs))
        + QStringLiteral(" p95 ") + twoDecimals(percentile95(m_rasterMs))
        + QStringLiteral(" | level ") + QString::number(m_level)
        + QStringLiteral(" (") + QString::number(std::lround(1.0 / frameBudget()))
        + QStringLiteral("fps)\n");
    // Cleared before the write, so a file that cannot be opened costs this one line and the
    // vectors do not grow.
    m_buildMs.clear();
    m_rasterMs.clear();
    // A log that cannot be written is skipped; pacing is not affected.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8());
}
