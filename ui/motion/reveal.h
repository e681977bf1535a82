#pragma once

#include "ui/motion/curve.h"

#include "ui/motion/motion_driver.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

// A card that rises and fades in the first time it is shown: it starts moved
// by the start offset and invisible, and ends in place and opaque. It plays
// once for the life of the widget. Owned by the widget it moves.
class Reveal : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultDurationMs = 650;
    static inline const QPointF defaultOffset{0, 24};

    explicit Reveal(QWidget *child, int delayMs = 0, int durationMs = defaultDurationMs,
                    QPointF startOffset = defaultOffset, Curve curve = Curve::easeOutCubic());

    QWidget *child() const;
    const MotionDriver &motion() const { return m_motion; }
    QVariantAnimation *animation() { return &m_anim; }
    bool hasPlayed() const { return m_played; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void play();
    void apply(double t);

    MotionDriver m_motion;
    QVariantAnimation m_anim;
    int m_delayMs;
    QPointF m_startOffset;
    Curve m_curve;
    bool m_played = false;
};
