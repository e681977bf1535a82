/*
 * Draws an animated weather symbol from plain vector shapes, picked by kind, with day and night
 * variants for clear and partly cloudy skies. paint sizes everything as a fraction of the shorter
 * side and combines the shared pieces: sun, moon, cloud and drops. Motion depends on t alone and
 * nothing is kept between frames, so equal inputs give an equal picture. Later shapes cover
 * earlier ones, so the order of the calls decides what lies in front.
 */
#include "features/tv/weather_glyph_painter.h"

#include "core/launcher_palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

QColor rgba(QRgb argb, double opacity = 1)
{
    return PaletteColor::withOpacity(QColor::fromRgba(argb), opacity);
}

// Gives the part above the next lower whole number, so the result stays from 0 up to 1 for
// negative input too: 2.3 gives 0.3 and -0.2 gives 0.8. Falling drops and flakes use it to start
// over.
double frac(double x)
{
    return x - std::floor(x);
}

void disc(QPainter &p, const QPointF &o, double r, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(o, r, r);
}

QPainterPath ovalAt(const QPointF &centre, double w, double h)
{
    QPainterPath path;
    path.addEllipse(centre, w / 2, h / 2);
    return path;
}

} // namespace

// Here w is a unit of size, not the full width: the side ovals reach from -0.61 w to 0.62 w, so
// the cloud spans about 1.23 w. The parts are united into one outline so that no seams or overlaps
// show inside it.
void WeatherGlyphPainter::cloud(QPainter &p, const QPointF &at, double w, const QColor &color,
                                std::optional<QColor> shade) const
{
    QPainterPath outline = ovalAt(at + QPointF(-0.30 * w, 0.05 * w), 0.62 * w, 0.50 * w);
    outline = outline.united(ovalAt(at + QPointF(0.02 * w, -0.12 * w), 0.70 * w, 0.66 * w));
    outline = outline.united(ovalAt(at + QPointF(0.34 * w, 0.06 * w), 0.56 * w, 0.46 * w));
    QPainterPath base;
    const QPointF baseCentre = at + QPointF(0, 0.18 * w);
    base.addRoundedRect(QRectF(baseCentre.x() - 0.49 * w, baseCentre.y() - 0.13 * w, 0.98 * w, 0.26 * w), 0.13 * w,
                        0.13 * w);
    outline = outline.united(base);
    p.setPen(Qt::NoPen);
    // The shade is the same outline moved down by 0.04 w and painted first, so just a thin rim of
    // it shows below the cloud.
    if (shade) {
        p.setBrush(*shade);
        p.drawPath(outline.translated(0, 0.04 * w));
    }
    p.setBrush(color);
    p.drawPath(outline);
}

void WeatherGlyphPainter::sun(QPainter &p, const QPointF &o, double r) const
{
    disc(p, o, 1.9 * r, rgba(0xFFFDE68A, 0.16));
    disc(p, o, 1.45 * r, rgba(0xFFFDE68A, 0.20));
    QPen ray(rgba(0xFFFBBF24), 0.16 * r, Qt::SolidLine, Qt::RoundCap);
    p.setPen(ray);
    for (int k = 0; k < 8; ++k) {
        // Eight rays stand 45 degrees apart and turn together by half a radian per unit of t.
        // Their outer ends swing between 1.45 r and 1.65 r, and adding k keeps neighbouring rays
        // out of step.
        const double angle = k * kPi / 4 + 0.5 * t;
        const QPointF dir(std::cos(angle), std::sin(angle));
        p.drawLine(o + dir * (1.25 * r), o + dir * ((1.55 + 0.1 * std::sin(k + 3 * t)) * r));
    }
    disc(p, o, r, rgba(0xFFFACC15));
    disc(p, o + QPointF(-0.25 * r, -0.25 * r), 0.55 * r, rgba(0xFFFDE68A, 0.8));
}

void WeatherGlyphPainter::moon(QPainter &p, const QPointF &o, double r) const
{
    disc(p, o, 1.7 * r, rgba(0xFFBFDBFE, 0.12));
    QPainterPath full;
    full.addEllipse(o, r, r);
    QPainterPath bite;
    // Cutting a smaller circle, shifted to the upper right, out of the full disc leaves a crescent
    // that is thick at the lower left.
    bite.addEllipse(o + QPointF(0.5 * r, -0.25 * r), 0.85 * r, 0.85 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0xFFE0E7FF));
    p.drawPath(full.subtracted(bite));
    for (int k = 0; k < 4; ++k) {
        // The four stars step to the right and downwards, from (0.9 r, -0.8 r) to (1.95 r, 0.55 r)
        // from the centre, and each twinkles between 40% and full opacity in its own phase.
        const QPointF at = o + QPointF((0.9 + 0.35 * k) * r, -(0.8 - 0.45 * k) * r);
        disc(p, at, 0.07 * r, rgba(0xFFFFFFFF, 0.4 + 0.6 * std::abs(std::sin(1.7 * k + 2 * t))));
    }
}

