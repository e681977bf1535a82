// The static layer: city ground, room shell, zones, edit grid, shadows,
// device plates and every solid, dimmed entries faded; each piece recorded
// on its own and kept while what it is drawn from stays the same.
#include "features/iso/paint/iso_painter.h"

#include "features/iso/paint/iso_layer.h"
#include "features/iso/paint/iso_recorder.h"
#include "features/iso/paint/painter_save.h"

#include <QLinearGradient>
#include <QPainter>

#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace {

// The order counts: mixing a then b gives another result than b then a. Each key must therefore
// take its values in the same order on every run.
quint64 mix(quint64 h, quint64 v)
{
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (h ^ v) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
}

quint64 bits(double v)
{
    return std::bit_cast<quint64>(v);
}

// The indices of values outside one longest increasing run of them.
std::vector<std::size_t> movedOf(const std::vector<int> &values)
{
    // For {0, 3, 1, 2} the longest run is 0, 1, 2, so the result is index 1, the value 3.
    const std::size_t n = values.size();
    // tails[k]: the index of the smallest last value of a run k + 1 long.
    std::vector<std::size_t> tails;
    std::vector<std::ptrdiff_t> previous(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        // The values behind tails increase strictly, which the binary search needs. An equal value
        // replaces a tail instead of making the run longer.
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&](std::size_t t, int v) { return values[t] < v; });
        if (at != tails.begin())
            previous[i] = static_cast<std::ptrdiff_t>(*std::prev(at));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> inRun(n, false);
    // Follows the links back from the end of the longest run. With no values the start is -1 and
    // the loop does not run.
    for (std::ptrdiff_t i = tails.empty() ? -1 : static_cast<std::ptrdiff_t>(tails.back()); i >= 0;
         i = previous[static_cast<std::size_t>(i)])
        inRun[static_cast<std::size_t>(i)] = true;
    std::vector<std::size_t> moved;
    for (std::size_t i = 0; i < n; ++i) {
        if (!inRun[i])
            moved.push_back(i);
    }
    return moved;
}

// The seed tells the kinds of part apart: a zone, a shadow and a plate over the same rectangle
// must not share a key.
quint64 rectKey(quint64 seed, const IsoPlaced &e)
{
    quint64 k = seed;
    for (double v : {e.x0, e.y0, e.x1, e.y1})
        k = mix(k, bits(v));
    return k;
}

// The LED strips in iso_painter_items.cpp use a table with the same eight values, so a change here
// alone would make zones and strips of the same color number differ.
constexpr quint32 kItemPalette[8] = {0xFF7C5CFF, 0xFF22D3EE, 0xFFEC4899, 0xFF34D399,
                                     0xFFF59E0B, 0xFFEF4444, 0xFF3B82F6, 0xFF94A3B8};

QColor alpha(const QColor &c, double a)
{
    return IsoDraw::withAlpha(c, a);
}

void fillQuad(QPainter &p, const QPointF (&q)[4], const QBrush &b)
{
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    p.drawPolygon(q, 4);
}

// Clears the brush first, or the fill left by fillQuad would be painted again over the quad.
void strokeQuad(QPainter &p, const QPointF (&q)[4], const QColor &c, double width, Qt::PenJoinStyle join = Qt::MiterJoin)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap, join));
    p.drawPolygon(q, 4);
}

// The corners go round the rectangle, so the polygon does not cross itself. q[0] and q[2] are
// opposite corners, which the floor and zone gradients rely on.
void rectAt(QPointF (&q)[4], double x0, double y0, double x1, double y1, double z)
{
    q[0] = isoProject(x0, y0, z);
    q[1] = isoProject(x1, y0, z);
    q[2] = isoProject(x1, y1, z);
    q[3] = isoProject(x0, y1, z);
}

} // namespace

