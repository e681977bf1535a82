/*
 * Gives the motion classes one way to shift and fade a widget, whichever effect it carries. The
 * constructor picks the effect and records its kind; apply() then sends the same offset and
 * opacity to that effect and to the shadow.
 */
#include "ui/motion/motion_driver.h"

#include "ui/glass/layer_effect.h"
#include "ui/glass/outer_shadow.h"
#include "ui/motion/motion_effect.h"

#include <QWidget>
#include <QtDebug>

#include <algorithm>

MotionDriver::MotionDriver(QWidget *widget) : m_shadow(OuterShadow::of(widget))
{
    QGraphicsEffect *existing = widget->graphicsEffect();
    if (!existing) {
        m_effect = new MotionEffect(widget);
        widget->setGraphicsEffect(m_effect);
        m_kind = Kind::motion;
    } else if (qobject_cast<MotionEffect *>(existing)) {
        // An effect left by another motion element is shared, so the last apply() on it wins.
        m_effect = existing;
        m_kind = Kind::motion;
    } else if (qobject_cast<LayerEffect *>(existing)) {
        m_effect = existing;
        m_kind = Kind::layer;
    } else {
        // Replacing a foreign effect would break its owner; leave it alone.
        qWarning("MotionDriver: %s carries an effect that cannot move; it stays still",
                 widget->metaObject()->className());
    }
}

// Also records the values when there is no usable effect; the shadow, if there is one, still
// moves. The effect pointer clears itself when the effect is deleted, and m_kind is what makes the
// casts below valid.
void MotionDriver::apply(const QPointF &offset, qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    m_offset = offset;
    m_opacity = opacity;
    if (m_shadow) {
        m_shadow->setShift(offset);
        m_shadow->setOpacity(opacity);
    }
    if (!m_effect)
        return;
    switch (m_kind) {
    case Kind::motion:
        static_cast<MotionEffect *>(m_effect.data())->set(offset, opacity);
        break;
    case Kind::layer:
        static_cast<LayerEffect *>(m_effect.data())->setShift(offset);
        static_cast<LayerEffect *>(m_effect.data())->setOpacity(opacity);
        break;
    case Kind::none:
        break;
    }
}
