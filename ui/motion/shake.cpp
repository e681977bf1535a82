/*
 * Swings a widget sideways with a fading sine whenever the trigger changes.
 */
#include "ui/motion/shake.h"


#include <QWidget>

#include <cmath>
#include <numbers>

Shake::Shake(QWidget *child, int trigger) : QObject(child), m_motion(child), m_trigger(trigger)
{
    m_anim.setDuration(durationMs);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_motion.apply(QPointF(offsetAt(v.toDouble()), 0), 1);
    });
}

QWidget *Shake::child() const
{
    return static_cast<QWidget *>(parent());
}

double Shake::offsetAt(double t)
{
    // Three full sine periods under a linear decay. At t = 1/12 the sine is 1, giving 10 * 11/12,
    // about 9.2 px; at t = 1 it is back at 0.
    return std::sin(6 * std::numbers::pi * t) * (1 - t) * reachPx;
}

void Shake::setTrigger(int trigger)
{
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    // start() does nothing on a running animation, so it is stopped first.
    m_anim.stop();
    m_anim.start();
}
