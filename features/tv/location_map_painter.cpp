/*
 * Paints one frame of an animated city map. The still city comes first, drawn straight or copied
 * from a kept picture, then the dashed route, three spreading rings and a bouncing pin, whose
 * movement all derives from t. The city depends only on size, seed and accent, which makes it
 * worth keeping between frames. The kept pictures are shared by all painters and used without a
 * lock, so painting has to stay on one thread.
 */
#include "features/tv/location_map_painter.h"

#include "core/launcher_palette.h"
#include "features/tv/tv_random.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

QColor rgba(QRgb argb, double opacity = 1)
{
    return PaletteColor::withOpacity(QColor::fromRgba(argb), opacity);
}

double frac(double x)
{
    // Rounding down keeps the result from 0 up to 1 for negative input too: -0.25 gives 0.75.
    return x - std::floor(x);
}

// The piece of a polyline between two distances along it.
QPainterPath pieceOf(const std::vector<QPointF> &line, double from, double to)
{
    QPainterPath piece;
    double at = 0;
    bool started = false;
    for (std::size_t i = 1; i < line.size() && at < to; ++i) {
        const QPointF a = line[i - 1];
        const QPointF b = line[i];
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double end = at + len;
        // `at` is the distance covered before this segment. With two segments of length 10, the
        // piece from 6 to 14 takes 6..10 of the first and 10..14 of the second, so it bends at the
        // corner. Segments of no length are skipped, as the lines below divide by len.
        if (end > from && len > 0) {
            const double s = std::max(from, at);
            const double e = std::min(to, end);
            const QPointF ps = a + (b - a) * ((s - at) / len);
            const QPointF pe = a + (b - a) * ((e - at) / len);
            if (!started) {
                piece.moveTo(ps);
                started = true;
            }
            piece.lineTo(pe);
        }
        at = end;
    }
    return piece;
}

// The still part: ground, blocks, river and roads, the same on every frame.
void paintCity(QPainter &p, double W, double H, std::int64_t seed, const QColor &accent)
{
    // All variation comes from this one seeded sequence, so a seed gives the same city again.
    // Adding, removing or reordering a draw changes everything drawn after it.
    TvRandom rnd(seed);
    const auto r = [&rnd] { return rnd.real(); };

    QLinearGradient ground(0, 0, W, H);
    ground.setColorAt(0, rgba(0xFF16122B));
    ground.setColorAt(1, rgba(0xFF0B1224));
    p.fillRect(QRectF(0, 0, W, H), ground);

    p.setPen(Qt::NoPen);
    for (int b = 0; b < 26; ++b) {
        const double w = (0.08 + 0.12 * r()) * W;
        const double h = (0.08 + 0.14 * r()) * H;
        // While r() stays within 0..1 the block lies wholly inside the picture: with W = 1000 and
        // draws of 0.5, w is 140 and left is 430.
        const double left = r() * (W - w);
        const double top = r() * (H - h);
        const int k = rnd.below(7);
        // The green block for k = 0 takes no draw for its shade, the others take one more.
        const QColor color = k != 0
                                 ? PaletteColor::withOpacity(PaletteColor::lerp(rgba(0xFF1E1B4B), rgba(0xFF312E81), r()), 0.7)
                                 : rgba(0xFF14532D, 0.55);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(left, top, w, h), 0.01 * W, 0.01 * W);
    }

    QPainterPath river;
    river.moveTo(-10, (0.3 + 0.4 * r()) * H);
    for (int i = 1; i <= 5; ++i) {
        const QPointF control((i - 0.5) * W / 5, (0.2 + 0.6 * r()) * H);
        const QPointF end(i * W / 5, (0.3 + 0.4 * r()) * H);
        river.quadTo(control, end);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgba(0xFF0EA5E9, 0.22), 0.06 * H, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(river);

    const QPen road(rgba(0xFF475569, 0.85), 0.014 * H, Qt::SolidLine, Qt::RoundCap);
    const QPen glow(PaletteColor::withOpacity(accent, 0.18), 0.03 * H, Qt::SolidLine, Qt::RoundCap);
    for (int i = 1; i <= 5; ++i) {
        const double x0 = i * W / 6 + (r() - 0.5) * 0.06 * W;
        const double x1 = i * W / 6 + (r() - 0.5) * 0.1 * W;
        const double y0 = i * H / 6 + (r() - 0.5) * 0.06 * H;
        const double y1 = i * H / 6 + (r() - 0.5) * 0.1 * H;
        const QLineF vertical(x0, 0, x1, H);
        const QLineF horizontal(0, y0, W, y1);
        // The middle road of each direction gets a glow in the accent colour, drawn first so that
        // the road lies on top.
        if (i == 3) {
            p.setPen(glow);
            p.drawLine(vertical);
            p.drawLine(horizontal);
        }
        p.setPen(road);
        p.drawLine(vertical);
        p.drawLine(horizontal);
    }
}

// The still part as pixels, on the pixel grid of where it lands.
struct KeptCity
{
    std::int64_t seed = 0;
    // Part of the key because the glow of the middle roads is painted in this colour.
    QRgb accent = 0;
    QSizeF size;
    // The fraction of a pixel, from 0 up to 1 each way, by which the city's origin lies past a
    // whole pixel.
    QPointF phase;
    QImage image;
};

std::array<KeptCity, 2> &keptCities()
{
    static std::array<KeptCity, 2> kept;
    return kept;
}

int g_cityPictures = 0;

