#pragma once

#include "ui/motion/curve.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

// One animated number of a widget's look: a new target animates from the value
// on screen over the duration along the curve; every step repaints the owner.
class AnimatedValue : public QObject
{
    Q_OBJECT

public:
    AnimatedValue(QWidget *owner, int durationMs, Curve curve = Curve::linear(), qreal initial = 0);

    qreal value() const { return m_value; }
    qreal target() const { return m_end; }
    bool isRunning() const { return m_anim.state() == QAbstractAnimation::Running; }
    int duration() const { return m_anim.duration(); }

    // Animates from the current value; the same target again changes nothing.
    void animateTo(qreal target);
    // Sets the value at once.
    void jumpTo(qreal value);

signals:
    void valueChanged(qreal value);

private:
    void onTick(const QVariant &t);

    QPointer<QWidget> m_owner;
    Curve m_curve;
    QVariantAnimation m_anim;
    qreal m_value;
    qreal m_begin;
    qreal m_end;
};
