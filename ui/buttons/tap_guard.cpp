#include "ui/buttons/tap_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <cmath>

namespace {

// A press, in any element: when, where, and the key of its element.
struct Press
{
    bool valid = false;
    quint64 time = 0;
    QPointF at;
    QString key;
};

// The last press of all, and the press of the last tap that acted.
Press &lastPress()
{
    static Press press;
    return press;
}

Press &lastTap()
{
    static Press tap;
    return tap;
}

bool near(const QPointF &a, const QPointF &b)
{
    const qreal d = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    return std::abs(a.x() - b.x()) <= d && std::abs(a.y() - b.y()) <= d;
}

// later is within the double-click interval after earlier (event times).
bool soonAfter(quint64 earlier, quint64 later)
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return later >= earlier && later - earlier < quint64(interval);
}

// The same click as an earlier press: soon after it at its spot.
bool sameClick(const Press &earlier, quint64 time, const QPointF &at)
{
    return earlier.valid && soonAfter(earlier.time, time) && near(at, earlier.at);
}

} // namespace

bool TapGuard::press(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const quint64 time = event->timestamp();
    const QPointF at = event->globalPosition();
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The second press of a double click: it counts only where each tap
        // does, and only for the element its first press went to.
        const Press own{m_pressSeen, m_pressTime, m_pressAt, {}};
        const Press &last = lastPress();
        const bool sawFirst =
            sameClick(own, time, at) || (!m_key.isEmpty() && last.key == m_key && sameClick(last, time, at));
        m_down = m_repeat && sawFirst;
    } else {
        // Events made without a time (0) are never taken for a double click.
        const Press &tap = lastTap();
        m_down = m_repeat || tap.time == 0 || time == 0 || !sameClick(tap, time, at);
    }
    m_pressSeen = true;
    m_pressTime = time;
    m_pressAt = at;
    lastPress() = {true, time, at, m_key};
    return m_down;
}

bool TapGuard::press(const QMouseEvent *event, bool onTarget)
{
    m_down = press(event) && onTarget;
    return m_down;
}

bool TapGuard::release(const QMouseEvent *event, bool onTarget)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const bool tap = m_down && onTarget;
    m_down = false;
    if (tap)
        lastTap() = {true, m_pressTime, m_pressAt, m_key};
    return tap;
}
