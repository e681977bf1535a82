#include "core/frame_timings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace {

const QElapsedTimer &monotonic()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

} // namespace

FrameTimings &FrameTimings::instance()
{
    static FrameTimings *hub = new FrameTimings; // lives for the whole process
    return *hub;
}

void FrameTimings::attach()
{
    ++m_subscribers;
    updateWatching();
}

void FrameTimings::detach()
{
    if (m_subscribers > 0)
        --m_subscribers;
    updateWatching();
}

void FrameTimings::report(const QList<FrameTiming> &batch)
{
    if (!batch.isEmpty())
        emit reported(batch);
}

void FrameTimings::updateWatching()
{
    const bool want = m_subscribers > 0;
    if (want == m_watching || !QCoreApplication::instance())
        return;
    m_watching = want;
    if (want) {
        QCoreApplication::instance()->installEventFilter(this);
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
        m_buildStartUs = m_buildFinishUs = -1;
    }
}

qint64 FrameTimings::nowUs() const
{
    return monotonic().nsecsElapsed() / 1000;
}

bool FrameTimings::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::LayoutRequest && type != QEvent::UpdateRequest)
        return false;
    // Events handled inside a timed one are part of its time.
    if (m_dispatching || !watched->isWidgetType())
        return false;
    const bool frame = type == QEvent::UpdateRequest;
    if (frame && !static_cast<QWidget *>(watched)->isWindow())
        return false;

    // Deliver the event ourselves (through every other filter as usual) so its
    // handling can be timed, then swallow the original delivery.
    m_dispatching = true;
    const qint64 start = nowUs();
    QCoreApplication::sendEvent(watched, event);
    const qint64 finish = nowUs();
    m_dispatching = false;

    if (!frame) {
        if (m_buildStartUs < 0)
            m_buildStartUs = start;
        m_buildFinishUs = finish;
        return true;
    }

    FrameTiming timing;
    timing.buildStartUs = m_buildStartUs < 0 ? start : m_buildStartUs;
    timing.buildFinishUs = m_buildStartUs < 0 ? start : m_buildFinishUs;
    timing.rasterStartUs = start;
    timing.rasterFinishUs = finish;
    m_buildStartUs = m_buildFinishUs = -1;
    try {
        report({timing});
    } catch (...) {
        // A receiver's failure never reaches the event loop.
    }
    return true;
}
