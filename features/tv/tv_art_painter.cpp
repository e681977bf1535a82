/*
 * Draws an animated background as a pure function of art, t and the size, with no state carried
 * between frames. paint lays down the gradient and the dots, then hands over to one motif
 * function. The motifs measure themselves in S, a length derived from the size, so they scale with
 * the box, while pen widths and some corner radii are fixed. They change the painter's pen and
 * brush freely and rely on paint's save and restore to undo it.
 */
#include "features/tv/tv_art_painter.h"

#include "core/launcher_palette.h"
#include "features/tv/tv_random.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

QColor rgba(QRgb argb, double opacity = 1)
{
    return PaletteColor::withOpacity(QColor::fromRgba(argb), opacity);
}

double frac(double x)
{
    return x - std::floor(x);
}

// std::fmod keeps the sign of a, so a negative result is moved up by m: -30 with m = 200 gives
// 170.
double positiveMod(double a, double m)
{
    const double r = std::fmod(a, m);
    return r < 0 ? r + m : r;
}

constexpr std::array<std::pair<QRgb, QRgb>, 6> kPairs = {{{0xFF0F766E, 0xFF312E81},
                                                           {0xFFBE185D, 0xFF4C1D95},
                                                           {0xFF1D4ED8, 0xFF0F172A},
                                                           {0xFF0E7490, 0xFF4C1D95},
                                                           {0xFF111827, 0xFF6D28D9},
                                                           {0xFF7C3AED, 0xFF1E1B4B}}};

QRectF centred(const QPointF &c, double w, double h)
{
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

// Draws around the origin, so paint must translate to the centre first; the other motifs take the
// centre as C. The three rings run a third of a cycle apart, each growing from 0.1 S to 0.4 S
// while its opacity falls from 0.5 to 0, so the jump back to the start happens while the ring is
// invisible.
void pin(QPainter &p, double S, double t)
{
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0xFFFFFFFF, 0.08));
    p.drawEllipse(QPointF(0, 0), 0.34 * S, 0.34 * S);
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        const double f = frac(k / 3.0 + 0.4 * t);
        p.setPen(QPen(rgba(0xFFFFFFFF, 0.5 * (1 - f)), 2));
        const double r = (0.1 + 0.3 * f) * S;
        p.drawEllipse(QPointF(0, 0), r, r);
    }
    // Cutting off the negative half of the sine makes the pin rest between moves. The tip and the
    // dot rise by up to 0.03 S, while the top of the outline stays at -0.2 S.
    const double A = 0.03 * S * std::max(std::sin(3 * t), 0.0);
    const double B = 0.14 * S - A;
    QPainterPath shape;
    shape.moveTo(0, B);
    shape.cubicTo(-0.16 * S, -0.02 * S, -0.09 * S, -0.2 * S, 0, -0.2 * S);
    shape.cubicTo(0.09 * S, -0.2 * S, 0.16 * S, -0.02 * S, 0, B);
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0xFFFDE68A));
    p.drawPath(shape);
    p.setBrush(rgba(0xFF0F766E));
    p.drawEllipse(QPointF(0, -0.07 * S - A), 0.05 * S, 0.05 * S);
}

void gifts(QPainter &p, const QPointF &C, double S, double t)
{
    const QRgb colors[] = {0xFFFDE68A, 0xFF22D3EE, 0xFFF472B6};
    for (int k = 0; k < 3; ++k) {
        const double A = k == 1 ? 0.16 * S : 0.2 * S;
        const QPointF c(C.x() + 0.27 * S * (k - 1), C.y() + 0.12 * S - 0.02 * S * std::sin(k + 2 * t));
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(colors[k]));
        p.drawRoundedRect(centred(c, A, A), 0.1 * A, 0.1 * A);
        p.setBrush(rgba(0xFFFFFFFF, 0.85));
        p.drawRect(centred(c, 0.16 * A, A));
        p.drawRect(centred(c, A, 0.16 * A));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rgba(0xFFFFFFFF, 0.9), 3));
        p.drawEllipse(QPointF(c.x() - 0.12 * A, c.y() - 0.6 * A), 0.12 * A, 0.12 * A);
        p.drawEllipse(QPointF(c.x() + 0.12 * A, c.y() - 0.6 * A), 0.12 * A, 0.12 * A);
    }
}