// Builds the layer as a list of parts in paint order, each under a key hashed from its inputs. A
// part whose key was there last time keeps its recording. So whatever a draw method reads must
// also go into its key, or an outdated recording stays in use. The scene must be set.
void IsoPainter::recordStatic(quint64 sig)
{
    const IsoScene &scene = *m_in.scene;
    IsoPaintCache &c = *m_cache;
    // Shares ownership of the old recordings. Parts that drew nothing are in here too, with a null
    // list, so they are not tried again.
    QHash<quint64, std::shared_ptr<const IsoDisplayList>> kept;
    kept.reserve(static_cast<qsizetype>(c.staticParts.size()));
    for (const IsoStaticPart &part : c.staticParts)
        kept.insert(part.key, part.list);

    // Goes into every part's key, so a change of pixel mode or pixel line records everything
    // afresh.
    const quint64 style = mix(mix(0x5747, m_ctx.pixelMode), bits(m_ctx.pixelLine));
    const quint64 env = envKey(m_in.env);
    std::vector<IsoStaticPart> parts;
    // Room for up to three parts per placed entry (shadow, plate, solids), plus the city, the
    // shell and the grid.
    parts.reserve(scene.ground.size() + 3 * scene.placed.size() + 4);
    IsoRecorder rec;
    QPainter q(&rec);
    const auto part = [&](quint64 key, const auto &draw) {
        key = mix(key, style);
        const auto it = kept.constFind(key);
        if (it != kept.constEnd()) {
            parts.push_back({key, *it});
            return;
        }
        // Each part starts from the same state, so that it draws alike
        // whatever was recorded before it.
        q.setPen(Qt::NoPen);
        q.setBrush(Qt::NoBrush);
        IsoDraw::newPaint(q, m_ctx);
        draw(q);
        IsoDisplayList list = rec.take();
        ++c.partRecords;
        // An empty recording is kept as null with its key. The loops below skip null lists, so
        // such a part adds no changed area.
        parts.push_back({key, list.empty() ? nullptr : std::make_shared<const IsoDisplayList>(std::move(list))});
        // Entered at once, so that a second part with the same key in this run shares the
        // recording.
        kept.insert(key, parts.back().list);
    };

    // The shell and the ground under everything.
    if (scene.city) {
        // The environment is in the key because drawCityGround passes its colours through
        // envColour.
        quint64 k = mix(0xC17, env);
        for (const CityQuad &g : scene.city->ground) {
            k = mix(k, static_cast<quint64>(g.kind));
            k = mix(mix(mix(mix(k, bits(g.x0)), bits(g.y0)), bits(g.x1)), bits(g.y1));
        }
        part(k, [&](QPainter &p) { drawCityGround(p); });
    }
    {
        const IsoRect h = scene.hallRect();
        const IsoViewBounds b = scene.bounds();
        // The edit flag belongs in the key because drawShell takes the floor from the hall in edit
        // mode and from the scene's bounds otherwise.
        quint64 k = mix(0x5e11, m_in.edit);
        for (double v : {h.x, h.y, h.w, h.d, b.x0, b.x1, b.y0, b.y1})
            k = mix(k, bits(v));
        k = mix(mix(mix(k, m_in.background.rgba()), m_in.accent.rgba()), m_in.ink.rgba());
        part(k, [&](QPainter &p) { drawShell(p); });
    }
    for (const IsoPlaced &z : scene.ground)
        part(mix(rectKey(0x2011e, z), static_cast<quint64>(z.color)), [&](QPainter &p) { drawZone(p, z); });
    if (m_in.edit) {
        const IsoRect h = scene.hallRect();
        quint64 k = mix(0xed17, m_in.accent.rgba());
        for (double v : {h.x, h.y, h.w, h.d})
            k = mix(k, bits(v));
        part(k, [&](QPainter &p) { drawEditGrid(p); });
    }
    if (!m_ctx.pixelMode) {
        const bool wetSky = m_in.env && (m_in.env->sky == Sky::rain || m_in.env->sky == Sky::storm);
        const double daylight = m_in.env ? m_in.env->daylight : 0.0;
        for (const IsoPlaced &e : scene.placed) {
            if (e.prims.empty() || e.kind == ItemKind::ledStrip || e.kind == ItemKind::painting)
                continue;
            // Height is mixed in because it sets how far the shadow is thrown. Daylight counts for
            // city entries alone, so the hall's shadows stay kept while the light outside changes.
            quint64 k = mix(mix(rectKey(0x5ad0, e), bits(e.height)), e.isCity);
            k = mix(mix(k, wetSky), e.isCity ? bits(daylight) : 0);
            part(k, [&](QPainter &p) { drawShadow(p, e); });
        }
    }
    // Plates have their own loop after the shadows and before the solids, so a neighbour's shadow
    // does not darken a plate and no plate covers an item.
    for (const IsoPlaced &e : scene.placed) {
        if (!e.deviceId)
            continue;
        const DeviceVisual v = visualOf(*e.deviceId);
        part(mix(mix(rectKey(0x91a7e, e), v.color), v.busy), [&](QPainter &p) { drawPlate(p, e, v); });
    }
    for (const IsoPlaced &e : scene.placed) {
        if (e.prims.empty())
            continue;
        // Just the city's prims are tinted by the environment, so a change of weather leaves the
        // recordings of the hall's items in use.
        quint64 k = mix(0x5011d, e.isCity ? env : 0);
        for (const Prim &pr : e.prims) {
            k = mix(k, static_cast<quint64>(pr.shape) << 8 | static_cast<quint64>(pr.role));
            for (double v : {pr.x, pr.y, pr.z, pr.w, pr.d, pr.h, pr.fx, pr.fy})
                k = mix(k, bits(v));
            k = mix(k, pr.color);
        }
        const std::optional<DeviceVisual> v =
            e.deviceId ? std::optional<DeviceVisual>(visualOf(*e.deviceId)) : std::nullopt;
        // Without a device these are 0, and drawSolids falls back to a fixed screen colour. The
        // dimming goes in as well because it changes how the solids are painted.
        k = mix(mix(k, v ? v->color : 0), v && v->screenOff);
        k = mix(k, m_in.dimKeys.contains(e.key));
        part(k, [&](QPainter &p) { drawSolids(p, e); });
    }
    q.end();

    // Where the new layer differs from the last: the parts that came or
    // went, and where kept parts that swapped places overlap (of two parts
    // that swapped, one lies outside a longest run kept in the old order).
    const bool first = !c.staticPic;
    // Place of each drawn part in the old order. Null lists are left out because they cover
    // nothing.
    QHash<quint64, int> oldIndex;
    for (std::size_t i = 0; i < c.staticParts.size(); ++i) {
        if (c.staticParts[i].list)
            oldIndex.insert(c.staticParts[i].key, static_cast<int>(i));
    }
    QSet<quint64> after;
    for (const IsoStaticPart &pt : parts) {
        if (pt.list)
            after.insert(pt.key);
    }
    std::vector<QRectF> dirty;
    // A part that is gone leaves its old area to be painted again. One whose inputs changed has a
    // new key, so it counts here as gone and below as new.
    for (const IsoStaticPart &pt : c.staticParts) {
        if (pt.list && !after.contains(pt.key))
            dirty.push_back(pt.list->bounds());
    }
    IsoDisplayList pic;
    // The kept parts' old places in the new order.
    std::vector<int> places;
    std::vector<const IsoStaticPart *> keptParts;
    for (const IsoStaticPart &pt : parts) {
        if (!pt.list)
            continue;
        pic.append(pt.list);
        // A part without an old place is new and its whole bounds have changed; a kept one is
        // noted for the order check.
        const auto it = oldIndex.constFind(pt.key);
        if (it == oldIndex.constEnd()) {
            dirty.push_back(pt.list->bounds());
        } else {
            places.push_back(*it);
            keptParts.push_back(&pt);
        }
    }
    // A part that changed places differs only where it overlaps a part it
    // swapped with.
    for (std::size_t i : movedOf(places)) {
        const QRectF a = keptParts[i]->list->bounds();
        for (std::size_t j = 0; j < keptParts.size(); ++j) {
            // Skips pairs that stand in the same order as before; their overlap looks unchanged.
            if (j == i || (j < i) == (places[j] < places[i]))
                continue;
            const QRectF b = keptParts[j]->list->bounds();
            if (a.intersects(b))
                dirty.push_back(a.intersected(b));
        }
    }
    // With no earlier picture there is nothing to compare with, so the whole layer counts as
    // changed.
    c.staticDirtyAll = first;
    c.staticDirty = std::move(dirty);
    // Records which layer the changed areas are relative to, so this has to come before staticSig
    // takes its new value.
    c.staticFrom = c.staticSig;
    c.staticParts = std::move(parts);
    c.staticPic = std::move(pic);
    c.staticSig = sig;
    ++c.staticRecords;
}

