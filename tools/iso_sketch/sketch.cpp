/*
 * Paints isometric primitives and floor shapes into an image the sketch holds, using flat colours
 * and no outlines. Points go through one path: at projects a floor position and height, then
 * applies the current origin and scale, so setView or fit has to run before anything is drawn. fit
 * works from points that collect and collectRect gather without any view applied. drawScene builds
 * on these calls: flat ground layers first, then the solids, where whatever is drawn later covers
 * what came before. The painter's state is shared by the drawing methods, which count on finding
 * it without a pen.
 */
#include "sketch.h"

#include "core/iso/item_prims.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// QColor::darker takes a divisor in percent, so the wanted brightness is inverted: 72 becomes
// 10000 / 72 = 138, which divides the value by 1.38 and leaves about 72 percent. Exactly 100 keeps
// the colour as it is.
QColor shade(quint32 argb, int percent, double alpha)
{
    QColor c = QColor::fromRgba(argb);
    if (percent > 100)
        c = c.lighter(percent);
    else if (percent < 100)
        c = c.darker(100 * 100 / percent);
    // The given alpha scales the colour's own alpha instead of replacing it, so a half transparent
    // colour drawn at 0.5 ends up a quarter opaque.
    c.setAlphaF(static_cast<float>(c.alphaF() * std::clamp(alpha, 0.0, 1.0)));
    return c;
}

} // namespace

// The image is declared before the painter, so the painter is destroyed first; QPainter needs its
// device to outlive it.
Sketch::Sketch(bool dark)
    : m_dark(dark), m_image(width, height, QImage::Format_ARGB32_Premultiplied), m_painter()
{
    m_image.fill(dark ? QColor(0xFF0B0D12) : QColor(0xFFE9EDF3));
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(Qt::NoPen);
}

void Sketch::setView(const QPointF &origin, double scale)
{
    m_origin = origin;
    m_scale = scale;
}

QPointF Sketch::at(double x, double y, double z) const
{
    return m_origin + isoProject(x, y, z) * m_scale;
}

// Appends the eight corners of each prim's bounding box, whatever its shape, so several calls can
// fill one vector for a common fit.
void Sketch::collect(const Prims &prims, std::vector<QPointF> &out)
{
    for (const Prim &p : prims) {
        for (double x : {p.x, p.x + p.w}) {
            for (double y : {p.y, p.y + p.d}) {
                out.push_back(isoProject(x, y, p.z));
                out.push_back(isoProject(x, y, p.z + p.h));
            }
        }
    }
}

void Sketch::collectRect(double x0, double y0, double x1, double y1, std::vector<QPointF> &out)
{
    for (double x : {x0, x1}) {
        for (double y : {y0, y1})
            out.push_back(isoProject(x, y, 0));
    }
}

// Picks the largest scale that leaves 8 pixels free on each side, up to maxScale. Points spanning
// 200 x 100 in a 400 x 300 target allow 384 / 200 = 1.92 and 284 / 100 = 2.84, so the default
// limit of 1.5 wins. Spans below 1 count as 1, which avoids dividing by zero for a single point.
void Sketch::fit(const QRectF &target, const std::vector<QPointF> &points, double maxScale)
{
    if (points.empty()) {
        setView(target.center(), 1);
        return;
    }
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPointF &p : points) {
        x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
    }
    const double scale =
        std::min({maxScale, (target.width() - 16) / std::max(x1 - x0, 1.0), (target.height() - 16) / std::max(y1 - y0, 1.0)});
    const QPointF centre((x0 + x1) / 2, (y0 + y1) / 2);
    setView(target.center() - centre * scale, scale);
}

void Sketch::drawPrim(const Prim &p, double alpha)
{
    double a = alpha;
    int top = 118, front = 100, side = 72;
    switch (p.role) {
    case PrimRole::normal:
        break;
    case PrimRole::screen:
        // One brightness for all faces removes the shading, so a screen looks lit from within.
        top = front = side = 135;
        break;
    case PrimRole::led:
        top = 140, front = 125, side = 110;
        break;
    case PrimRole::glass:
        a *= 0.55;
        break;
    }
    QPainter &g = m_painter;
    if (p.shape == PrimShape::box) {
        const double x0 = p.x, x1 = p.x + p.w, y0 = p.y, y1 = p.y + p.d, z0 = p.z, z1 = p.z + p.h;
        g.setBrush(shade(p.color, front, a));
        g.drawPolygon(QPolygonF({at(x0, y1, z0), at(x1, y1, z0), at(x1, y1, z1), at(x0, y1, z1)}));
        g.setBrush(shade(p.color, side, a));
        g.drawPolygon(QPolygonF({at(x1, y0, z0), at(x1, y1, z0), at(x1, y1, z1), at(x1, y0, z1)}));
        g.setBrush(shade(p.color, top, a));
        g.drawPolygon(QPolygonF({at(x0, y0, z1), at(x1, y0, z1), at(x1, y1, z1), at(x0, y1, z1)}));
        return;
    }
    const double cx = p.x + p.w / 2, cy = p.y + p.d / 2;
    // Half the mean of width and depth: w = 2 and d = 4 give a radius of 1.5, so uneven footprints
    // are still drawn round.
    const double r = (p.w + p.d) / 4;
    if (p.shape == PrimShape::cyl) {
        const QPointF bottom = at(cx, cy, p.z);
        const QPointF topC = at(cx, cy, p.z + p.h);
        // The wall is the bottom ellipse plus a rectangle between the two centre heights. The
        // lighter top ellipse has to come last, since it covers the rectangle's upper edge.
        const double rx = 45.2548 * r * m_scale, ry = 22.6274 * r * m_scale;
        g.setBrush(shade(p.color, 82, a));
        g.drawEllipse(bottom, rx, ry);
        g.drawRect(QRectF(QPointF(bottom.x() - rx, topC.y()), QPointF(bottom.x() + rx, bottom.y())));
        g.setBrush(shade(p.color, top, a));
        g.drawEllipse(topC, rx, ry);
        return;
    }
    // A sphere: its outline under this projection is an ellipse 45.25 r wide
    // and 42.52 r tall (semi-axes), with a lighter cap.
    const QPointF c = at(cx, cy, p.z + p.h / 2);
    const double rx = 45.2548 * r * m_scale, ry = 42.5206 * r * m_scale;
    g.setBrush(shade(p.color, front, a));
    g.drawEllipse(c, rx, ry);
    g.setBrush(shade(p.color, top, a));
    g.drawEllipse(c - QPointF(rx * 0.25, ry * 0.3), rx * 0.5, ry * 0.45);
}

