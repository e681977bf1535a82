// Guests and city traffic painted into the cached picture as if they stood in
// its depth order: the figure, then every entry in front of it again,
// clipped to the figure; lamp glows and chimney smoke.
#include "features/iso/paint/iso_painter.h"

#include "core/iso/npc_director.h"
#include "features/iso/paint/iso_recorder.h"
#include "features/iso/paint/painter_save.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

QColor alpha(const QColor &c, double a)
{
    return IsoDraw::withAlpha(c, a);
}

bool overlaps(const QRectF &a, const QRectF &b)
{
    return a.right() > b.left() && b.right() > a.left() && a.bottom() > b.top() && b.bottom() > a.top();
}

// Half-open test: the left and top edges belong to the rectangle, the right and bottom ones do
// not.
bool holds(const QRectF &r, const QPointF &pt)
{
    return pt.x() >= r.left() && pt.x() < r.right() && pt.y() >= r.top() && pt.y() < r.bottom();
}

// Weakens the shadows of city actors under a covered sky. The return after the switch covers a
// value outside the listed cases.
double skyFactor(Sky sky)
{
    switch (sky) {
    case Sky::clear:
        return 1.0;
    case Sky::cloudy:
        return 0.9;
    case Sky::fog:
        return 0.88;
    case Sky::rain:
        return 0.8;
    case Sky::storm:
        return 0.68;
    case Sky::snow:
        return 0.95;
    }
    return 1.0;
}

// Stands in when the input carries no environment. Its full daylight keeps the lamp glows in
// paintCity off.
IsoEnv defaultEnv()
{
    IsoEnv e;
    e.daylight = 1.0;
    e.sky = Sky::clear;
    e.rain = 0.6;
    e.cloud = 0.2;
    return e;
}

} // namespace

void IsoPainter::paintGuest(QPainter &p, const NpcFrame &f, const QRectF &visible, double t)
{
    const int rot = m_in.scene->rot;
    // The figure is modelled in a unit cell: it is turned to its facing inside that cell, moved so
    // that the cell's centre lands on (f.x, f.y), and only then turned with the grid into the
    // view.
    Prims prims = rotatePrims(f.prims(), f.face, 1, 1);
    prims = movePrims(std::move(prims), f.x - 0.5, f.y - 0.5);
    prims = rotatePrims(prims, rot, isoGridW, isoGridH);
    // toView works on rectangles, so the guest's point goes through as a tiny one centred on it,
    // and the centre is read back.
    const IsoRect pt = toView(IsoRect{f.x - 0.01, f.y - 0.01, 0.02, 0.02}, rot);
    const double px = pt.x + pt.w / 2, py = pt.y + pt.d / 2;
    if (!m_ctx.pixelMode) {
        IsoDraw::newPaint(p, m_ctx);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Qt::black, 0.3 * f.alpha));
        p.drawEllipse(isoProject(px, py, 0) + QPointF(1.5, 1.0), 12.5, 5.5);
    }
    const IsoFigureRect fr = primsRect(prims);
    if (overlaps(fr.rect, visible)) {
        // The key holds what sets the pose apart and leaves out the position, so a walking guest
        // keeps its key from cell to cell. With a key, paintFigure asks orderedPrims for the order
        // instead of sorting.
        const QString key = QStringLiteral("n%1:%2:%3:%4:%5")
                                .arg(static_cast<int>(f.kind))
                                .arg(f.face)
                                .arg(f.walking ? 1 : 0)
                                .arg(static_cast<int>(f.activity))
                                .arg(prims.size());
        paintFigure(p, prims, fr, f.alpha, t, key);
    }
    // Speech is only noted here, at a point 1.55 above the floor, and not while the guest is
    // fading. This happens even if the figure itself lies outside the visible part.
    if (f.speech && f.alpha > 0.9)
        m_bubbles.emplace_back(isoProject(px, py, 1.55), f);
}

