/*
 * Replaces a widget's drawing with cached shadows followed by the paint function, under one shift,
 * scale and opacity. boundingRectFor() has to cover whatever draw() reaches, so setters that alter
 * the extent call updateBoundingRect() before update(). The widget's own source is never asked
 * for.
 */
#include "ui/glass/layer_effect.h"

#include "ui/glass/blur.h"
#include "ui/glass/shadow_cache.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

LayerEffect::LayerEffect(Paint paint, QObject *parent) : QGraphicsEffect(parent), m_paint(std::move(paint)) {}

void LayerEffect::setShadows(const BoxShadows &shadows, qreal radius, const QRectF &box)
{
    if (shadows == m_shadows && radius == m_radius && box == m_box)
        return;
    m_shadows = shadows;
    m_radius = radius;
    m_box = box;
    updateBoundingRect();
    update();
}

void LayerEffect::setScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    updateBoundingRect();
    update();
}

void LayerEffect::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    // Opacity does not change the extent, so the bounding rectangle stays.
    update();
}

void LayerEffect::setShift(const QPointF &shift)
{
    if (shift == m_shift)
        return;
    m_shift = shift;
    updateBoundingRect();
    update();
}

void LayerEffect::setOverflow(const QMarginsF &margins)
{
    m_overflow = margins;
    updateBoundingRect();
    update();
}

QRectF LayerEffect::boxIn(const QRectF &rect) const
{
    return m_box.isEmpty() ? rect : m_box;
}

QRectF LayerEffect::boundingRectFor(const QRectF &rect) const
{
    QRectF out = rect.marginsAdded(m_overflow);
    const QRectF box = boxIn(rect);
    for (const BoxShadow &s : m_shadows) {
        // Three sigmas hold nearly all of a Gaussian blur; a sigma of 10 gives a margin of 31.
        const qreal e = std::ceil(3 * Blur::sigmaOf(s.blurRadius)) + 1;
        out |= box.translated(s.offset).adjusted(-s.spread - e, -s.spread - e, s.spread + e, s.spread + e);
    }
    // Scaled about the centre (up to a small overshoot), then shifted.
    const qreal k = std::max<qreal>(1.0, m_scale) * 1.02;
    // Scaling comes before the shift, matching the transform in draw(), so the shift itself is not
    // scaled.
    const QPointF c = rect.center();
    out = QRectF(c + (out.topLeft() - c) * k, c + (out.bottomRight() - c) * k);
    return out.translated(m_shift).toAlignedRect();
}

void LayerEffect::draw(QPainter *painter)
{
    const QRectF rect = sourceBoundingRect(Qt::LogicalCoordinates);
    if (m_opacity <= 0)
        return;
    painter->save();
    painter->translate(m_shift);
    if (m_scale != 1) {
        const QPointF c = rect.center();
        painter->translate(c);
        painter->scale(m_scale, m_scale);
        painter->translate(-c);
    }
    painter->setOpacity(painter->opacity() * m_opacity);
    const QRectF box = boxIn(rect);
    for (const BoxShadow &s : m_shadows) {
        const QRectF shape = box.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        // The corners grow or shrink with the spread: radius 10 with spread -4 gives 6, and never
        // below 0.
        ShadowCache::paint(*painter, shape, std::max<qreal>(0, m_radius + s.spread), Blur::sigmaOf(s.blurRadius), s.color);
    }
    if (!m_paint) {
        painter->restore();
        return;
    }
    if (m_opacity >= 1) {
        m_paint(*painter);
    } else {
        // Fade the content as one layer.
        const QRectF area = rect.marginsAdded(m_overflow);
        // An enlarged layer needs more pixels to stay crisp: ratio 2 at scale 1.5 gives 3 per
        // unit. Painting straight through at reduced opacity would let overlapping parts show
        // through each other.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() * std::max<qreal>(1, m_scale) : 1;
        QImage layer((area.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            // A new painter inherits nothing, so hints and direction are copied. The block ends it
            // before the layer is drawn.
            QPainter lp(&layer);
            lp.setRenderHints(painter->renderHints());
            lp.setLayoutDirection(painter->layoutDirection());
            lp.translate(-area.topLeft());
            m_paint(lp);
        }
        painter->drawImage(area.topLeft(), layer);
    }
    painter->restore();
}