// Draws the city from a kept picture when p only moves (no scale or turn),
// else straight.
void drawCity(QPainter &p, double W, double H, std::int64_t seed, const QColor &accent, bool keep)
{
    const QTransform tf = p.deviceTransform();
    if (!keep || tf.type() > QTransform::TxTranslate) {
        paintCity(p, W, H, seed, accent);
        return;
    }
    // Splits the offset into whole pixels and a rest: 10.25 gives 10 and 0.25, -0.25 gives -1 and
    // 0.75. The rest is painted into the picture, which can then be copied to whole pixels without
    // blurring.
    const QPointF at(std::floor(tf.dx()), std::floor(tf.dy()));
    const QPointF phase(tf.dx() - at.x(), tf.dy() - at.y());
    auto &kept = keptCities();
    const auto same = [&](const KeptCity &k) {
        return !k.image.isNull() && k.seed == seed && k.accent == accent.rgba() && k.size == QSizeF(W, H) &&
               k.phase == phase;
    };
    // Slot 0 holds the picture used last. On a miss the slots swap; if the other one does not
    // match either, the older picture is now in front and gets replaced. Two maps painted in turn
    // thus keep one picture each.
    if (!same(kept[0])) {
        std::swap(kept[0], kept[1]);
        if (!same(kept[0])) {
            KeptCity fresh{seed, accent.rgba(), QSizeF(W, H), phase, {}};
            fresh.image = QImage(int(std::ceil(W + phase.x())) + 1, int(std::ceil(H + phase.y())) + 1,
                                 QImage::Format_ARGB32_Premultiplied);
            fresh.image.fill(Qt::transparent);
            QPainter q(&fresh.image);
            q.setRenderHint(QPainter::Antialiasing, true);
            q.translate(phase);
            paintCity(q, W, H, seed, accent);
            // The painter must be finished before its image is moved into the slot.
            q.end();
            kept[0] = std::move(fresh);
            ++g_cityPictures;
        }
    }
    // The device transform may hold an offset of its own below the world
    // transform (a child widget painting into its window's pixels).
    const QTransform world = p.worldTransform();
    const QPointF below(tf.dx() - world.dx(), tf.dy() - world.dy());
    p.save();
    // Only the world transform is replaced, so the offset below it is taken off first. With a
    // total of 110.25 and a world offset of 10.25, below is 100 and the new world offset 10, which
    // lands on pixel 110.
    p.setWorldTransform(QTransform::fromTranslate(at.x() - below.x(), at.y() - below.y()));
    p.drawImage(QPointF(0, 0), kept[0].image);
    p.restore();
}

} // namespace

int LocationMapPainter::cityPictures()
{
    // Counts pictures painted for keeping, over all painters since the program started; straight
    // drawing is not counted.
    return g_cityPictures;
}

void LocationMapPainter::paint(QPainter &p, const QSizeF &size) const
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    drawCity(p, W, H, seed, accent, keepCity);
    p.setBrush(Qt::NoBrush);

    const QPointF P(0.56 * W, 0.58 * H);
    const std::vector<QPointF> route = {{0.04 * W, 0.9 * H},  {0.04 * W, 0.58 * H}, {0.34 * W, 0.58 * H},
                                        {0.34 * W, 0.66 * H}, {0.56 * W, 0.66 * H}, {0.56 * W, 0.58 * H}};
    double L = 0;
    for (std::size_t i = 1; i < route.size(); ++i)
        L += std::hypot(route[i].x() - route[i - 1].x(), route[i].y() - route[i - 1].y());
    // A dash and its gap take 16 units, so wrapping at 32 causes no jump; the second fmod brings a
    // negative t into range. At t = 0.5 phi is 20: the dash at -20 is skipped and the one at -4 is
    // cut to 0..4. As t grows, the dashes move towards the route's first point.
    const double phi = std::fmod(std::fmod(40 * t, 32) + 32, 32);
    p.setPen(QPen(accent, 0.02 * H, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (double d = -phi; d < L; d += 16) {
        const double from = std::max(d, 0.0);
        const double to = std::min(d + 8, L);
        if (to > from)
            p.drawPath(pieceOf(route, from, to));
    }

    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // The rings run a third of a cycle apart: at t = 0 their radii are 0.05, 0.143 and 0.237
        // of H. Each has faded out by the time it jumps back to the smallest size.
        const double f = frac(k / 3.0 + 0.45 * t);
        p.setPen(QPen(PaletteColor::withOpacity(accent, 0.5 * (1 - f)), 0.012 * H));
        const double radius = (0.05 + 0.28 * f) * H;
        p.drawEllipse(P, radius, radius);
    }

    // Cutting off the negative half of the sine lets the pin rest on the ground for half of each
    // cycle.
    const double bounce = std::max(std::sin(3 * t), 0.0);
    const QPointF T = P - QPointF(0, 0.035 * H * bounce);
    const QPointF U = T - QPointF(0, 0.13 * H);
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0xFF000000, 0.4));
    // The shadow is placed from P, not T, so it stays on the ground while the pin jumps.
    p.drawEllipse(P + QPointF(0, 0.005 * H), 0.05 * H, 0.015 * H);
    // Two mirrored curves run from the tip T to the crown above U and back.
    QPainterPath body;
    body.moveTo(T);
    body.cubicTo(QPointF(T.x() - 0.1 * H, T.y() - 0.08 * H), QPointF(U.x() - 0.1 * H, U.y() + 0.02 * H),
                 QPointF(U.x(), U.y() - 0.06 * H));
    body.cubicTo(QPointF(U.x() + 0.1 * H, U.y() + 0.02 * H), QPointF(T.x() + 0.1 * H, T.y() - 0.08 * H), T);
    p.setBrush(accent);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgba(0xFFFFFFFF, 0.5), 0.008 * H));
    p.drawPath(body);
    const QPointF eye = U - QPointF(0, 0.005 * H);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(eye, 0.035 * H, 0.035 * H);
    p.setBrush(accent);
    p.drawEllipse(eye, 0.016 * H, 0.016 * H);
    p.restore();
}
