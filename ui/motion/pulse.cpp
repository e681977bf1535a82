/*
 * Loops a position up and down and turns it into an opacity for the widget, starting with the
 * first show.
 */
#include "ui/motion/pulse.h"


#include <QEvent>
#include <QWidget>

Pulse::Pulse(QWidget *child, double minOpacity) : QObject(child), m_motion(child), m_minOpacity(minOpacity)
{
    // One loop runs forward and back.
    m_anim.setDuration(2 * halfPeriodMs);
    // The keys run linearly up and back, and opacityAt() adds the easing, so both ways follow the
    // same curve.
    m_anim.setKeyValueAt(0, 0.0);
    m_anim.setKeyValueAt(0.5, 1.0);
    m_anim.setKeyValueAt(1, 0.0);
    m_anim.setLoopCount(-1);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_motion.apply(QPointF(), opacityAt(v.toDouble()));
    });
    m_motion.apply(QPointF(), opacityAt(0));
    child->installEventFilter(this);
    // A child already on screen sends no Show event now, so the loop starts here.
    if (child->isVisible())
        m_anim.start();
}

QWidget *Pulse::child() const
{
    return static_cast<QWidget *>(parent());
}

double Pulse::opacityAt(double t) const
{
    // With a minimum of 0.55, the midpoint 0.5 eases to 0.5 and gives 0.775.
    return m_minOpacity + (1 - m_minOpacity) * Curve::easeInOut().transform(t);
}

bool Pulse::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_anim.state() != QAbstractAnimation::Running)
        m_anim.start();
    return QObject::eventFilter(watched, event);
}
