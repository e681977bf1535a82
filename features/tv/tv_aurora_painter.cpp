/*
 * Paints a slowly moving glow picture with twinkling stars over it. The glows are costly, so they
 * are computed on a coarse grid, blown up to full size and cached by glowPicture for a whole time
 * step; the stars are drawn anew in each paint. changedRegion follows the same split, asking for
 * the whole area when the glows change and for the star boxes otherwise. Its time step and star
 * positions must therefore agree with those in paint.
 */
#include "features/tv/tv_aurora_painter.h"

#include "core/launcher_palette.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// In device pixels. A 1920 × 1080 picture needs 120 × 68 = 8160 computed cells instead of about
// two million pixels.
constexpr int kGridStep = 16;

// radius is a share of the longer side, xSwing of the width and ySwing of the height; speed
// multiplies the time.
struct Glow
{
    QRgb color; // 0 stands for the accent
    double opacity;
    double radius;
    double xSwing;
    double ySwing;
    double speed;
};

constexpr std::array<Glow, 4> kGlows = {{{0, 0.30, 0.55, 0.20, 0.13, 0.90},
                                         {0xFF22D3EE, 0.20, 0.85, 0.35, 0.11, 1.15},
                                         {0xFFEC4899, 0.17, 0.75, 0.75, 0.09, 0.70},
                                         {0xFF6366F1, 0.16, 0.50, 0.55, 0.14, 1.40}}};

double frac(double x)
{
    return x - std::floor(x);
}

// What decides whether a kept picture can be used again. It holds the time step rather than t, so
// frames within one step match. A new input to glowGrid must be added here, or stale pictures
// would be shown.
struct Key
{
    QSize pixels;
    qreal dpr = 1;
    QRgb accent = 0;
    QRgb background = 0;
    qint64 step = 0;

    bool operator==(const Key &) const = default;
};

struct Kept
{
    Key key;
    QImage image;
};

// Two kept pictures, the latest first, so two boards of different sizes do
// not make each other's again on every frame.
std::array<Kept, 2> &keptPictures()
{
    static std::array<Kept, 2> kept;
    return kept;
}

// Counts the glow pictures computed, not the cache hits; glowPictures reports it.
int g_made = 0;

// The background with the glows and the vignette at the centres of a grid of
// cells kGridStep device pixels apart, opaque RGB.
std::vector<quint32> glowGrid(int cols, int rows, double W, double H, double t, const QColor &accent,
                              const QColor &background, double cell)
{
    struct Placed
    {
        double cx, cy, r, a, red, green, blue;
    };
    std::array<Placed, 4> glows{};
    for (int k = 0; k < 4; ++k) {
        const Glow &g = kGlows[std::size_t(k)];
        const QColor c = g.color ? QColor::fromRgba(g.color) : accent;
        glows[std::size_t(k)] = {(0.2 + 0.22 * k) * W + std::sin(0.05 * t * g.speed + 1.9 * k) * W * g.xSwing,
                                 (0.3 + 0.18 * (k % 3)) * H + std::cos(0.04 * t * g.speed + 2.7 * k) * H * g.ySwing,
                                 std::max(W, H) * g.radius,
                                 g.opacity * c.alphaF(),
                                 c.redF(),
                                 c.greenF(),
                                 c.blueF()};
    }
    const double vr = 1.05 * std::min(W, H);
    const double bgR = background.redF(), bgG = background.greenF(), bgB = background.blueF();
    std::vector<quint32> grid(std::size_t(cols) * std::size_t(rows));
    for (int j = 0; j < rows; ++j) {
        // A partly used last cell can have its centre outside the picture, so it is held to the
        // edge: with height 1076 and cells of 16, row 67 would lie at 1080.
        const double y = std::min((j + 0.5) * cell, H);
        for (int i = 0; i < cols; ++i) {
            const double x = std::min((i + 0.5) * cell, W);
            double red = bgR, green = bgG, blue = bgB;
            for (const Placed &g : glows) {
                const double dx = x - g.cx;
                const double dy = y - g.cy;
                const double d = std::sqrt(dx * dx + dy * dy);
                // Beyond the radius the falloff below would turn negative and take colour away.
                if (d >= g.r)
                    continue;
                const double a = g.a * (1 - d / g.r);
                // Each glow moves the colour part of the way towards its own, so channels stay
                // within 0 to 1 and the order of kGlows affects the result.
                red += (g.red - red) * a;
                green += (g.green - green) * a;
                blue += (g.blue - blue) * a;
            }
            // The vignette starts at 0.55 of vr and reaches its full 0.45 at vr. For 1920 × 1080,
            // vr is 1134 and a corner lies about 1101 from the centre, so it is darkened by about
            // 42%.
            const double dv = std::sqrt((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2)) / vr;
            const double shade = 0.45 * std::clamp((dv - 0.55) / 0.45, 0.0, 1.0);
            const double keep = 1 - shade;
            grid[std::size_t(j) * std::size_t(cols) + std::size_t(i)] =
                qRgb(int(std::lround(red * keep * 255)), int(std::lround(green * keep * 255)),
                     int(std::lround(blue * keep * 255)));
        }
    }
    return grid;
}

