/*
 * Shifts and grows the rectangle for each shadow in list order, then has ShadowCache paint it
 * blurred with the unshifted rectangle cut out.
 */
#include "ui/glass/outer_shadow_painter.h"

#include "ui/glass/blur.h"
#include "ui/glass/shadow_cache.h"

#include <QPainter>

void OuterShadowPainter::paint(QPainter &p, const QSizeF &size, qreal radius, const BoxShadows &shadows)
{
    const QRectF r(QPointF(0, 0), size);
    for (const BoxShadow &s : shadows) {
        const QRectF shape = r.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        // A negative spread may exceed the radius: 8 with spread -12 gives 0.
        ShadowCache::paintOutside(p, shape, std::max<qreal>(0, radius + s.spread), Blur::sigmaOf(s.blurRadius),
                                  s.color, r, radius);
    }
}
