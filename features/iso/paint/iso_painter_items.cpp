// Animated items: screen contents of the TV and the desks, LED strips with
// their wall wash, neon glow; the hall's dust.
#include "features/iso/paint/iso_painter.h"

#include "features/iso/paint/iso_recorder.h"
#include "features/iso/paint/painter_save.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// ARGB values, alpha first. An entry's color n picks element n - 1, and ledColor clamps the index,
// so color 12 gives the last element rather than reading past the end.
constexpr quint32 kItemPalette[8] = {0xFF7C5CFF, 0xFF22D3EE, 0xFFEC4899, 0xFF34D399,
                                     0xFFF59E0B, 0xFFEF4444, 0xFF3B82F6, 0xFF94A3B8};

// Based on floor, so the result also stays non-negative for negative input: frac(-0.25) is 0.75.
double frac(double v)
{
    return v - std::floor(v);
}

// fmod keeps the sign of v, so a negative remainder is lifted by m: posMod(-30, 360) gives 330.
double posMod(double v, double m)
{
    const double r = std::fmod(v, m);
    return r < 0 ? r + m : r;
}

QColor alpha(const QColor &c, double a)
{
    return IsoDraw::withAlpha(c, a);
}

QPointF L(const QPointF &a, const QPointF &b, double s)
{
    return a + (b - a) * s;
}

} // namespace

// Colour of a strip at place u (0 to 1 along it) and time t. A set color is mixed 18 to 32 %
// towards white in a travelling wave; color 0 runs through the hues instead.
QColor IsoPainter::ledColor(const IsoPlaced &e, double u, double t)
{
    if (e.color != 0) {
        const QColor base = QColor::fromRgba(kItemPalette[std::clamp(e.color - 1, 0, 7)]);
        return IsoDraw::lerp(base, Qt::white, (0.5 * std::sin(2.2 * t + 5 * u) + 0.5) * 0.14 + 0.18);
    }
    // The start corner shifts the hue, so strips in different places tend to differ. With t 1, u
    // 0.5, x0 2 and y0 3 the hue is 62 + 150 + 34 + 33 = 279, hp is 4.65, and the fifth branch
    // gives about (182, 46, 255).
    const double hue = posMod(62 * t + 300 * u + 17 * e.x0 + 11 * e.y0, 360);
    // HSV to RGB, saturation 0.82, value 1.
    const double s = 0.82, v = 1.0;
    const double c = v * s;
    const double hp = hue / 60;
    const double x = c * (1 - std::abs(std::fmod(hp, 2) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c;
        g = x;
    } else if (hp < 2) {
        r = x;
        g = c;
    } else if (hp < 3) {
        g = c;
        b = x;
    } else if (hp < 4) {
        g = x;
        b = c;
    } else if (hp < 5) {
        r = x;
        b = c;
    } else {
        r = c;
        b = x;
    }
    const double m = v - c;
    const auto ch = [m](double k) { return std::clamp(static_cast<int>(std::lround((k + m) * 255)), 0, 255); };
    return QColor(ch(r), ch(g), ch(b));
}

// u runs along the longer side, a square counting as along x, with 0.04 left free at each end;
// across is measured on the other axis. For x 2 to 6 and y 3 to 4, u 0.5 and across 0.5 give (4,
// 3.5). The alongX test in washPicture must stay the same as this one.
QPointF IsoPainter::stripPoint(const IsoPlaced &e, double u, double z, double across)
{
    const double len = e.x1 - e.x0, dep = e.y1 - e.y0;
    if (len >= dep)
        return isoProject(e.x0 + 0.04 + u * (len - 0.08), e.y0 + across, z);
    return isoProject(e.x0 + across, e.y0 + 0.04 + u * (dep - 0.08), z);
}

void IsoPainter::paintItemEffects(QPainter &p, int j, const IsoPlaced &e, double t)
{
    if (!e.kind)
        return;
    switch (*e.kind) {
    case ItemKind::cashier:
    case ItemKind::office: {
        const QColor c = QColor::fromRgba(*e.kind == ItemKind::cashier ? 0xFF86EFAC : 0xFF93C5FD);
        // Prims without a screen quad are skipped. The staff group is drawn after this loop, so a
        // figure in front covers the screen.
        for (const Prim &q : e.prims) {
            if (const auto quad = q.screenQuad())
                paintScreenContent(p, *quad, e, c, t);
        }
        drawGroup(p, groupPicture(j, e, staffVisual(), staffOf(j, e), t));
        break;
    }
    case ItemKind::tv:
        for (const Prim &q : e.prims) {
            if (const auto quad = q.screenQuad())
                paintScreenContent(p, *quad, e, QColor::fromRgba(0xFFFDE68A), t);
        }
        break;
    case ItemKind::ledStrip:
        paintLedStrip(p, j, e, t);
        break;
    case ItemKind::neon:
        paintNeon(p, e, t);
        break;
    default:
        break;
    }
}

// q goes round the face: q[0] to q[1] is the edge at v 0, and q[3] to q[2] the edge at v 1.
// Another corner order would twist the bars.
void IsoPainter::paintScreenContent(QPainter &p, const std::array<QPointF, 4> &q, const IsoPlaced &e,
                                    const QColor &c, double t)
{
    // Every bar spans u 0.08..0.92 and v 0..1 of the face, so it lies inside
    // the face: no clip is needed.
    const auto at = [&](double u, double v) { return L(L(q[0], q[1], u), L(q[3], q[2], u), v); };
    PainterSave guard(p);
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(c, 0.4));
    for (int i = 0; i < 5; ++i) {
        // The bars start a fifth of the face apart and wrap at its end. For i 2, t 1 and x0 0 the
        // bar starts at 0.4 + 0.35 = 0.75.
        const double v = posMod(i / 5.0 + 0.35 * t + 0.13 * e.x0, 1);
        // The sine leaves 0.1 to 0.9 before scaling, so u2 stays within 0.164 to 0.836 and a bar
        // cannot shrink to nothing.
        const double u2 = (0.4 * std::sin(2.1 * i + 1.7 * t + e.y0) + 0.5) * 0.84 + 0.08;
        // A bar that reaches the end of the face is cut there, not continued at the start: v 0.95
        // ends at 1.0, not 1.04.
        const double vEnd = std::min(v + 0.09, 1.0);
        const QPointF bar[4] = {at(0.08, v), at(u2, v), at(u2, vEnd), at(0.08, vEnd)};
        p.drawPolygon(bar, 4);
    }
    p.setBrush(alpha(Qt::white, 0.04 + 0.05 * (0.5 * std::sin(19 * t + e.x0) + 0.5)));
    p.drawPolygon(q.data(), 4);
}

