/*
 * Paints boxes, cylinders and spheres as flat shapes at their projected canvas positions.
 * drawModel measures a list, fits it into a size, sorts it by depth and passes each primitive to
 * drawPrim, which picks the routine for its shape. Face colours come from the primitive's own
 * colour through shade, then get their opacity from alphaOf. The helpers leave the painter's pen,
 * brush and anti-aliasing hint changed, so the routines call newPaint again between steps. Pixel
 * mode swaps the gradients for flat tones and adds hard outlines.
 */
#include "features/iso/paint/iso_draw.h"

#include "core/iso/depth_sort.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Used by drawModel when it is given no screen colour. drawPrim has no such fallback, so a screen
// box drawn directly without a colour shows only its dark casing.
constexpr quint32 kDefaultScreen = 0xFF3B82F6;

// Replaces the alpha instead of multiplying it: a colour with alpha 128 passed with a = 1 comes
// out opaque.
QColor alphaOf(const QColor &c, double a)
{
    QColor out = c;
    out.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
    return out;
}

// Uses whatever anti-aliasing hint is current, so a caller that has just stroked must call
// newPaint first.
void fillPoly(QPainter &p, const QPointF *pts, int n, const QBrush &brush)
{
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPolygon(pts, n);
}

// drawPolygon closes the outline, so the corners take the round join and the flat cap never shows.
// The hint set here stays on the painter afterwards.
void strokePoly(QPainter &p, const QPointF *pts, int n, const QColor &c, double width, bool antialias = true)
{
    QPen pen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.drawPolygon(pts, n);
}

void strokeLine(QPainter &p, const QPointF &a, const QPointF &b, const QColor &c, double width, bool antialias)
{
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawLine(a, b);
}

} // namespace

// Channels clamp one by one, so a strong factor can shift the hue as well as brighten: (240, 100,
// 40) at 1.25 gives (255, 125, 50). Black stays black at any factor.
QColor IsoDraw::shade(const QColor &c, double f)
{
    const auto ch = [f](int v) { return std::clamp(static_cast<int>(std::lround(v * f)), 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()), c.alpha());
}

QColor IsoDraw::withAlpha(const QColor &c, double a)
{
    return alphaOf(c, a);
}

