/*
 * Runs a plain 0 to 1 animation and maps each tick through the curve onto the span between the
 * begin and end values, then signals and repaints.
 */
#include "ui/motion/animated_value.h"

#include <QWidget>

AnimatedValue::AnimatedValue(QWidget *owner, int durationMs, Curve curve, qreal initial)
    : QObject(owner), m_owner(owner), m_curve(curve), m_value(initial), m_begin(initial), m_end(initial)
{
    m_anim.setDuration(durationMs);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, &AnimatedValue::onTick);
}

void AnimatedValue::animateTo(qreal target)
{
    // Compared with the target, not the shown value, so repeated calls during a run do not restart
    // it.
    if (target == m_end)
        return;
    // Turning back at 0.4 on the way from 0 to 1 starts from 0.4, without a jump.
    m_begin = m_value;
    m_end = target;
    m_anim.stop();
    if (m_anim.duration() <= 0) {
        jumpTo(target);
        return;
    }
    m_anim.start();
}

void AnimatedValue::jumpTo(qreal value)
{
    m_anim.stop();
    m_begin = m_end = m_value = value;
    emit valueChanged(m_value);
    if (m_owner)
        m_owner->update();
}

void AnimatedValue::onTick(const QVariant &t)
{
    m_value = m_begin + (m_end - m_begin) * m_curve.transform(t.toDouble());
    emit valueChanged(m_value);
    if (m_owner)
        m_owner->update();
}
