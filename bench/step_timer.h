#pragma once

// The longest step of the UI thread: an application that times the delivery
// of every event it dispatches at the outermost level (timers, sockets,
// posted calls), which is all the work a step of the event loop does.

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>

class StepTimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer t;
        t.start();
        const qint64 cpuBefore = threadCpuNs();
        const bool result = QApplication::notify(receiver, event);
        const qint64 ns = t.nsecsElapsed();
        const qint64 cpuNs = threadCpuNs() - cpuBefore;
        if (ns > m_longestNs) {
            m_longestNs = ns;
            m_longestCpuNs = cpuNs;
        }
        m_mostCpuNs = std::max(m_mostCpuNs, cpuNs);
        if (ns > 8000000)
            ++m_slowSteps;
        --m_depth;
        return result;
    }

    // The longest step since the last reset, in milliseconds.
    double longestStepMs() const { return double(m_longestNs) / 1e6; }
    // The UI thread's CPU time in that step, and the most any step took.
    double longestStepCpuMs() const { return double(m_longestCpuNs) / 1e6; }
    double mostStepCpuMs() const { return double(m_mostCpuNs) / 1e6; }
    void resetSteps()
    {
        m_longestNs = 0;
        m_longestCpuNs = 0;
        m_mostCpuNs = 0;
        m_slowSteps = 0;
    }
    // Steps over 8 ms since the last reset.
    int slowSteps() const { return m_slowSteps; }

    static StepTimedApplication &instance() { return *static_cast<StepTimedApplication *>(QCoreApplication::instance()); }

private:
    static qint64 threadCpuNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    int m_depth = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestCpuNs = 0;
    qint64 m_mostCpuNs = 0;
    int m_slowSteps = 0;
};
