#pragma once

#include "ui/motion/curve.h"

#include "ui/motion/motion_driver.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

// Makes a widget breathe between a minimum opacity and full opacity, forward
// and back forever (1400 ms each way) from the first time it is shown. Owned
// by the widget it fades.
class Pulse : public QObject
{
    Q_OBJECT

public:
    static constexpr int halfPeriodMs = 1400;

    explicit Pulse(QWidget *child, double minOpacity = 0.55);

    QWidget *child() const;
    const MotionDriver &motion() const { return m_motion; }
    QVariantAnimation *animation() { return &m_anim; }
    // Opacity at t in 0..1 of one way.
    double opacityAt(double t) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MotionDriver m_motion;
    QVariantAnimation m_anim;
    double m_minOpacity;
};