// A t outside 0..1 extrapolates and is then clamped per channel. Inside it, 100 towards 255 at
// 0.35 is 154.25, rounded to 154.
QColor IsoDraw::lerp(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](int x, int y) { return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

void IsoDraw::newPaint(QPainter &p, const IsoDrawContext &ctx)
{
    p.setRenderHint(QPainter::Antialiasing, !ctx.pixelMode);
}

void IsoDraw::drawPrim(QPainter &p, const Prim &prim, const IsoDrawContext &ctx, double alpha,
                       std::optional<quint32> screen, bool screenOff)
{
    switch (prim.shape) {
    case PrimShape::box:
        drawBox(p, prim, ctx, alpha, screen, screenOff);
        break;
    case PrimShape::cyl:
        drawCylinder(p, prim, ctx, alpha);
        break;
    case PrimShape::sphere:
        drawSphere(p, prim, ctx, alpha);
        break;
    }
}

// Only the top and the two sides at x + w and y + d are drawn, so the bottom corner below T0 is
// never computed. The order matters: faces first, then pixel outlines, then the lit screen, then
// glow and highlights, each painted over the one before.
void IsoDraw::drawBox(QPainter &p, const Prim &b, const IsoDrawContext &ctx, double a, std::optional<quint32> screen,
                      bool screenOff)
{
    const double zt = b.z + b.h;
    const QPointF T0 = isoProject(b.x, b.y, zt), T1 = isoProject(b.x + b.w, b.y, zt),
                  T2 = isoProject(b.x + b.w, b.y + b.d, zt), T3 = isoProject(b.x, b.y + b.d, zt);
    const QPointF B1 = isoProject(b.x + b.w, b.y, b.z), B2 = isoProject(b.x + b.w, b.y + b.d, b.z),
                  B3 = isoProject(b.x, b.y + b.d, b.z);
    // Both sides list their corners in the same order: outer top, shared top T2, shared bottom B2,
    // outer bottom. The screen code below relies on this to treat either side alike.
    const QPointF left[4] = {T3, T2, B2, B3};
    const QPointF right[4] = {T1, T2, B2, B1};
    const QPointF top[4] = {T0, T1, T2, T3};
    const QColor c = QColor::fromRgba(b.color);

    // The role fixes how far the three faces differ. A normal grey of 100 gives 118 on top, 86 on
    // the left and 64 on the right; glass keeps one colour and varies the opacity instead.
    QColor topC, leftC, rightC;
    switch (b.role) {
    case PrimRole::normal:
        topC = alphaOf(shade(c, 1.18), a);
        leftC = alphaOf(shade(c, 0.86), a);
        rightC = alphaOf(shade(c, 0.64), a);
        break;
    case PrimRole::screen:
        topC = alphaOf(shade(c, 0.25), a);
        leftC = alphaOf(shade(c, 0.20), a);
        rightC = alphaOf(shade(c, 0.15), a);
        break;
    case PrimRole::led:
        topC = alphaOf(shade(c, 1.25), a);
        leftC = alphaOf(c, a);
        rightC = alphaOf(shade(c, 0.80), a);
        break;
    case PrimRole::glass:
        topC = alphaOf(c, 0.5 * a);
        leftC = alphaOf(c, 0.28 * a);
        rightC = alphaOf(c, 0.2 * a);
        break;
    }

    newPaint(p, ctx);
    // Boxes lower than 0.6 get flat sides. On taller ones each side darkens downwards to 0.78 of
    // its tone, so the left side ends near 0.67 of the base colour (0.86 * 0.78). shade keeps
    // alpha, so the end stop is as opaque as the first.
    if (!ctx.pixelMode && b.role == PrimRole::normal && b.h >= 0.6) {
        QLinearGradient lg(T3, B3);
        lg.setColorAt(0, leftC);
        lg.setColorAt(1, shade(leftC, 0.78));
        fillPoly(p, left, 4, lg);
        QLinearGradient rg(T1, B1);
        rg.setColorAt(0, rightC);
        rg.setColorAt(1, shade(rightC, 0.78));
        fillPoly(p, right, 4, rg);
    } else {
        fillPoly(p, left, 4, leftC);
        fillPoly(p, right, 4, rightC);
    }
    fillPoly(p, top, 4, topC);

    if (ctx.pixelMode && b.role != PrimRole::glass) {
        // The outlines go over the fills without anti-aliasing, so they stay hard. The width is in
        // canvas units and therefore scales with the painter's transform.
        const QColor line = alphaOf(shade(c, b.role == PrimRole::led ? 0.5 : 0.28), 0.85 * a);
        strokePoly(p, left, 4, line, ctx.pixelLine, false);
        strokePoly(p, right, 4, line, ctx.pixelLine, false);
        strokePoly(p, top, 4, line, ctx.pixelLine, false);
        if (b.role == PrimRole::normal)
            strokeLine(p, T0, T1, alphaOf(shade(c, 1.45), 0.55 * a), ctx.pixelLine, false);
    }

    if (b.role == PrimRole::screen && screen) {
        // At most one side carries the picture, and the left wins when both fy and fx exceed 0.5.
        // When neither does, the screen faces away and only the casing is seen.
        const bool onLeft = b.fy > 0.5;
        const bool onRight = !onLeft && b.fx > 0.5;
        if (onLeft || onRight) {
            const QPointF F0 = onLeft ? T3 : T1;
            const QPointF F3 = onLeft ? B3 : B1;
            const QPointF *face = onLeft ? left : right;
            const QColor s = QColor::fromRgba(*screen);
            const QColor S = screenOff ? shade(s, 0.12) : s;
            newPaint(p, ctx);
            if (!ctx.pixelMode) {
                QLinearGradient g(F0, F3);
                if (screenOff) {
                    g.setColorAt(0, S);
                    g.setColorAt(1, S);
                } else {
                    g.setColorAt(0, alphaOf(lerp(S, Qt::white, 0.35), a));
                    g.setColorAt(0.35, alphaOf(S, a));
                    g.setColorAt(1, alphaOf(shade(S, 0.55), a));
                }
                fillPoly(p, face, 4, g);
            } else {
                // Face corners: top outer, top inner, bottom inner, bottom outer.
                const QPointF topOuter = F0, topInner = T2, botInner = B2, botOuter = F3;
                // Each band spans stops[k] to stops[k + 1] down the face: the top 30% lightened,
                // the middle plain, the last 34% darkened. A screen that is off uses one tone for
                // all three.
                const double stops[4] = {0, 0.3, 0.66, 1};
                const QColor bands[3] = {
                    alphaOf(screenOff ? S : lerp(S, Qt::white, 0.3), a), alphaOf(S, a),
                    alphaOf(screenOff ? S : shade(S, 0.62), a)};
                // Neighbouring bands share an edge; anti-aliasing would blend both along it and
                // leave a visible seam.
                p.setRenderHint(QPainter::Antialiasing, false);
                for (int k = 0; k < 3; ++k) {
                    const QPointF q[4] = {lerp(topOuter, botOuter, stops[k]), lerp(topInner, botInner, stops[k]),
                                          lerp(topInner, botInner, stops[k + 1]),
                                          lerp(topOuter, botOuter, stops[k + 1])};
                    fillPoly(p, q, 4, bands[k]);
                }
            }
            if (!screenOff) {
                newPaint(p, ctx);
                // A wide faint stroke serves as the glow. It sets the hint itself, hence the
                // newPaint before the glare is filled.
                strokePoly(p, face, 4, alphaOf(s, 0.22 * a), 5, !ctx.pixelMode);
                // The glare hugs the outer edge and narrows downwards, reaching 55% across the
                // face at the top and 20% at the bottom.
                const QPointF glare[4] = {F0, lerp(F0, T2, 0.55), lerp(F3, B2, 0.2), F3};
                newPaint(p, ctx);
                fillPoly(p, glare, 4, alphaOf(Qt::white, 0.07 * a));
            }
        }
    }

    newPaint(p, ctx);
    const bool aa = !ctx.pixelMode;
    switch (b.role) {
    case PrimRole::led:
        strokePoly(p, left, 4, alphaOf(c, 0.3 * a), 5, aa);
        strokePoly(p, top, 4, alphaOf(c, 0.3 * a), 5, aa);
        break;
    case PrimRole::screen:
        break;
    case PrimRole::normal:
    case PrimRole::glass:
        strokePoly(p, top, 4, alphaOf(Qt::white, (b.role == PrimRole::glass ? 0.5 : 0.12) * a), 0.8, aa);
        // T2 to B2 is the edge where the two visible sides meet.
        strokeLine(p, T2, B2, alphaOf(Qt::white, 0.06 * a), 0.8, aa);
        break;
    }
}

// The radius comes from the width alone; depth only moves the centre. A width of 1 gives r =
// 0.707, so an ellipse with half axes of about 22.6 and 11.3, always twice as wide as high.
void IsoDraw::drawCylinder(QPainter &p, const Prim &b, const IsoDrawContext &ctx, double a)
{
    const double cx = b.x + b.w / 2, cy = b.y + b.d / 2;
    const QPointF Cb = isoProject(cx, cy, b.z), Ct = isoProject(cx, cy, b.z + b.h);
    const double r = (b.w / 2) * 1.4142135623730951;
    const double hx = 32 * r, hy = 16 * r;
    const QColor c = QColor::fromRgba(b.color);

    // The union of the column's rectangle and the bottom ellipse.
    QPainterPath body;
    // With the odd-even rule the overlap of rectangle and ellipse would become a hole. simplified
    // then merges both into one contour, so that stroking it draws no line across the inside.
    body.setFillRule(Qt::WindingFill);
    body.addRect(QRectF(QPointF(Ct.x() - hx, Ct.y()), QPointF(Cb.x() + hx, Cb.y())).normalized());
    body.addEllipse(Cb, hx, hy);
    const QPainterPath outline = body.simplified();

    newPaint(p, ctx);
    p.setPen(Qt::NoPen);
    if (!ctx.pixelMode) {
        // Both ends have y = 0, so the tone changes only from left to right.
        QLinearGradient g(QPointF(Cb.x() - hx, 0), QPointF(Cb.x() + hx, 0));
        g.setColorAt(0, alphaOf(shade(c, 0.95), a));
        g.setColorAt(1, alphaOf(shade(c, 0.62), a));
        p.setBrush(g);
        p.drawPath(outline);
    } else {
        p.setBrush(alphaOf(shade(c, 0.95), a));
        p.drawPath(outline);
        p.save();
        // The same outline is filled again in the darker tone, clipped to what lies right of 0.15
        // * hx past the centre. IntersectClip respects a clip the caller has set, and the save and
        // restore keep this one from reaching the outline below.
        p.setClipRect(QRectF(QPointF(Cb.x() + 0.15 * hx, Ct.y() - hy), QPointF(Cb.x() + hx + 1, Cb.y() + hy)),
                      Qt::IntersectClip);
        p.setBrush(alphaOf(shade(c, 0.62), a));
        p.drawPath(outline);
        p.restore();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alphaOf(shade(c, 0.3), 0.85 * a), ctx.pixelLine));
        p.drawPath(outline);
    }
    if (b.role == PrimRole::led) {
        newPaint(p, ctx);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alphaOf(c, 0.3 * a), 6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPath(outline);
    }
    // The cap comes after the body because it has to cover the body's straight top edge.
    newPaint(p, ctx);
    p.setPen(Qt::NoPen);
    p.setBrush(alphaOf(shade(c, b.role == PrimRole::led ? 1.35 : 1.2), a));
    p.drawEllipse(Ct, hx, hy);
    if (ctx.pixelMode) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alphaOf(shade(c, 0.3), 0.85 * a), ctx.pixelLine));
        p.drawEllipse(Ct, hx, hy);
    }
}