// Ten corners 36° apart alternate between the outer and inner radius. Starting at -90° puts the
// first point at the top, as y grows downwards.
QPolygonF star(const QPointF &c, double outer, double inner)
{
    QPolygonF poly;
    for (int k = 0; k < 10; ++k) {
        const double angle = k * kPi / 5 - kPi / 2;
        const double d = k % 2 == 0 ? outer : inner;
        poly << c + QPointF(std::cos(angle), std::sin(angle)) * d;
    }
    return poly;
}

// Each card is tilted in its own save and restore, so the angles (about -9°, 0° and 9°) do not add
// up and the stars below stay upright. Later cards lie over earlier ones.
void reviews(QPainter &p, const QPointF &C, double S, double t)
{
    for (int k = 0; k < 3; ++k) {
        p.save();
        p.translate(C.x() + 0.2 * S * (k - 1), C.y() + 0.015 * S * std::sin(t + k));
        p.rotate(0.16 * (k - 1) * 180 / kPi);
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(0xFFFFFFFF, 0.92 - 0.1 * k));
        p.drawRoundedRect(centred(QPointF(0, 0), 0.3 * S, 0.4 * S), 0.02 * S, 0.02 * S);
        for (int j = 0; j < 5; ++j) {
            p.setBrush(rgba(0xFF1D4ED8, j == 0 ? 0.9 : 0.35));
            p.drawRoundedRect(QRectF(-0.12 * S, -0.14 * S + 0.055 * S * j, j == 0 ? 0.2 * S : 0.24 * S, 0.025 * S), 4,
                              4);
        }
        p.restore();
    }
    p.setPen(Qt::NoPen);
    for (int j = 0; j < 5; ++j) {
        // Four stars are solid; the fifth pulses between 0 and 0.8 opacity.
        p.setBrush(rgba(0xFFFACC15, j < 4 ? 1.0 : 0.4 + 0.4 * std::sin(3 * t)));
        p.drawPolygon(star(QPointF(C.x() + 0.09 * S * (j - 2), C.y() + 0.3 * S), 0.035 * S, 0.015 * S));
    }
}

void headset(QPainter &p, const QPointF &C, double S, double t)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 0.035 * S, Qt::SolidLine, Qt::RoundCap));
    const double R = 0.23 * S;
    QPainterPath band;
    band.arcMoveTo(centred(C, 2 * R, 2 * R), 180);
    // Qt counts angles anticlockwise from the right, so -180 from the left end runs over the top.
    // Without the arcMoveTo before it, the path would gain a line from the origin.
    band.arcTo(centred(C, 2 * R, 2 * R), 180, -180);
    p.drawPath(band);
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0xFF22D3EE));
    for (const double side : {-1.0, 1.0})
        p.drawRoundedRect(centred(QPointF(C.x() + side * 0.23 * S, C.y() + 0.03 * S), 0.1 * S, 0.18 * S), 0.04 * S,
                          0.04 * S);
    p.setBrush(rgba(0xFFFFFFFF, 0.85));
    for (int k = 0; k < 9; ++k) {
        // The 0.4 floor keeps a bar at least 0.056 S high when its sine is zero; the peak is 0.14
        // S.
        const double h = 0.14 * S * (0.4 + 0.6 * std::abs(std::sin(0.8 * k + 5 * t)));
        p.drawRoundedRect(centred(QPointF(C.x() + 0.05 * S * (k - 4), C.y() + 0.34 * S), 0.03 * S, h), 6, 6);
    }
}