// Needs the scene's city. Quads are painted in list order, so later ones such as markings cover
// those before them. Rain and storm wet just roads and sidewalks.
void IsoPainter::drawCityGround(QPainter &p)
{
    const bool wetSky = m_in.env && (m_in.env->sky == Sky::rain || m_in.env->sky == Sky::storm);
    IsoDraw::newPaint(p, m_ctx);
    for (const CityQuad &g : m_in.scene->city->ground) {
        quint32 base = 0xFF2D364A;
        switch (g.kind) {
        case CityGround::base:
            base = 0xFF2D364A;
            break;
        case CityGround::sidewalk:
            base = 0xFF626B80;
            break;
        case CityGround::road:
            base = 0xFF272B36;
            break;
        case CityGround::mark:
            base = 0xFFD7DBE3;
            break;
        case CityGround::park:
            base = 0xFF2B6A3B;
            break;
        case CityGround::plaza:
            base = 0xFF48516C;
            break;
        }
        const bool wet = wetSky && (g.kind == CityGround::road || g.kind == CityGround::sidewalk);
        const QColor c = envColour(QColor::fromRgba(base), wet);
        QPointF q[4];
        rectAt(q, g.x0, g.y0, g.x1, g.y1, 0);
        fillQuad(p, q, c);
        if (g.kind == CityGround::sidewalk)
            strokeQuad(p, q, IsoDraw::shade(c, 0.6), m_ctx.pixelMode ? m_ctx.pixelLine : 1.0);
    }
}

