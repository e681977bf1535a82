#pragma once

#include "ui/motion/motion_driver.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

// Shakes a widget sideways each time its trigger value changes (three swings
// whose reach falls from 10 px to nothing, 420 ms). Nothing moves at first.
// Owned by the widget it moves.
class Shake : public QObject
{
    Q_OBJECT

public:
    static constexpr int durationMs = 420;
    static constexpr double reachPx = 10;

    explicit Shake(QWidget *child, int trigger = 0);

    int trigger() const { return m_trigger; }
    // A value other than the last one shakes again from the start.
    void setTrigger(int trigger);

    QWidget *child() const;
    const MotionDriver &motion() const { return m_motion; }
    QVariantAnimation *animation() { return &m_anim; }

    // Sideways offset at t in 0..1; positive is to the right.
    static double offsetAt(double t);

private:
    MotionDriver m_motion;
    QVariantAnimation m_anim;
    int m_trigger;
};