void runner(QPainter &p, const QPointF &C, double S, double W, double t)
{
    const double G = C.y() + 0.18 * S;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgba(0xFFEC4899), 3));
    p.drawLine(QPointF(0, G), QPointF(W, G));
    p.setPen(QPen(rgba(0xFF22D3EE), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int k = 0; k < 5; ++k) {
        // The chevrons move left and wrap from 100 past the left edge to 100 past the right one.
        // With W = 1000 and t = 0 the first stands at 1100, the second at 820 and the fifth at
        // -20.
        const double X = 100 + W - positiveMod(0.28 * W * k + 140 * t, 200 + W);
        const QPointF chevron[] = {{X - 0.04 * S, G}, {X, G - 0.09 * S}, {X + 0.04 * S, G}};
        p.drawPolyline(chevron, 3);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0xFFFDE68A));
    // The 0.04 S is half the body's height, so it rests on the ground line between jumps of up to
    // 0.2 S.
    const QPointF body(C.x() - 0.2 * S, G - 0.04 * S - 0.2 * S * std::max(std::sin(2.4 * t), 0.0));
    p.drawRoundedRect(centred(body, 0.08 * S, 0.08 * S), 6, 6);
}

void orbits(QPainter &p, const QPointF &C, double S, double t)
{
    for (int k = 0; k < 3; ++k) {
        p.save();
        p.translate(C);
        const double turn = (0.25 + 0.1 * k) * t * (k == 1 ? -1 : 1);
        p.rotate(turn * 180 / kPi);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rgba(0xFFFFFFFF, 0.28), 2));
        p.drawEllipse(centred(QPointF(0, 0), (0.5 + 0.16 * k) * S, (0.2 + 0.06 * k) * S));
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(0xFFFDE68A));
        // The dot sits at half the ellipse's width, on its right tip, and is carried round by the
        // rotation alone.
        p.drawEllipse(QPointF((0.25 + 0.08 * k) * S, 0), 0.02 * S, 0.02 * S);
        p.restore();
    }
    QPolygonF hexagon;
    for (int j = 0; j < 6; ++j) {
        const double angle = j * kPi / 3 + kPi / 6;
        hexagon << C + QPointF(std::cos(angle), std::sin(angle)) * (0.17 * S);
    }
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(rgba(0xFF7C3AED));
    p.drawPolygon(hexagon);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(centred(C, 0.16 * S, 0.09 * S), 0.04 * S, 0.04 * S);
}

} // namespace

void TvArtPainter::paint(QPainter &p, const QSizeF &size) const
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0)
        return;
    const int n = std::clamp(art, 0, 5);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient ground(W, 0, 0, H);
    ground.setColorAt(0, rgba(kPairs[std::size_t(n)].first));
    ground.setColorAt(1, rgba(kPairs[std::size_t(n)].second));
    p.fillRect(QRectF(0, 0, W, H), ground);

    p.setPen(Qt::NoPen);
    for (int i = 0; i < 28; ++i) {
        // The seed depends on the art and the dot but not on t, so a dot has the same seed in each
        // frame and only its opacity follows the time. As n stays below 7, no two dots of any art
        // share a seed. The order of the draws (x, y, radius) is part of the layout.
        TvRandom rnd(n + 7 * i);
        const double x = rnd.real() * W;
        const double y = rnd.real() * 0.7 * H;
        const double radius = 1 + 1.6 * rnd.real();
        p.setBrush(rgba(0xFFFFFFFF, 0.2 + 0.5 * (0.5 + 0.5 * std::sin(i + 2 * t))));
        p.drawEllipse(QPointF(x, y), radius, radius);
    }

    // Wide boxes are limited by their height: 1920 × 1080 gives S = 1404, while 1000 × 1000 gives
    // 1000.
    const double S = std::min(W, 1.3 * H);
    const QPointF C(0.5 * W, 0.46 * H);
    switch (n) {
    case 0:
        p.translate(C);
        pin(p, S, t);
        break;
    case 1:
        gifts(p, C, S, t);
        break;
    case 2:
        reviews(p, C, S, t);
        break;
    case 3:
        headset(p, C, S, t);
        break;
    case 4:
        runner(p, C, S, W, t);
        break;
    default:
        orbits(p, C, S, t);
        break;
    }
    p.restore();
}