void IsoPainter::drawShell(QPainter &p)
{
    const IsoScene &scene = *m_in.scene;
    double minX, maxX, minY, maxY;
    if (m_in.edit) {
        const IsoRect h = scene.hallRect();
        minX = h.x;
        maxX = h.x + h.w;
        minY = h.y;
        maxY = h.y + h.d;
    } else {
        const IsoViewBounds b = scene.bounds();
        minX = b.x0;
        maxX = b.x1;
        minY = b.y0;
        maxY = b.y1;
    }
    const QColor bg = m_in.background;
    IsoDraw::newPaint(p, m_ctx);
    // The two side faces go 0.4 below the floor at the largest y and the largest x, which makes
    // the floor look like a slab.
    const QPointF frontLeft[4] = {isoProject(minX, maxY, -0.4), isoProject(maxX, maxY, -0.4),
                                  isoProject(maxX, maxY, 0), isoProject(minX, maxY, 0)};
    fillQuad(p, frontLeft, IsoDraw::shade(bg, 0.75));
    const QPointF frontRight[4] = {isoProject(maxX, minY, -0.4), isoProject(maxX, maxY, -0.4),
                                   isoProject(maxX, maxY, 0), isoProject(maxX, minY, 0)};
    fillQuad(p, frontRight, IsoDraw::shade(bg, 0.55));

    QPointF floor[4];
    rectAt(floor, minX, minY, maxX, maxY, 0);
    // Visits the whole-number cells that touch the floor and trims them to its edges. From 0.5 to
    // 2.2 these are cells 0, 1 and 2, the first drawn from 0.5 to 1 and the last from 2 to 2.2.
    const auto eachCell = [&](auto &&fn) {
        for (int i = static_cast<int>(std::floor(minX)); i <= static_cast<int>(std::ceil(maxX)) - 1; ++i) {
            for (int j = static_cast<int>(std::floor(minY)); j <= static_cast<int>(std::ceil(maxY)) - 1; ++j) {
                QPointF q[4];
                rectAt(q, std::max<double>(i, minX), std::max<double>(j, minY), std::min<double>(i + 1, maxX),
                       std::min<double>(j + 1, maxY), 0);
                fn(i, j, q);
            }
        }
    };
    if (m_ctx.pixelMode) {
        const QColor even = IsoDraw::lerp(bg, m_in.accent, 0.12);
        const QColor odd = IsoDraw::lerp(bg, Qt::black, 0.1);
        p.setRenderHint(QPainter::Antialiasing, false);
        // For negative cells the remainder can be -1, which is not 0 and so still counts as odd;
        // the pattern goes on unbroken across zero.
        eachCell([&](int i, int j, const QPointF (&q)[4]) { fillQuad(p, q, (i + j) % 2 == 0 ? even : odd); });
    } else {
        QLinearGradient g(floor[0], floor[2]);
        g.setColorAt(0, IsoDraw::lerp(bg, m_in.accent, 0.16));
        g.setColorAt(1, IsoDraw::lerp(bg, Qt::black, 0.2));
        fillQuad(p, floor, g);
        const QColor chk = alpha(Qt::white, 0.028);
        eachCell([&](int i, int j, const QPointF (&q)[4]) {
            if ((i + j) % 2 == 0)
                fillQuad(p, q, chk);
        });
        // The clip holds the sheen inside the floor and must end with this block, since the wide
        // border drawn later reaches past the floor's edge.
        PainterSave guard(p);
        QPainterPath clip;
        clip.addPolygon(QPolygonF({floor[0], floor[1], floor[2], floor[3]}));
        clip.closeSubpath();
        p.setClipPath(clip, Qt::IntersectClip);
        const QPointF c = isoProject((minX + maxX) / 2, (minY + maxY) / 2, 0);
        const QPointF sheen[4] = {c + QPointF(-260, -90), c + QPointF(-90, -150), c + QPointF(300, 90),
                                  c + QPointF(130, 150)};
        QLinearGradient sg(c + QPointF(-80, -120), c + QPointF(80, 120));
        sg.setColorAt(0, alpha(Qt::white, 0));
        sg.setColorAt(0.5, alpha(Qt::white, 0.045));
        sg.setColorAt(1, alpha(Qt::white, 0));
        fillQuad(p, sheen, sg);
    }
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(QPen(alpha(m_in.ink, 0.07), 0.8));
    // Rounded inwards, so no line leaves the floor: from 0.5 to 2.2 the lines are at 1 and 2.
    for (int i = static_cast<int>(std::ceil(minX)); i <= static_cast<int>(std::floor(maxX)); ++i)
        p.drawLine(isoProject(i, minY, 0), isoProject(i, maxY, 0));
    for (int j = static_cast<int>(std::ceil(minY)); j <= static_cast<int>(std::floor(maxY)); ++j)
        p.drawLine(isoProject(minX, j, 0), isoProject(maxX, j, 0));
    if (!m_ctx.pixelMode)
        strokeQuad(p, floor, alpha(m_in.accent, 0.12), 7, Qt::RoundJoin);
    strokeQuad(p, floor, alpha(m_in.accent, 0.4), 1.6);
}

