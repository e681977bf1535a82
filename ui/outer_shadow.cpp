#include "ui/outer_shadow.h"

#include "ui/blur.h"
#include "ui/outer_shadow_painter.h"

#include <QPainter>

#include <cmath>

OuterShadow::OuterShadow(qreal radius, Shadows shadows, QObject *parent)
    : QGraphicsEffect(parent), m_radius(radius), m_shadows(std::move(shadows))
{
}

void OuterShadow::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void OuterShadow::refresh()
{
    updateBoundingRect();
    update();
}

QRectF OuterShadow::boundingRectFor(const QRectF &rect) const
{
    QRectF out = rect;
    for (const BoxShadow &s : m_shadows()) {
        const qreal e = std::min<qreal>(400, std::ceil(3 * Blur::sigmaOf(s.blurRadius)) + std::abs(s.spread) + 1);
        out |= rect.translated(s.offset).adjusted(-e, -e, e, e);
    }
    return out.toAlignedRect();
}

void OuterShadow::draw(QPainter *painter)
{
    const QRectF rect = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->translate(rect.topLeft());
    OuterShadowPainter::paint(*painter, rect.size(), m_radius, m_shadows());
    painter->restore();
    drawSource(painter);
}
