/*
 * Draws box shadows around a widget as a graphics effect, then a picture of the widget over them,
 * both moved by m_shift and faded by m_opacity. The shadow list is fetched through m_shadows
 * whenever bounds or pixels are needed, so refresh() must be called after the list changes. A new
 * shift also changes the bounds and goes through updateBoundingRect(); radius, opacity and clip
 * just schedule a repaint.
 */
#include "ui/outer_shadow.h"

#include "ui/blur.h"
#include "ui/outer_shadow_painter.h"

#include <QPainter>
#include <QPainterPath>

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

void OuterShadow::setShift(const QPointF &shift)
{
    if (shift == m_shift)
        return;
    m_shift = shift;
    updateBoundingRect();
    update();
}

void OuterShadow::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void OuterShadow::setClipToShape(bool clip)
{
    m_clip = clip;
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
        // Three sigma of blur, the spread and one spare pixel: sigma 6.5 and spread 4 give 20 + 4
        // + 1 = 25. The cap equals the margin OuterShadowPainter clips to.
        const qreal e = std::min<qreal>(400, std::ceil(3 * Blur::sigmaOf(s.blurRadius)) + std::abs(s.spread) + 1);
        out |= rect.translated(s.offset).adjusted(-e, -e, e, e);
    }
    return out.united(out.translated(m_shift)).toAlignedRect();
}

void OuterShadow::draw(QPainter *painter)
{
    // At zero opacity the widget itself is not drawn either.
    if (m_opacity <= 0)
        return;
    const QRectF rect = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    // Shadows lie only outside the widget, so fading both alike fades the whole.
    painter->translate(m_shift);
    painter->setOpacity(painter->opacity() * m_opacity);
    // A nested save, so that the move to the widget's corner holds for the shadows alone; the
    // picture's offset below is already in the effect's coordinates.
    painter->save();
    painter->translate(rect.topLeft());
    OuterShadowPainter::paint(*painter, rect.size(), m_radius, m_shadows());
    painter->restore();
    // Through a picture of the widget rather than drawSource(): drawn that way,
    // children that have effects of their own are painted too.
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (m_clip) {
        QPainterPath shape;
        shape.addRoundedRect(rect, m_radius, m_radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(shape, Qt::IntersectClip);
    }
    painter->drawPixmap(offset, picture);
    painter->restore();
}
