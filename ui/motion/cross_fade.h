#pragma once

#include "ui/motion/curve.h"

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// Shows one child at a time, filling the whole widget. Changing the child
// cross-fades: a picture of what was on screen fades out over the new child,
// which is live (and takes input) from the first frame. The old child is
// hidden at once and deleted from the event loop, so it may be the one whose
// code asked for the change.
class CrossFade : public QWidget
{
    Q_OBJECT

public:
    explicit CrossFade(QWidget *parent = nullptr);

    QWidget *current() const { return m_current; }
    // Takes next over and shows it; a durationMs of 0 (or a hidden widget)
    // changes at once.
    void setCurrent(QWidget *next, int durationMs, Curve curve);
    bool isFading() const { return m_anim.state() == QAbstractAnimation::Running; }
    // Opacity of the old picture now (0 when not fading).
    qreal oldOpacity() const;
    QVariantAnimation *animation() { return &m_anim; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Overlay;

    QPointer<QWidget> m_current;
    Overlay *m_overlay;
    QPixmap m_old;
    Curve m_curve;
    QVariantAnimation m_anim;
};
