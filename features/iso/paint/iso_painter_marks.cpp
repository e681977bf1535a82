// Edit marks: the hovered cell, the selection outline and the placement
// preview.
#include "features/iso/paint/iso_painter.h"

#include "features/iso/paint/iso_layer.h"

#include <QPainter>

#include <algorithm>

namespace {

QColor alpha(const QColor &c, double a)
{
    return IsoDraw::withAlpha(c, a);
}

} // namespace

// cx and cy are cells of the unturned scene, so toView turns them by the scene's rotation first.
// The selection and the ghost use their coordinates as given. The turned cell is still taken as 1
// by 1.
void IsoPainter::paintHoverCell(QPainter &p, int cx, int cy, const QColor &c)
{
    const IsoRect v = toView(IsoRect{static_cast<double>(cx), static_cast<double>(cy), 1, 1}, m_in.scene->rot);
    const QPointF q[4] = {isoProject(v.x, v.y, 0.03), isoProject(v.x + 1, v.y, 0.03), isoProject(v.x + 1, v.y + 1, 0.03),
                          isoProject(v.x, v.y + 1, 0.03)};
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(c, 0.22));
    p.drawPolygon(q, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(c, 0.7), 1.4));
    p.drawPolygon(q, 4);
}

// Painted from the bottom up: tinted base, wide soft outline, sharp outline, then the posts and
// the upper frame. The base stands 0.1 outside the entry, so the item does not hide it fully.
void IsoPainter::paintSelection(QPainter &p, const IsoPlaced &e)
{
    const QColor A = m_in.accent;
    const double zb = 0.05;
    const QPointF base[4] = {isoProject(e.x0 - 0.1, e.y0 - 0.1, zb), isoProject(e.x1 + 0.1, e.y0 - 0.1, zb),
                             isoProject(e.x1 + 0.1, e.y1 + 0.1, zb), isoProject(e.x0 - 0.1, e.y1 + 0.1, zb)};
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(A, 0.2));
    p.drawPolygon(base, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(A, 0.35), 8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPolygon(base, 4);
    p.setPen(QPen(A, 2.6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPolygon(base, 4);
    // A flat item still gets a visible cage: height 0 puts the frame at 0.45, height 1.2 at 1.25.
    const double zt = std::max(e.height, 0.4) + 0.05;
    const QPointF top[4] = {isoProject(e.x0, e.y0, zt), isoProject(e.x1, e.y0, zt), isoProject(e.x1, e.y1, zt),
                            isoProject(e.x0, e.y1, zt)};
    p.setPen(QPen(alpha(A, 0.4), 1));
    // Pairs base[i] with top[i], so both arrays must list the corners in the same order.
    for (int i = 0; i < 4; ++i)
        p.drawLine(base[i], top[i]);
    p.setPen(QPen(alpha(A, 0.7), 1.4));
    p.drawPolygon(top, 4);
}

void IsoPainter::paintGhost(QPainter &p, const IsoGhost &g)
{
    const QColor c = QColor::fromRgba(g.valid ? 0xFF34D399 : 0xFFEF4444);
    const QPointF q[4] = {isoProject(g.x0, g.y0, 0.06), isoProject(g.x1, g.y0, 0.06), isoProject(g.x1, g.y1, 0.06),
                          isoProject(g.x0, g.y1, 0.06)};
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(QPen(c, 2));
    p.setBrush(alpha(c, 0.28));
    p.drawPolygon(q, 4);
    if (g.prims.empty())
        return;
    // Later prims paint over earlier ones, so they are put in depth order by their boxes first.
    const Prims ordered =
        depthSort(g.prims, [](const Prim &b) { return IsoBox{b.x, b.x + b.w, b.y, b.y + b.d, b.z}; });
    const IsoFigureRect fr = primsRect(g.prims);
    // The fade is given to the layer and each prim is drawn at full strength, so the figure fades
    // as one and its hidden faces do not show through.
    IsoLayer::paint(p, fr.rect, g.valid ? 0.78 : 0.45, [&](QPainter &l) {
        for (const Prim &b : ordered)
            IsoDraw::drawPrim(l, b, m_ctx, 1.0, 0xFF3B82F6, false);
    });
}
