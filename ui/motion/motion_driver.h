#pragma once

#include <QGraphicsEffect>
#include <QPointF>
#include <QPointer>

class OuterShadow;
class QWidget;

// Moves and fades one widget for a motion element. A widget has room for one
// graphics effect only: when it already carries one that can move and fade
// (a layer-painted widget) that effect does it; otherwise a MotionEffect is
// installed for the purpose. A shadow laid beneath the widget moves and
// fades with it.
class MotionDriver
{
public:
    explicit MotionDriver(QWidget *widget);

    void apply(const QPointF &offset, qreal opacity);
    QPointF offset() const { return m_offset; }
    qreal opacity() const { return m_opacity; }
    QGraphicsEffect *effect() const { return m_effect; }

private:
    enum class Kind { motion, layer, none };

    QPointer<QGraphicsEffect> m_effect;
    QPointer<OuterShadow> m_shadow;
    Kind m_kind = Kind::none;
    QPointF m_offset;
    qreal m_opacity = 1;
};