// Color 0 or less takes a fixed base, color 3 the third palette entry, and numbers above 8 the
// last one. The label is painted by the overlay and so has no place in the key.
void IsoPainter::drawZone(QPainter &p, const IsoPlaced &z)
{
    const QColor base = z.color <= 0 ? QColor::fromRgba(0xFF3A2E5C)
                                     : IsoDraw::shade(kItemPalette[std::min(z.color - 1, 7)], 0.55);
    QPointF q[4];
    rectAt(q, z.x0, z.y0, z.x1, z.y1, 0.02);
    IsoDraw::newPaint(p, m_ctx);
    QLinearGradient g(q[0], q[2]);
    g.setColorAt(0, IsoDraw::shade(base, 1.25));
    g.setColorAt(1, IsoDraw::shade(base, 0.85));
    fillQuad(p, q, g);
    strokeQuad(p, q, alpha(Qt::white, 0.18), 1.2);
    QPointF in[4];
    rectAt(in, z.x0 + 0.18, z.y0 + 0.18, z.x1 - 0.18, z.y1 - 0.18, 0.03);
    strokeQuad(p, in, alpha(Qt::white, 0.1), 1.0);
}

void IsoPainter::drawEditGrid(QPainter &p)
{
    const IsoRect h = m_in.scene->hallRect();
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(QPen(alpha(m_in.accent, 0.16), 0.9));
    // Counts in whole numbers from the hall's rounded edges, so no rounding error builds up and
    // the last line is included.
    for (qint64 i = std::llround(h.x); i <= std::llround(h.x + h.w); ++i)
        p.drawLine(isoProject(i, h.y, 0.01), isoProject(i, h.y + h.d, 0.01));
    for (qint64 j = std::llround(h.y); j <= std::llround(h.y + h.d); ++j)
        p.drawLine(isoProject(h.x, j, 0.01), isoProject(h.x + h.w, j, 0.01));
}