// The width alone sets the radius (20 units for a width of 1); depth and height only place the
// centre.
void IsoDraw::drawSphere(QPainter &p, const Prim &b, const IsoDrawContext &ctx, double a)
{
    const QPointF C = isoProject(b.x + b.w / 2, b.y + b.d / 2, b.z + b.h / 2);
    const double R = 20 * b.w;
    const QColor c = QColor::fromRgba(b.color);
    newPaint(p, ctx);
    p.setPen(Qt::NoPen);
    if (!ctx.pixelMode) {
        // The light sits up and to the left. The far rim is about 1.53 * R from there, just past
        // the gradient's radius, so it takes the darkest stop.
        QRadialGradient g(C + QPointF(-0.35 * R, -0.40 * R), 1.5 * R);
        g.setColorAt(0, alphaOf(shade(c, 1.45), a));
        g.setColorAt(0.5, alphaOf(c, a));
        g.setColorAt(1, alphaOf(shade(c, 0.55), a));
        p.setBrush(g);
        p.drawEllipse(C, R, R);
        return;
    }
    // Three discs stand in for the gradient, each smaller, lighter and further to the upper left.
    // Each stays within the last: the middle one reaches about 0.18 * R + 0.78 * R, short of the
    // rim.
    p.setBrush(alphaOf(shade(c, 0.6), a));
    p.drawEllipse(C, R, R);
    p.setBrush(alphaOf(c, a));
    p.drawEllipse(C + QPointF(-0.12 * R, -0.14 * R), 0.78 * R, 0.78 * R);
    p.setBrush(alphaOf(shade(c, 1.45), a));
    p.drawEllipse(C + QPointF(-0.30 * R, -0.36 * R), 0.34 * R, 0.34 * R);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alphaOf(shade(c, 0.3), 0.85 * a), ctx.pixelLine));
    p.drawEllipse(C, R, R);
}