// Blows the grid up into image: rows mixed linearly between the grid's rows,
// each cell's value repeated across its width (the glows change by less than
// one level over a cell, so columns need no mixing).
void blowUp(const std::vector<quint32> &grid, int cols, int rows, QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<quint32> row(static_cast<std::size_t>(cols));
    // Mixes two channels per multiplication, with f in 256ths. The weights add up to 256, so a
    // channel reaches at most 255 × 256 = 65280, which fits its 16 bits and does not spill into
    // its neighbour.
    const auto mix = [](quint32 a, quint32 b, quint32 f) {
        const quint32 rb = ((a & 0x00FF00FF) * (256 - f) + (b & 0x00FF00FF) * f) >> 8;
        const quint32 ag = (((a >> 8) & 0x00FF00FF) * (256 - f) + ((b >> 8) & 0x00FF00FF) * f) >> 8;
        return (rb & 0x00FF00FF) | ((ag & 0x00FF00FF) << 8);
    };
    for (int y = 0; y < h; ++y) {
        // Converts a pixel row's centre to a position between grid row centres: y = 24 gives
        // 1.03125, so row 1 with f = 8 towards row 2. The clamp leaves the first eight pixel rows
        // on grid row 0 unmixed.
        const double gy = std::clamp((y + 0.5) / kGridStep - 0.5, 0.0, double(rows - 1));
        const int y0 = std::min(int(gy), rows - 1);
        const int y1 = std::min(y0 + 1, rows - 1);
        const quint32 f = quint32((gy - y0) * 256);
        const quint32 *a = grid.data() + std::size_t(y0) * std::size_t(cols);
        const quint32 *b = grid.data() + std::size_t(y1) * std::size_t(cols);
        for (int i = 0; i < cols; ++i)
            row[std::size_t(i)] = mix(a[i], b[i], f) | 0xFF000000u;
        auto *out = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int i = 0; i < cols; ++i) {
            const int x0 = i * kGridStep;
            // The last cell is cut at the image's edge: at width 1000, column 62 starts at 992 and
            // fills 8 pixels. Writing all 16 would run past the row.
            std::fill_n(out + x0, std::min(kGridStep, w - x0), row[std::size_t(i)]);
        }
    }
}

// Returns the kept picture for key or computes it. The reference points into the cache, so it must
// be used before the next call, which may swap or overwrite the entry.
const QImage &glowPicture(const Key &key, double W, double H, double t, const QColor &accent, const QColor &background)
{
    auto &kept = keptPictures();
    if (kept[0].key == key && !kept[0].image.isNull())
        return kept[0].image;
    if (kept[1].key == key && !kept[1].image.isNull()) {
        std::swap(kept[0], kept[1]);
        return kept[0].image;
    }
    // On a miss the older entry comes to the front and is overwritten; its buffer is reused when
    // the size is the same.
    std::swap(kept[0], kept[1]);
    Kept &fresh = kept[0];
    if (fresh.image.size() != key.pixels)
        fresh.image = QImage(key.pixels, QImage::Format_ARGB32_Premultiplied);
    const int cols = std::max(1, (key.pixels.width() + kGridStep - 1) / kGridStep);
    const int rows = std::max(1, (key.pixels.height() + kGridStep - 1) / kGridStep);
    // The grid is computed in the painter's logical units: at a pixel ratio of 2, a cell of 16
    // device pixels is 8 units wide.
    const double cell = kGridStep / key.dpr;
    blowUp(glowGrid(cols, rows, W, H, t, accent, background, cell), cols, rows, fresh.image);
    fresh.image.setDevicePixelRatio(key.dpr);
    fresh.key = key;
    ++g_made;
    return fresh.image;
}

} // namespace

// Repeats the position and radius formulas of paint; a change to one must be made in both, or
// twinkling stars would be left partly unpainted. The multipliers scatter the stars by index
// alone, so they stay put over time.
QRectF TvAuroraPainter::starBox(int k, const QSizeF &size)
{
    const double x = frac(k * 0.6180339 * 977) * size.width();
    const double y = frac(k * 0.7548776 * 631) * size.height();
    const double r = 0.8 + 0.45 * (k % 3) + 1; // a pixel of antialiasing around
    return QRectF(x - r, y - r, 2 * r, 2 * r);
}

QRegion TvAuroraPainter::changedRegion(const TvAuroraPainter &old, const QSizeF &size) const
{
    const QRect whole(0, 0, int(std::ceil(size.width())), int(std::ceil(size.height())));
    if (old.accent != accent || old.background != background ||
        std::floor(old.t / kGlowStepSeconds) != std::floor(t / kGlowStepSeconds))
        return QRegion(whole);
    QRegion stars;
    for (int k = 0; k < kStars; ++k)
        stars += starBox(k, size).toAlignedRect();
    return stars.intersected(whole);
}

int TvAuroraPainter::glowPictures()
{
    return g_made;
}

void TvAuroraPainter::paint(QPainter &p, const QSizeF &size) const
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0)
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The glows are drawn for the start of the step, not for t itself, so the picture does not
    // depend on which frame of the step came first.
    const qint64 step = qint64(std::floor(t / kGlowStepSeconds));
    const Key key{QSize(int(std::ceil(W * dpr)), int(std::ceil(H * dpr))), dpr, accent.rgba(), background.rgba(), step};
    const QImage &glows = glowPicture(key, W, H, step * kGlowStepSeconds, accent, background);
    p.save();
    // The picture is opaque: copied as it is unless the painter fades.
    if (p.opacity() >= 1)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(0, 0), glows);
    // The stars are translucent and must blend. Left in Source mode, they would replace the glow
    // pixels instead of lightening them.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < kStars; ++k) {
        const double x = frac(k * 0.6180339 * 977) * W;
        const double y = frac(k * 0.7548776 * 631) * H;
        const double r = 0.8 + 0.45 * (k % 3);
        // Opacity swings between 0.05 and 0.19. Five rates and a shift per star keep them from
        // twinkling in step.
        const double opacity = 0.05 + 0.14 * (0.5 + 0.5 * std::sin((0.6 + 0.25 * (k % 5)) * t + 1.3 * k));
        p.setBrush(QColor(255, 255, 255, int(std::lround(opacity * 255))));
        p.drawEllipse(QPointF(x, y), r, r);
    }
    p.restore();
}