void Sketch::drawPrims(const Prims &prims, double alpha)
{
    for (const Prim &p : prims)
        drawPrim(p, alpha);
}

void Sketch::floorQuad(double x0, double y0, double x1, double y1, quint32 color, double z)
{
    m_painter.setBrush(QColor::fromRgba(color));
    m_painter.drawPolygon(QPolygonF({at(x0, y0, z), at(x1, y0, z), at(x1, y1, z), at(x0, y1, z)}));
}

void Sketch::floorLine(const std::vector<QPointF> &cells, quint32 color, double width)
{
    if (cells.size() < 2)
        return;
    QPolygonF line;
    for (const QPointF &c : cells)
        line << at(c.x(), c.y(), 0);
    m_painter.setPen(QPen(QColor::fromRgba(color), width));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolyline(line);
    // The other shapes set just a brush, so a pen left on here would outline them.
    m_painter.setPen(Qt::NoPen);
}

void drawScene(Sketch &sketch, const IsoScene &scene, const std::vector<SketchSolid> &extra, bool hallFloor)
{
    if (scene.city) {
        for (const CityQuad &q : scene.city->ground) {
            // A kind without a case keeps 0, which is fully transparent and paints nothing
            // visible.
            quint32 c = 0;
            switch (q.kind) {
            case CityGround::base:
                c = sketch.dark() ? 0xFF1A2130 : 0xFFCBD5E1;
                break;
            case CityGround::sidewalk:
                c = sketch.dark() ? 0xFF3A4256 : 0xFFB6C0CE;
                break;
            case CityGround::road:
                c = sketch.dark() ? 0xFF23262E : 0xFF64748B;
                break;
            case CityGround::mark:
                c = 0xFFF1F5F9;
                break;
            case CityGround::park:
                c = 0xFF166534;
                break;
            case CityGround::plaza:
                c = sketch.dark() ? 0xFF2E3445 : 0xFFDDE3EA;
                break;
            }
            sketch.floorQuad(q.x0, q.y0, q.x1, q.y1, c);
        }
    }
    if (hallFloor) {
        const IsoRect hall = scene.hallRect();
        sketch.floorQuad(hall.x, hall.y, hall.x + hall.w, hall.y + hall.d, sketch.dark() ? 0xFF1E2433 : 0xFFF8FAFC);
    }
    for (const IsoPlaced &z : scene.ground) {
        // Colours 1 to 8 select palette entries 0 to 7; other values fall back to grey.
        const quint32 base = z.color >= 1 && z.color <= 8 ? itemPalette()[static_cast<std::size_t>(z.color - 1)]
                                                          : 0xFF475569u;
        // Replaces the alpha with 0x66, or 102 of 255, so the floor shows through the zone at 40
        // percent cover.
        sketch.floorQuad(z.x0, z.y0, z.x1, z.y1, (base & 0x00FFFFFFu) | 0x66000000u);
    }

    struct Item
    {
        IsoBox box;
        // Points into scene.placed or extra, so both must stay unchanged until the loop below has
        // drawn.
        const Prims *prims;
        double alpha;
    };
    std::vector<Item> items;
    for (const IsoPlaced &e : scene.placed)
        items.push_back({IsoBox{e.x0, e.x1, e.y0, e.y1, e.deviceId ? 1.0 : 0.0}, &e.prims, 1});
    // Without extra solids the entries are painted in the order of scene.placed, with no sorting
    // here; that order decides what covers what.
    if (extra.empty()) {
        for (const Item &it : items)
            sketch.drawPrims(*it.prims, it.alpha);
        return;
    }
    for (const SketchSolid &s : extra)
        items.push_back({s.box, &s.prims, s.alpha});
    // Extras can stand between scene entries, so both kinds are sorted together by their boxes.
    for (const Item &it : depthSort(items, [](const Item &it) { return it.box; }))
        sketch.drawPrims(*it.prims, it.alpha);
}