void IsoPainter::paintNeon(QPainter &p, const IsoPlaced &e, double t)
{
    const QColor b = QColor::fromRgba(e.prims.empty() ? 0xFFEC4899 : e.prims.front().color);
    const QPointF centre = isoProject((e.x0 + e.x1) / 2, (e.y0 + e.y1) / 2, 0.8);
    // The product passes 0.88 just when both sines are near 1 or both near -1, which makes the
    // dips short and irregular.
    const double g = std::sin(13 * t + 3 * e.x0) * std::sin(7.3 * t + e.y0) > 0.88 ? 0.35 : 1.0;
    const double breathe = 0.8 + 0.2 * std::sin(2 * t + e.x0);
    // The three discs kept as one soft sprite, faded by flicker and breath.
    PainterSave guard(p);
    p.translate(centre);
    // Flicker and breath act on the painter's opacity, not on the sprite, so the key needs no time
    // in it and the same pixels serve from frame to frame.
    p.setOpacity(p.opacity() * g * breathe);
    const QColor rgb(b.red(), b.green(), b.blue());
    drawSprite(p, spriteKey(1, rgb.rgba(), 0, 0), true, [&](QPainter &q) {
        IsoDraw::newPaint(q, m_ctx);
        q.setPen(Qt::NoPen);
        // Radii 12, 23 and 34 with alphas 0.2, 0.145 and 0.09; the discs overlap, so the glow is
        // strongest in the middle.
        for (int i = 0; i < 3; ++i) {
            const double r = 12 + 11 * i;
            q.setBrush(alpha(rgb, 0.2 - 0.055 * i));
            q.drawEllipse(QPointF(0, 0), r, r);
        }
    });
}

