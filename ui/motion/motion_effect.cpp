#include "ui/motion/motion_effect.h"

#include <QPainter>

#include <algorithm>

MotionEffect::MotionEffect(QObject *parent) : QGraphicsEffect(parent)
{
}

void MotionEffect::set(const QPointF &offset, qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (offset == m_offset && opacity == m_opacity)
        return;
    m_offset = offset;
    m_opacity = opacity;
    setEnabled(!m_offset.isNull() || m_opacity < 1);
    updateBoundingRect();
    update();
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    return rect.united(rect.translated(m_offset));
}

void MotionEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    // Through a picture of the widget (not drawSource()): that way children
    // with effects of their own are drawn too, and the fade is one layer.
    QPoint at;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &at, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(QPointF(at) + m_offset, pixmap);
    painter->restore();
}
