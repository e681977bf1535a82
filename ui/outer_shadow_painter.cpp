/*
 * Paints the shadows of a rounded box at 0,0 in list order through ShadowCache, under a clip that
 * keeps them out of the box itself.
 */
#include "ui/outer_shadow_painter.h"

#include "ui/blur.h"
#include "ui/shadow_cache.h"

#include <QPainter>
#include <QPainterPath>

void OuterShadowPainter::paint(QPainter &p, const QSizeF &size, qreal radius, const BoxShadows &shadows)
{
    if (shadows.isEmpty())
        return;
    const QRectF r(QPointF(0, 0), size);
    QPainterPath clip;
    // With odd-even filling the rounded rectangle becomes a hole in the larger one, since points
    // inside both are left out.
    clip.setFillRule(Qt::OddEvenFill);
    clip.addRect(r.adjusted(-400, -400, 400, 400));
    clip.addRoundedRect(r, radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(clip, Qt::IntersectClip);
    for (const BoxShadow &s : shadows) {
        const QRectF shape = r.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        // The corners grow or shrink with the spread, down to square: radius 12 with spread -16
        // gives 0, not -4.
        ShadowCache::paint(p, shape, std::max<qreal>(0, radius + s.spread), Blur::sigmaOf(s.blurRadius), s.color);
    }
    p.restore();
}