// Paints the figure over the finished scene, then repaints the entries in front of it, clipped to
// the figure's rectangle. The t passed in should be the one paintAnimated uses, so that group
// pictures are found in the cache rather than rebuilt.
void IsoPainter::paintFigure(QPainter &p, const Prims &prims, const IsoFigureRect &fr, double a, double t,
                             const std::optional<QString> &orderKey)
{
    const Prims ordered = orderKey ? orderedPrims(*orderKey, prims)
                                   : depthSort(prims, [](const Prim &q) {
                                         return IsoBox{q.x, q.x + q.w, q.y, q.y + q.d, q.z};
                                     });
    for (const Prim &q : ordered)
        IsoDraw::drawPrim(p, q, m_ctx, a);

    IsoPaintCache &c = *m_cache;
    const IsoScene &scene = *m_in.scene;
    // Item pictures are kept by entry key; the tint of the city's depends
    // on the environment, the lines on the pixel style.
    const quint64 key = envKey(m_in.env) * 1000003ULL ^
                        (m_ctx.pixelMode ? std::bit_cast<quint64>(m_ctx.pixelLine) : 0);
    if (c.itemPicsKey != key) {
        c.clearItemPictures();
        c.itemPicsKey = key;
    }
    PainterSave guard(p);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Without the clip, each repainted entry would also cover neighbours outside the figure.
    // Intersecting keeps a clip the caller has already set.
    p.setClipRect(fr.rect, Qt::IntersectClip);
    for (std::size_t i = 0; i < scene.placed.size(); ++i) {
        const IsoPlaced &o = scene.placed[i];
        const int j = static_cast<int>(i);
        if (o.prims.empty())
            continue;
        // An entry counts as in front once it starts at or beyond the figure's far edge in x or in
        // y. The 0.01 absorbs rounding where they touch: with farX = 3 and farY = 2, an entry at
        // (2.995, 0) is repainted and one at (2.5, 1) is skipped.
        if (o.x0 < fr.farX - 0.01 && o.y0 < fr.farY - 0.01)
            continue;
        auto rit = c.itemRects.find(j);
        if (rit == c.itemRects.end())
            rit = c.itemRects.insert(j, entryRect(o, o.height));
        if (!overlaps(*rit, fr.rect))
            continue;
        if (o.deviceId) {
            const DeviceVisual v = visualOf(*o.deviceId);
            const auto pit = m_in.players.constFind(*o.deviceId);
            // The same condition as in groupPeople: an occupied device comes back with its
            // players, any other as bare primitives in its status colour.
            if (v.busy && pit != m_in.players.constEnd() && !pit->empty() && o.model) {
                drawGroup(p, groupPicture(j, o, v, *pit, t));
            } else {
                for (const Prim &q : o.prims)
                    IsoDraw::drawPrim(p, q, m_ctx, 1.0, v.color, v.screenOff);
            }
            continue;
        }
        if (o.kind == ItemKind::cashier || o.kind == ItemKind::office) {
            drawGroup(p, groupPicture(j, o, staffVisual(), staffOf(j, o), t));
            continue;
        }
        const quint64 entry = entryKey(j);
        auto pic = c.itemPics.find(entry);
        if (pic == c.itemPics.end()) {
            IsoRecorder rec;
            {
                QPainter q(&rec);
                for (const Prim &prim : o.prims)
                    IsoDraw::drawPrim(q, o.isCity ? tintPrim(prim) : prim, m_ctx, 1.0);
            }
            ++c.itemRecords;
            pic = c.itemPics.emplace(entry, IsoItemPic{rec.take(), IsoKeptImage(), 0});
        }
        pic->image.drawList(p, pic->picture);
        // The strip's light changes with t, so it is painted fresh on top and not kept in the
        // picture.
        if (o.kind == ItemKind::ledStrip)
            paintLedStrip(p, j, o, t);
    }
}