void IsoPainter::paintLedStrip(QPainter &p, int j, const IsoPlaced &e, double t)
{
    if (e.prims.empty())
        return;
    // Reading front() relies on the empty check above, and so does washPicture, which reads it
    // without a check of its own.
    const double z = e.prims.front().z + 0.1;
    const QPointF a = stripPoint(e, 0, z, 0.5), b = stripPoint(e, 1, z, 0.5);
    if (!m_ctx.pixelMode) {
        // The reference points into the washPics hash and holds until that hash is changed, so it
        // is used up at once. The wash goes first to lie under the band.
        IsoWashPic &wash = washPicture(j, e, t);
        wash.image.drawList(p, wash.picture);
    }
    // The band, its halo, core and highlight are kept as pixels for each
    // 1/24 s step, like the player groups.
    IsoPaintCache &c = *m_cache;
    const int frame = static_cast<int>(std::floor(24 * t));
    // Outside pixel mode the line gets wider as the zoom falls, within limits: zoom 0.5 gives 5.2,
    // zoom 1 is raised to 3.2 and zoom 0.25 is held at 7.
    const double core = m_ctx.pixelMode ? m_ctx.pixelLine * 1.6 : std::clamp(2.6 / m_in.zoom, 3.2, 7.0);
    // The width is part of the look, rounded to 1/4096, so a zoom that changes it records the
    // strip again even within the same frame step.
    const quint64 look = spriteKey(8, 0, std::llround(core * 4096), 0);
    const quint64 key = entryKey(j);
    auto it = c.ledPics.find(key);
    if (it == c.ledPics.end() || it->frame != frame || it->look != look) {
        // Colours use the start of the step, not t itself, so the kept pixels do not depend on
        // when within the step they were recorded.
        const double ft = frame / 24.0;
        IsoRecorder rec;
        {
            QPainter q(&rec);
            QLinearGradient band(a, b);
            QLinearGradient halo(a, b);
            for (int i = 0; i <= 12; ++i) {
                const QColor col = ledColor(e, i / 12.0, ft);
                band.setColorAt(i / 12.0, col);
                halo.setColorAt(i / 12.0, alpha(col, 0.22));
            }
            IsoDraw::newPaint(q, m_ctx);
            if (!m_ctx.pixelMode) {
                // Three translucent strokes stacked from wide to narrow: the rim gets one layer of
                // 0.22, the middle all three, about 0.53 together.
                for (double w : {22.0, 15.0, 9.0}) {
                    q.setPen(QPen(QBrush(halo), w, Qt::SolidLine, Qt::RoundCap));
                    q.drawLine(a, b);
                }
            }
            q.setPen(QPen(QBrush(band), core, Qt::SolidLine, Qt::RoundCap));
            q.drawLine(a, b);
            q.setPen(QPen(alpha(Qt::white, 0.9), m_ctx.pixelMode ? m_ctx.pixelLine * 0.8 : 1.2, Qt::SolidLine,
                          Qt::RoundCap));
            q.drawLine(a, b);
        }
        IsoWashPic pic;
        pic.picture = rec.take();
        pic.frame = frame;
        pic.look = look;
        ++c.washRecords;
        it = c.ledPics.emplace(key, std::move(pic));
    }
    it->image.drawList(p, it->picture);
}

