/*
 * Holds a widget at its hidden starting state, then plays one entrance, after an optional delay,
 * when it is first shown.
 */
#include "ui/motion/reveal.h"


#include <QEvent>
#include <QTimer>
#include <QWidget>

Reveal::Reveal(QWidget *child, int delayMs, int durationMs, QPointF startOffset, Curve curve)
    : QObject(child), m_motion(child), m_delayMs(delayMs), m_startOffset(startOffset), m_curve(curve)
{
    m_anim.setDuration(durationMs);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toDouble()); });
    // Set before the first paint, so the widget does not flash in its final place.
    apply(0);
    child->installEventFilter(this);
    if (child->isVisible())
        play();
}

QWidget *Reveal::child() const
{
    return static_cast<QWidget *>(parent());
}

bool Reveal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        play();
    return QObject::eventFilter(watched, event);
}

void Reveal::play()
{
    if (m_played)
        return;
    // Set before the delay, so a second Show during the wait does not schedule another run.
    m_played = true;
    if (m_delayMs > 0)
        QTimer::singleShot(m_delayMs, this, [this] { m_anim.start(); });
    else
        m_anim.start();
}

void Reveal::apply(double t)
{
    const double a = m_curve.transform(t);
    // At a = 0.75, a start offset of 24 leaves 6 px to go at opacity 0.75.
    m_motion.apply(m_startOffset * (1 - a), a);
}
