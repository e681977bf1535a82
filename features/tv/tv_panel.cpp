/*
 * Draws a framed panel in three layers, outer glow, tinted fill and border, all derived from one
 * glow colour, and tells callers how much room the glow needs.
 */
#include "features/tv/tv_panel.h"

#include "core/launcher_palette.h"
#include "ui/glass/shadow_cache.h"

#include <QPainter>
#include <QPainterPath>

namespace {

qreal glowSigma(qreal s)
{
    return 6 * s;
}

} // namespace

qreal tvPanelGlowMargin(qreal s)
{
    // At s = 1 sigma is 6 and the margin 15.
    return 2.5 * glowSigma(s);
}

void tvPanel(QPainter &p, const QRectF &rect, const LauncherPalette &palette, qreal s, const TvPanelLook &look)
{
    if (rect.isEmpty())
        return;
    const QColor glow = look.glow.value_or(palette.accent);
    const qreal radius = look.radius * s;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    ShadowCache::paintOutside(p, rect, radius, glowSigma(s), PaletteColor::withOpacity(glow, 0.28), rect, radius);
    const QColor fill =
        PaletteColor::lerp(PaletteColor::withOpacity(Qt::black, look.fill), PaletteColor::withOpacity(glow, look.fill), 0.08);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    p.fillPath(shape, fill);
    QPen border(PaletteColor::withOpacity(glow, 0.38), std::max<qreal>(1, 1.2 * s));
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path; moving it in by half its width keeps the border inside
    // rect.
    const qreal half = border.widthF() / 2;
    p.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    p.restore();
}
