/*
 * Swaps the child underneath at once and fades a snapshot of the former look on an overlay above
 * it. The animation drives only the overlay's repaints, and opacity is computed from its state at
 * paint time. When it ends, the overlay is hidden and the snapshot released.
 */
#include "ui/motion/cross_fade.h"

#include <QPainter>

class CrossFade::Overlay : public QWidget
{
public:
    explicit Overlay(CrossFade *fade) : QWidget(fade), m_fade(fade)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal opacity = m_fade->oldOpacity();
        if (opacity <= 0 || m_fade->m_old.isNull())
            return;
        QPainter p(this);
        p.setOpacity(opacity);
        p.drawPixmap(0, 0, m_fade->m_old);
    }

private:
    CrossFade *m_fade;
};

CrossFade::CrossFade(QWidget *parent) : QWidget(parent), m_overlay(new Overlay(this))
{
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, m_overlay, qOverload<>(&QWidget::update));
    connect(&m_anim, &QVariantAnimation::finished, this, [this] {
        m_overlay->hide();
        m_old = QPixmap();
    });
}

qreal CrossFade::oldOpacity() const
{
    if (!isFading())
        return 0;
    return 1 - m_curve.transform(m_anim.currentValue().toDouble());
}

void CrossFade::setCurrent(QWidget *next, int durationMs, Curve curve)
{
    QWidget *old = m_current;
    if (old == next)
        return;
    // A snapshot needs something visible with a real size; otherwise the change is immediate.
    const bool fade = old && durationMs > 0 && isVisible() && width() > 0 && height() > 0;
    // Must happen before the old child is hidden. During a running fade the overlay is grabbed
    // too, so the new fade starts from the mixture on screen.
    if (fade)
        m_old = grab();
    m_anim.stop();
    if (old) {
        old->hide();
        // Deferred, since the call may come from the old child's own code.
        old->deleteLater();
    }
    m_current = next;
    if (next) {
        next->setParent(this);
        next->setGeometry(rect());
        next->show();
    }
    if (!fade) {
        // Stopping a fade midway does not emit finished, so its cleanup is repeated here.
        m_overlay->hide();
        m_old = QPixmap();
        return;
    }
    m_curve = curve;
    m_overlay->setGeometry(rect());
    // The new child was just parented and lies on top, so the overlay has to be raised after it.
    m_overlay->raise();
    m_overlay->show();
    m_anim.setDuration(durationMs);
    m_anim.start();
}

void CrossFade::resizeEvent(QResizeEvent *)
{
    if (m_current)
        m_current->setGeometry(rect());
    m_overlay->setGeometry(rect());
}
