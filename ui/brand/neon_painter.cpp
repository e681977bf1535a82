#include "ui/brand/neon_painter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// A filled circle whose colour fades from the centre to nothing at the rim.
void orb(QPainter &p, const QPointF &centre, qreal radius, const QColor &colour, qreal opacity, const QRectF &area)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, PaletteColor::withOpacity(colour, opacity));
    g.setColorAt(1, PaletteColor::withOpacity(colour, 0));
    // Outside the circle the gradient is already transparent: filling the
    // circle's box is the same picture and cheaper than a round path.
    const QRectF box = QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius).intersected(area);
    if (!box.isEmpty())
        p.fillRect(box, g);
}

// One 30 × 30 cell of the dot grid with its dot at (14, 14).
QImage dotTile(const QColor &colour, qreal dpr)
{
    const int px = int(std::lround(NeonPainter::dotStep * dpr));
    QImage tile(px, px, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    tile.setDevicePixelRatio(dpr);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(NeonPainter::dotStart, NeonPainter::dotStart), 1, 1);
    return tile;
}

} // namespace

void NeonPainter::paint(QPainter &p, const QSizeF &size) const
{
    if (!m_palette || size.isEmpty())
        return;
    const LauncherPalette &pal = *m_palette;
    const qreal w = size.width();
    const qreal h = size.height();
    const QRectF area(0, 0, w, h);
    p.save();

    QLinearGradient wash(QPointF(0, 0), QPointF(0, h));
    wash.setColorAt(0, pal.surface);
    wash.setColorAt(1, pal.background);
    p.fillRect(area, wash);

    const qreal shorter = std::min(w, h);
    orb(p, QPointF(0.18 * w, 0.2 * h), 0.7 * shorter, pal.glow, pal.isDark ? 0.34 : 0.28, area);
    orb(p, QPointF(0.86 * w, 0.78 * h), 0.6 * shorter, pal.accentCyan, pal.isDark ? 0.22 : 0.20, area);

    // Dots at x, y = 14, 44, 74, ... inside the area: one tile, repeated.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QBrush dots(dotTile(PaletteColor::withOpacity(pal.text, pal.isDark ? 0.05 : 0.07), dpr));
    p.setBrushOrigin(0, 0);
    p.fillRect(area, dots);

    p.restore();
}