// Two shadows in one: a soft one thrown towards larger x and y, and a tight one right under the
// entry that keeps it from seeming to float.
void IsoPainter::drawShadow(QPainter &p, const IsoPlaced &e)
{
    const bool wetSky = m_in.env && (m_in.env->sky == Sky::rain || m_in.env->sky == Sky::storm);
    const double daylight = m_in.env ? m_in.env->daylight : 0.0;
    IsoDraw::newPaint(p, m_ctx);
    double off, layer, contact;
    if (e.isCity) {
        // The throw grows with height up to a limit. In the city height 3 gives 0.6 and the limit
        // is met at 5.5; in the hall height 1 gives 0.26 and the limit is met at 2.4.
        off = std::min(0.2 * e.height, 1.1);
        layer = 0.07 + 0.03 * daylight;
        contact = 0.1;
    } else {
        off = std::min(0.1 * e.height + 0.16, 0.4);
        layer = 0.08;
        contact = 0.14;
    }
    // A wet sky weakens the thrown shadow and leaves the contact shadow as it is.
    if (wetSky)
        layer *= 0.7;
    // Three quads, each smaller than the one before, make a soft edge: one layer at the rim, three
    // in the middle. In the hall 0.08 three times adds up to about 0.22.
    for (double t : {0.14, 0.07, 0.0}) {
        QPointF q[4];
        rectAt(q, e.x0 - t + off, e.y0 - t + off, e.x1 + t + off, e.y1 + t + off, 0.012);
        fillQuad(p, q, alpha(Qt::black, layer));
    }
    QPointF q[4];
    rectAt(q, e.x0 - 0.04, e.y0 - 0.04, e.x1 + 0.04, e.y1 + 0.04, 0.012);
    fillQuad(p, q, alpha(Qt::black, contact));
}

// Lies at 0.04, a little above the shadows at 0.012, and reaches 0.07 past the entry so that its
// rim shows around the device. A busy device gets twice the fill.
void IsoPainter::drawPlate(QPainter &p, const IsoPlaced &e, const DeviceVisual &v)
{
    const QColor c = QColor::fromRgba(v.color);
    QPointF q[4];
    rectAt(q, e.x0 - 0.07, e.y0 - 0.07, e.x1 + 0.07, e.y1 + 0.07, 0.04);
    IsoDraw::newPaint(p, m_ctx);
    fillQuad(p, q, alpha(c, v.busy ? 0.2 : 0.1));
    strokeQuad(p, q, alpha(c, 0.28), 7, Qt::RoundJoin);
    strokeQuad(p, q, alpha(c, 0.95), 2.2, Qt::RoundJoin);
}

// Prims are painted in the order they are stored, with no sorting here, so they must already be in
// depth order.
void IsoPainter::drawSolids(QPainter &p, const IsoPlaced &e)
{
    if (e.prims.empty())
        return;
    const std::optional<DeviceVisual> v = e.deviceId ? std::optional<DeviceVisual>(visualOf(*e.deviceId)) : std::nullopt;
    const quint32 screen = v ? v->color : 0xFF3B82F6;
    const bool off = v ? v->screenOff : false;
    const auto draw = [&](QPainter &q) {
        for (const Prim &prim : e.prims)
            IsoDraw::drawPrim(q, e.isCity ? tintPrim(prim) : prim, m_ctx, 1.0, screen, off);
    };
    // A dimmed entry is drawn in full into a layer, and the layer is faded to a quarter. Fading
    // prim by prim would let the hidden ones show through.
    if (m_in.dimKeys.contains(e.key)) {
        const IsoFigureRect fr = primsRect(e.prims);
        IsoLayer::paint(p, fr.rect, 0.25, draw);
    } else {
        draw(p);
    }
}
