#pragma once

#include "core/frame_timings.h"

#include <QMetaObject>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// Frame-budget governor of continuously animated views. It watches the real
// cost of the window's frames and keeps a level from 0 to 3 whose budget
// (1/60, 1/40, 1/30 or 1/20 s) the owner waits between animation steps.
// With BRAX_PERF_LOG set, frame statistics are appended to that file.
class AdaptiveFps
{
public:
    static constexpr std::array<double, 4> budgets{1.0 / 60, 1.0 / 40, 1.0 / 30, 1.0 / 20};
    static constexpr int windowSize = 24;
    static constexpr int logEvery = 60;

    AdaptiveFps() = default;
    ~AdaptiveFps();
    AdaptiveFps(const AdaptiveFps &) = delete;
    AdaptiveFps &operator=(const AdaptiveFps &) = delete;

    // Subscribes to the frame timings of the program's windows, once.
    void start();
    // Ends that subscription; nothing when not started.
    void stop();

    void onTimings(const QList<FrameTiming> &batch);
    // One frame time in milliseconds.
    void addSample(double ms);

    // The budget of the current level, in seconds.
    double frameBudget() const { return budgets[m_level]; }
    int level() const { return m_level; }
    int quietWindows() const { return m_quietWindows; }
    int pendingSamples() const { return int(m_samples.size()); }
    bool isStarted() const { return m_started; }

    // BRAX_PERF_LOG as read at its first use, or none.
    static std::optional<QString> logPath();
    // Reads the environment variable again at the next use.
    static void reloadLogPath();

private:
    void logFrame(double buildMs, double rasterMs, const QString &path);

    int m_level = 0;
    std::vector<double> m_samples;
    int m_quietWindows = 0;
    bool m_started = false;
    std::vector<double> m_buildMs;
    std::vector<double> m_rasterMs;
    QMetaObject::Connection m_subscription;
};