void IsoDraw::drawModel(QPainter &p, const QSizeF &size, const Prims &prims, const IsoDrawContext &ctx,
                        std::optional<quint32> screen)
{
    if (prims.empty())
        return;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Prim &q : prims) {
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick the low or high side on each axis, giving all eight corners.
            // Cylinders and spheres are measured by their enclosing box too.
            const QPointF pt = isoProject(q.x + ((i & 1) ? q.w : 0), q.y + ((i & 2) ? q.d : 0), q.z + ((i & 4) ? q.h : 0));
            minX = std::min(minX, pt.x());
            maxX = std::max(maxX, pt.x());
            minY = std::min(minY, pt.y());
            maxY = std::max(maxY, pt.y());
        }
    }
    // The lower limit avoids a division by zero when everything projects onto a line or a point.
    const double spanX = std::max(maxX - minX, 1e-9), spanY = std::max(maxY - minY, 1e-9);
    // The tighter direction decides: a 50 by 200 extent in a 106 by 106 size gives min(2, 0.5) =
    // 0.5.
    const double k = std::min((size.width() - 6) / spanX, (size.height() - 6) / spanY);
    p.save();
    // The translation is set before the scale and so is not scaled itself. That is why the
    // extent's centre is multiplied by k here: it then lands on the middle of size.
    p.translate(size.width() / 2 - (minX + maxX) / 2 * k, size.height() / 2 - (minY + maxY) / 2 * k);
    p.scale(k, k);
    const Prims ordered =
        depthSort(prims, [](const Prim &q) { return IsoBox{q.x, q.x + q.w, q.y, q.y + q.d, q.z}; });
    for (const Prim &q : ordered)
        drawPrim(p, q, ctx, 1.0, screen.value_or(kDefaultScreen), false);
    p.restore();
}
