#pragma once

#include <QPointF>
#include <QString>
#include <QtGlobal>

class QMouseEvent;

// The pointer rule of the clickable elements: a tap is a left press on the
// element and its release on it, and a double click acts once. Qt delivers a
// double click as press, release, double-click event, release, the second
// half to whatever stands under the pointer by then (often an element built
// anew by the first tap). So the double-click event starts no tap, and
// neither does a press within the double-click interval and distance (event
// time, as Qt measures a double click) of the press of the last tap that
// acted, in any element.
//
// An element where each tap counts (a stepper, a chip that adds one) sets
// repeat taps: its presses always count, and so does a double-click event
// whose first press it saw, or, given a key, that an element with the same
// key saw (the same stepper built anew in its place; another one moved
// there has another key).
class TapGuard
{
public:
    explicit TapGuard(bool repeatTaps = false) : m_repeat(repeatTaps) {}

    void setRepeatTaps(bool on, const QString &key = QString())
    {
        m_repeat = on;
        m_key = key;
    }
    bool repeatTaps() const { return m_repeat; }

    // A press or double-click event on the element: whether it starts a tap.
    bool press(const QMouseEvent *event);
    // The same where only part of the element takes taps (a shade outside
    // its panel): a press elsewhere, or of another button, starts none and
    // ends the one under way.
    bool press(const QMouseEvent *event, bool onTarget);
    // The release; onTarget: it ends over what was pressed. Whether the tap
    // is complete, in which case the element acts.
    bool release(const QMouseEvent *event, bool onTarget);
    // The pointer left, or the element stopped taking taps: no tap now.
    void cancel() { m_down = false; }
    bool isDown() const { return m_down; }

private:
    bool m_repeat;
    QString m_key;
    bool m_down = false;
    // The last press this element saw (event time) and where.
    bool m_pressSeen = false;
    quint64 m_pressTime = 0;
    QPointF m_pressAt;
};