// Returns the kept wash of entry j, recorded again when the 1/12 s step changes, half the rate of
// the band. Zoom and pixel line are not compared because nothing drawn here reads them. The entry
// must have at least one prim.
IsoWashPic &IsoPainter::washPicture(int j, const IsoPlaced &e, double t)
{
    IsoPaintCache &c = *m_cache;
    const int frame = static_cast<int>(std::floor(12 * t));
    const quint64 key = entryKey(j);
    auto it = c.washPics.find(key);
    if (it != c.washPics.end() && it->frame == frame)
        return *it;
    const bool alongX = (e.x1 - e.x0) >= (e.y1 - e.y0);
    const double len = std::max(e.x1 - e.x0, e.y1 - e.y0);
    const double z0 = e.prims.front().z;
    // About 2.5 slices per unit of length, within 6 to 24: length 4 gives 10, length 1 is raised
    // to 6 and length 20 is held at 24.
    const int n = std::clamp(static_cast<int>(std::lround(2.5 * len)), 6, 24);
    const double ft = frame / 12.0;
    IsoRecorder rec;
    {
        QPainter q(&rec);
        q.setRenderHint(QPainter::Antialiasing, true);
        q.setPen(Qt::NoPen);
        for (int i = 0; i < n; ++i) {
            // Each slice reaches 0.012 into the next so that no seam shows, and the last stops at
            // 1. With n 10, slice 3 spans 0.3 to 0.412.
            const double u0 = double(i) / n, u1 = std::min(double(i + 1) / n + 0.012, 1.0), um = (u0 + u1) / 2;
            const QColor col = ledColor(e, um, ft);
            // One quad goes up and one down from the same edge, each fading from 0.24 to nothing
            // over 0.55 of height.
            for (int dir : {1, -1}) {
                const double v = z0 + 0.06, w = v + 0.55 * dir;
                const QPointF poly[4] = {stripPoint(e, u0, v, 0.68), stripPoint(e, u1, v, 0.68),
                                         stripPoint(e, u1, w, 0.68), stripPoint(e, u0, w, 0.68)};
                QLinearGradient g(stripPoint(e, um, v, 0.68), stripPoint(e, um, w, 0.68));
                g.setColorAt(0, alpha(col, 0.24));
                g.setColorAt(1, alpha(col, 0));
                q.setBrush(g);
                q.drawPolygon(poly, 4);
            }
        }
        const QColor col = ledColor(e, 0.5, ft);
        const QPointF centre = isoProject((e.x0 + e.x1) / 2 + (alongX ? 0 : 0.9), (e.y0 + e.y1) / 2 + (alongX ? 0.9 : 0), 0.02);
        // The pool on the floor is a circle of diameter L2 squashed by the scale, so one radial
        // gradient fits it. A strip of length 4 along x gives L2 136 and a y scale of 0.225, so
        // 136 by 30.6.
        const double L2 = (alongX ? len : 1.8) * 34;
        q.translate(centre);
        q.scale(1, (alongX ? 1.8 : len) * 17 / L2);
        QRadialGradient g(QPointF(0, 0), L2 / 2);
        g.setColorAt(0, alpha(col, 0.2));
        g.setColorAt(1, alpha(col, 0));
        q.setBrush(g);
        q.drawEllipse(QPointF(0, 0), L2 / 2, L2 / 2);
    }
    IsoWashPic pic;
    pic.picture = rec.take();
    pic.frame = frame;
    ++c.washRecords;
    it = c.washPics.emplace(key, std::move(pic));
    return *it;
}

// Keeps no state: each speck's place follows from its index and t alone, so skipped frames or a
// jump in time do no harm.
void IsoPainter::paintDust(QPainter &p, const QRectF &V, double t)
{
    const IsoViewBounds B = m_in.scene->bounds();
    if (B.x1 <= B.x0)
        return;
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 18; ++i) {
        // pr is the speck's progress from 0 to 1, at 0.018 to 0.030 per unit of t depending on the
        // index.
        const double pr = frac(0.618 * i + (0.018 + 0.004 * (i & 3)) * t);
        const double gx = B.x0 + 0.5 + frac(0.7548776 * i + 0.04 * std::sin(0.05 * t + i)) * (B.x1 - B.x0 - 1);
        const double gy = B.y0 + 0.5 + frac(0.5698403 * i + 0.04 * std::cos(2 * i + 0.04 * t)) * (B.y1 - B.y0 - 1);
        const double sx = (gx - gy) * 32 + 3 * std::sin(i + 0.7 * t);
        // Projected by hand; the height rises from 0.35 to 1.85 as pr goes from 0 to 1, and screen
        // y falls with it.
        const double sy = (gx + gy) * 16 - (1.5 * pr + 0.35) * 36;
        if (!(V.left() <= sx && sx < V.right() && V.top() <= sy && sy < V.bottom()))
            continue;
        const double r = 1.1 + 0.4 * (i % 3);
        // The sine is zero at both ends of pr, which hides the jump when a speck starts over from
        // the floor.
        p.setBrush(alpha(Qt::white, 0.22 * std::sin(M_PI * pr)));
        p.drawEllipse(QPointF(sx, sy), r, r);
    }
}