void IsoPainter::paintCity(QPainter &p, const QRectF &visible, double t)
{
    const IsoScene &scene = *m_in.scene;
    if (!scene.city)
        return;
    const IsoEnv E = m_in.env ? *m_in.env : defaultEnv();
    for (const CityActor &actor : scene.city->life.actorsAt(t)) {
        // An actor, lamp or smoke source is tested by two points, on the floor and one unit above
        // it, which is cheaper than building its bounds.
        if (!holds(visible, isoProject(actor.x, actor.y, 0)) && !holds(visible, isoProject(actor.x, actor.y, 1)))
            continue;
        Prims prims = actor.prims;
        if (m_in.env) {
            for (Prim &q : prims)
                q = tintPrim(q);
        }
        paintCityActor(p, prims, visible, E, t);
    }
    if (E.daylight < 0.7) {
        // The glow fades in as daylight drops below 0.7: 0.17 at 0.35, and 0.34 in full darkness.
        const double a = (0.7 - E.daylight) / 0.7 * 0.34;
        IsoDraw::newPaint(p, m_ctx);
        p.setPen(Qt::NoPen);
        for (const auto &lamp : scene.city->lamps) {
            const double lx = lamp[0], ly = lamp[1];
            if (!holds(visible, isoProject(lx, ly, 0)) && !holds(visible, isoProject(lx, ly, 1)))
                continue;
            // The 43.2 pixels are a height of 1.2 at 36 pixels per unit.
            const QPointF c((lx - ly) * 32, (lx + ly) * 16 - 43.2);
            QRadialGradient g(c, 34);
            g.setColorAt(0, alpha(QColor::fromRgba(0xFFFDE68A), a));
            // The outer stop has the same colour with zero alpha, so the gradient fades without
            // shifting in hue.
            g.setColorAt(1, QColor::fromRgba(0x00FDE68A));
            p.setBrush(g);
            p.drawEllipse(c, 34, 34);
        }
    }
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(Qt::NoPen);
    // Despite the name lights(), these points give off smoke: five white puffs each, spread evenly
    // over one cycle.
    for (const auto &pt : scene.city->lights()) {
        const double x = pt[0], y = pt[1], z = pt[2];
        if (!holds(visible, isoProject(x, y, 0)) && !holds(visible, isoProject(x, y, 1)))
            continue;
        for (int k = 0; k < 5; ++k) {
            // m is a puff's age from 0 to 1. Over it the puff rises 44 pixels, grows from radius 3
            // to 12 and fades out, so the restart at 0 is not abrupt above. For k = 2, t = 0, x =
            // 1 it is 0.77.
            double m = std::fmod(k / 5.0 + 0.22 * t + 0.37 * x, 1.0);
            if (m < 0)
                m += 1;
            const double s = std::sin(1.7 * k + 0.9 * t + y);
            const QPointF c((x - y) * 32 + 5 * s * m + 7 * m, (x + y) * 16 - 36 * z - 44 * m);
            const double r = 9 * m + 3;
            p.setBrush(alpha(Qt::white, (1 - m) * 0.2 * (0.5 * E.daylight + 0.5)));
            p.drawEllipse(c, r, r);
        }
    }
}

void IsoPainter::paintCityActor(QPainter &p, const Prims &prims, const QRectF &visible, const IsoEnv &E, double t)
{
    const IsoFigureRect fr = primsRect(prims);
    if (prims.empty() || !overlaps(fr.rect, visible))
        return;
    // primsRect supplies the far corner only; the near one is found here, so the shadow can be
    // centred under the footprint.
    double nearX = 1e300, nearY = 1e300;
    for (const Prim &q : prims) {
        nearX = std::min(nearX, q.x);
        nearY = std::min(nearY, q.y);
    }
    const QPointF c = isoProject((nearX + fr.farX) / 2, (nearY + fr.farY) / 2, 0) + QPointF(2, 3);
    const double w = 0.9 * fr.rect.width(), h = std::max(0.32 * fr.rect.width(), 7.0);
    // The shadow is darkest at 0.28 in full, clear daylight and falls to about 0.18 in a storm at
    // night; the constant half keeps it from vanishing.
    const double a = ((0.58 * E.daylight + 0.42) * skyFactor(E.sky) * 0.5 + 0.5) * 0.28;
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(Qt::black, a));
    p.drawEllipse(c, w / 2, h / 2);
    // No order key is given, so the primitives are depth sorted on each call.
    paintFigure(p, prims, fr, 1.0, t);
}