void WeatherGlyphPainter::drops(QPainter &p, const QPointF &c, double a, int n, const QColor &color, double speed,
                                double yTop) const
{
    for (int k = 0; k < n; ++k) {
        // The offset of 0.37 per drop spreads the drops over the fall. As f runs from 0 to 1 a
        // drop sinks by 0.35 a and fades out completely, which hides its jump back to the top.
        const double f = frac(t * speed + 0.37 * k);
        // Drops spread evenly over 0.6 a: three of them stand at -0.3 a, 0 and 0.3 a. The lower
        // limit of 1 avoids a division by zero for a single drop.
        const double x = c.x() - 0.3 * a + 0.6 * a * k / std::max(n - 1, 1);
        const double y = c.y() + yTop * a + 0.35 * a * f;
        p.setPen(QPen(PaletteColor::withOpacity(color, 0.95 * (1 - f)), 0.035 * a, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, y), QPointF(x - 0.03 * a, y + 0.1 * a));
    }
}

void WeatherGlyphPainter::paint(QPainter &p, const QSizeF &size) const
{
    const double a = std::min(size.width(), size.height());
    if (a <= 0)
        return;
    const QPointF c(size.width() / 2, size.height() / 2);
    // The helpers change pen and brush freely, so the caller's painter state is saved here and
    // restored at the end; each case must therefore leave by break, not return.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (kind) {
    case WxKind::clear:
        if (day)
            sun(p, c, 0.24 * a);
        else
            moon(p, c, 0.28 * a);
        break;
    case WxKind::partly: {
        // The sun or moon is painted first and off centre to the upper left, so the drifting cloud
        // hides part of it.
        const QPointF behind = c + QPointF(-0.14 * a, -0.12 * a);
        if (day)
            sun(p, behind, 0.20 * a);
        else
            moon(p, behind, 0.22 * a);
        cloud(p, c + QPointF(0.08 * a + 0.02 * a * std::sin(t), 0.12 * a), 0.72 * a, rgba(0xFFE2E8F0),
              rgba(0xFF94A3B8));
        break;
    }
    case WxKind::cloudy:
        // The rear cloud is smaller and darker and bobs up and down, while the front one drifts
        // sideways at another pace, which gives depth.
        cloud(p, c + QPointF(-0.1 * a, -0.1 * a + 0.01 * a * std::sin(0.8 * t)), 0.6 * a, rgba(0xFF94A3B8));
        cloud(p, c + QPointF(0.08 * a + 0.02 * a * std::sin(t), 0.1 * a), 0.78 * a, rgba(0xFFE2E8F0),
              rgba(0xFF94A3B8));
        break;
    case WxKind::fog:
        cloud(p, c + QPointF(0, -0.12 * a), 0.7 * a, rgba(0xFF94A3B8));
        p.setPen(Qt::NoPen);
        // Each lower bar is narrower and fainter: widths 0.7, 0.6 and 0.5 of a, opacities 0.8, 0.6
        // and 0.4. Adding k makes them sway one after another.
        for (int k = 0; k < 3; ++k) {
            const double w = (0.7 - 0.1 * k) * a;
            const double h = 0.05 * a;
            const QPointF centre(c.x() + 0.06 * a * std::sin(0.8 * t + k), c.y() + (0.14 + 0.12 * k) * a);
            p.setBrush(rgba(0xFFE2E8F0, 0.8 - 0.2 * k));
            p.drawRoundedRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), h / 2, h / 2);
        }
        break;
    case WxKind::drizzle:
    case WxKind::rain:
        cloud(p, c + QPointF(0, -0.14 * a), 0.8 * a, rgba(0xFF94A3B8), rgba(0xFF64748B));
        drops(p, c, a, kind == WxKind::drizzle ? 3 : 5, rgba(0xFF60A5FA), 1.1);
        break;
    case WxKind::heavyRain:
        cloud(p, c + QPointF(0, -0.14 * a), 0.86 * a, rgba(0xFF64748B), rgba(0xFF475569));
        drops(p, c, a, 8, rgba(0xFF3B82F6), 1.7);
        break;
    case WxKind::snow:
        cloud(p, c + QPointF(0, -0.14 * a), 0.8 * a, rgba(0xFFE2E8F0), rgba(0xFF94A3B8));
        // Flakes start evenly from -0.3 a to 0.3 a and sway a little as they sink. They fade to
        // 20% opacity, not to nothing as the raindrops do.
        for (int k = 0; k < 6; ++k) {
            const double f = frac(0.29 * k + 0.35 * t);
            const QPointF at(c.x() - 0.3 * a + 0.12 * a * k + 0.03 * a * std::sin(k + 2 * t), c.y() + 0.2 * a + 0.32 * a * f);
            disc(p, at, 0.03 * a, rgba(0xFFFFFFFF, 1 - 0.8 * f));
        }
        break;
    case WxKind::thunder: {
        cloud(p, c + QPointF(0, -0.16 * a), 0.86 * a, rgba(0xFF475569), rgba(0xFF334155));
        // Corners are fractions of a measured from the centre, with y pointing down, so the bolt
        // runs from just below the middle to 0.46 a, close to the lower edge at 0.5 a in a square
        // box.
        const QPointF corners[] = {{0.04, 0.04}, {-0.10, 0.26}, {0, 0.26}, {-0.08, 0.46}, {0.14, 0.20}, {0.03, 0.20}};
        QPolygonF bolt;
        for (const QPointF &k : corners)
            bolt << c + k * a;
        p.setPen(Qt::NoPen);
        // The bolt flashes rather than fades: it is fully bright for about 44% of each cycle,
        // which lasts about 1.26 units of t, and dim for the rest.
        p.setBrush(rgba(0xFFFACC15, std::sin(5 * t) > 0.2 ? 1.0 : 0.3));
        p.drawPolygon(bolt);
        break;
    }
    }
    p.restore();
}
