#include "ui/glass/shadow_cache.h"

#include "ui/glass/blur.h"
#include "ui/kit/pixel_mix.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Identical middle columns of a template; one of them is stretched or copied.
constexpr int kMiddle = 5;
// A blur of sigma is made at a scale reduced by sigma / kSigmaPerStep (whole,
// at most kMaxStep).
constexpr qreal kSigmaPerStep = 8;
constexpr int kMaxStep = 4;
// Outside shadows end this far from the cut.
constexpr qreal kReach = 400;

int extentOf(qreal sigma)
{
    return int(std::ceil(3 * sigma));
}

int &blurs()
{
    static int count = 0;
    return count;
}

// ---- Stretched pieces (any painter) ---------------------------------------

struct Key
{
    int radius2 = 0;   // radius in half pixels
    int sigma10 = 0;   // sigma in tenths
    int width = 0;     // 0 for a nine-slice template, else the full shape size
    int height = 0;
    QRgb color = 0;    // 0 for the white mask

    friend bool operator==(const Key &a, const Key &b)
    {
        return a.radius2 == b.radius2 && a.sigma10 == b.sigma10 && a.width == b.width && a.height == b.height &&
               a.color == b.color;
    }
};

size_t qHash(const Key &k, size_t seed = 0)
{
    return qHashMulti(seed, k.radius2, k.sigma10, k.width, k.height, k.color);
}

// ---- Pieces copied one to one (device pixels) ------------------------------

// A template in device pixels: the shadow of a rounded rectangle placed
// relative to an anchor rectangle at whole pixels (the cut for outside
// shadows, else the shadow's own rectangle), made for an anchor of ref size.
struct PixelKey
{
    int offsetX4 = 0, offsetY4 = 0; // shadow rectangle's corner relative to the anchor's, quarter pixels
    int growW4 = 0, growH4 = 0;     // shadow rectangle's size minus the anchor's
    int radius2 = 0;
    int sigma10 = 0;
    int cutRadius2 = -1;            // -1 without a cut
    int refW = 0, refH = 0;

    friend bool operator==(const PixelKey &, const PixelKey &) = default;
};

size_t qHash(const PixelKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.offsetX4, k.offsetY4, k.growW4, k.growH4, k.radius2, k.sigma10, k.cutRadius2, k.refW,
                      k.refH);
}

// Side of the blocks in which a template notes where it is empty.
constexpr int kBlock = 64;

struct PixelTemplate
{
    QImage mask;        // coverage (Alpha8)
    QPoint origin;      // the image's corner relative to the anchor's
    int midX = -1;      // the column copied across the extra width (-1: made at the exact width)
    int midY = -1;
    // Whether each kBlock square (row by row) has any coverage: the empty
    // inside of an outside shadow is not drawn.
    std::vector<bool> blocks;
    int blockColumns = 0;

    bool blockUsed(int column, int row) const { return blocks[size_t(row * blockColumns + column)]; }
    // The rows (first, last) of column x within [y0, y1] that have coverage;
    // first > last when none.
    std::pair<int, int> coveredRows(int x, int y0, int y1) const
    {
        while (y0 <= y1 && mask.constScanLine(y0)[x] == 0)
            ++y0;
        while (y1 >= y0 && mask.constScanLine(y1)[x] == 0)
            --y1;
        return {y0, y1};
    }
    std::pair<int, int> coveredColumns(int y, int x0, int x1) const
    {
        const uchar *row = mask.constScanLine(y);
        while (x0 <= x1 && row[x0] == 0)
            ++x0;
        while (x1 >= x0 && row[x1] == 0)
            --x1;
        return {x0, x1};
    }

    // A middle piece of a tinted template at a length: a column band repeated
    // across (part 0), a row band repeated down (part 1) or the middle pixel
    // (part 2); band is 0 before the middle, 1 after it.
    struct Strip
    {
        int part = 0;
        int band = 0;
        QRect source;
        QSize size;
        QImage image;
        bool drawn = false;
    };
    // The template in one colour (only its covered blocks are set) with its
    // strips. A few are kept; a new colour takes over the least used one and
    // reuses its images, so that a colour that changes on every frame (a
    // theme blend) costs no new memory.
    struct Variant
    {
        QRgb premultiplied = 0;
        bool tinted = false;
        QImage image;
        std::vector<Strip> strips;
        quint64 used = 0;
    };
    mutable std::array<Variant, 4> variants;
    mutable quint64 clock = 0;
};

// The template's cost in the cache: its mask and what its colours may hold.
qsizetype costOf(const QImage &mask)
{
    return mask.sizeInBytes() * (1 + 4 * 4 * 2);
}

struct State
{
    QCache<Key, QImage> masks{16 * 1024 * 1024};
    QCache<Key, QImage> tinted{24 * 1024 * 1024};
    QCache<PixelKey, PixelTemplate> pixelMasks{96 * 1024 * 1024};
};

State &state()
{
    static State s;
    return s;
}

// White rounded rectangle of w × h with corner radius r, margin e, blurred.
QImage makeMask(qreal w, qreal h, qreal r, qreal sigma, int e)
{
    QImage img(int(std::ceil(w)) + 2 * e, int(std::ceil(h)) + 2 * e, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(e, e, w, h), r, r);
    }
    Blur::gaussian(img, sigma);
    ++blurs();
    return img;
}

const QImage *maskFor(const Key &key, qreal w, qreal h, qreal r, qreal sigma, int e)
{
    State &s = state();
    if (const QImage *hit = s.masks.object(key))
        return hit;
    auto *img = new QImage(makeMask(w, h, r, sigma, e));
    const qsizetype cost = img->sizeInBytes();
    s.masks.insert(key, img, cost);
    return s.masks.object(key);
}

const QImage *tintedFor(const Key &maskKey, const QImage &mask, const QColor &color)
{
    State &s = state();
    Key key = maskKey;
    key.color = color.rgb() | 0xFF000000u;
    if (const QImage *hit = s.tinted.object(key))
        return hit;
    auto *img = new QImage(mask);
    {
        QPainter p(img);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor opaque = color;
        opaque.setAlpha(255);
        p.fillRect(img->rect(), opaque);
    }
    s.tinted.insert(key, img, img->sizeInBytes());
    return s.tinted.object(key);
}

// The nine-slice template drawn with its middles stretched.
void paintStretched(QPainter &p, const QRectF &shape, qreal radius, qreal sigma, const QColor &color)
{
    const int e = extentOf(sigma);
    const int rc = int(std::ceil(radius));
    const int corner = rc + 2 * e;   // tile size of a corner in the template
    const int sigma10 = int(std::lround(sigma * 10));
    const qreal s = sigma10 / 10.0;
    const int radius2 = int(std::lround(radius * 2));
    const qreal r = radius2 / 2.0;

    // The outer rectangle the blurred shape covers, on whole pixels.
    const QRect outer = shape.adjusted(-e, -e, e, e).toAlignedRect();
    // Along an axis long enough, the template is cut in three and its middle
    // stretched; along a shorter one it is made at the exact length.
    const bool sliceX = outer.width() >= 2 * corner + 1;
    const bool sliceY = outer.height() >= 2 * corner + 1;
    const qreal inner = 2 * (rc + e) + kMiddle;
    const int exactW = int(std::ceil(shape.width()));
    const int exactH = int(std::ceil(shape.height()));
    const Key key{radius2, sigma10, sliceX ? 0 : exactW, sliceY ? 0 : exactH, 0};
    const QImage *mask = maskFor(key, sliceX ? inner : exactW, sliceY ? inner : exactH, r, s, e);
    const QImage &img = *tintedFor(key, *mask, color);

    struct Cut
    {
        int source[4];
        int target[4];
        int parts;
    };
    auto cut = [&](bool slice, int size, int from, int to) {
        Cut c{};
        if (slice) {
            c = Cut{{0, corner, size - corner, size}, {from, from + corner, to - corner, to}, 3};
        } else {
            c = Cut{{0, size, 0, 0}, {from, to, 0, 0}, 1};
        }
        return c;
    };
    const Cut cx = cut(sliceX, img.width(), outer.left(), outer.right() + 1);
    const Cut cy = cut(sliceY, img.height(), outer.top(), outer.bottom() + 1);
    const int midX = corner + kMiddle / 2;
    const int midY = corner + kMiddle / 2;

    p.save();
    // Corners are drawn one to one and middles stretch uniform pixels: only a
    // scaled painter needs smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform, p.worldTransform().type() > QTransform::TxTranslate);
    // Tinted images are kept per opaque colour; the alpha is the opacity.
    p.setOpacity(p.opacity() * color.alphaF());
    for (int i = 0; i < cx.parts; ++i) {
        for (int j = 0; j < cy.parts; ++j) {
            const QRect target(QPoint(cx.target[i], cy.target[j]), QPoint(cx.target[i + 1] - 1, cy.target[j + 1] - 1));
            if (target.isEmpty())
                continue;
            QRectF source(cx.source[i], cy.source[j], cx.source[i + 1] - cx.source[i], cy.source[j + 1] - cy.source[j]);
            // The stretched middles take one column or row of identical pixels.
            if (cx.parts == 3 && i == 1)
                source = QRectF(midX + 0.25, source.y(), 0.5, source.height());
            if (cy.parts == 3 && j == 1)
                source = QRectF(source.x(), midY + 0.25, source.width(), 0.5);
            p.drawImage(QRectF(target), img, source);
        }
    }
    p.restore();
}

// ---- Device-pixel pieces ---------------------------------------------------

// The painter's scale when it maps to device pixels by a uniform scale and a
// shift only, else 0.
qreal pixelScale(const QPainter &p)
{
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || std::abs(t.m11() - t.m22()) > 1e-9)
        return 0;
    return t.m11();
}

// The rectangle in device pixels when its edges lie on whole pixels.
bool onPixels(const QPainter &p, const QRectF &r, QRect &out)
{
    const QRectF d = p.deviceTransform().mapRect(r);
    const QRect rounded(int(std::lround(d.left())), int(std::lround(d.top())), int(std::lround(d.width())),
                        int(std::lround(d.height())));
    constexpr qreal eps = 1e-3;
    if (std::abs(d.left() - rounded.left()) > eps || std::abs(d.top() - rounded.top()) > eps ||
        std::abs(d.width() - rounded.width()) > eps || std::abs(d.height() - rounded.height()) > eps)
        return false;
    out = rounded;
    return !out.isEmpty();
}

// How a template runs along one axis for an anchor of length: its reference
// length, and the index (template pixels) of the column repeated across the
// extra length, or -1 when it is made at the exact length.
struct Axis
{
    int ref = 0;
    int mid = -1;
    int origin = 0;   // first template pixel relative to the anchor
    int size = 0;     // template pixels
};

Axis planAxis(int length, qreal offset, qreal grow, qreal radius, int e, qreal cutRadius)
{
    // Columns are alike where they are clear of the shadow's rounded ends and
    // blur and of the cut's rounded ends.
    qreal from = offset + radius + e + 2;
    qreal toLess = offset + grow - radius - e - 2;   // to = ref + toLess
    if (cutRadius >= 0) {
        from = std::max(from, cutRadius + 1);
        toLess = std::min(toLess, -cutRadius - 1);
    }
    Axis a;
    const int minRef = int(std::ceil(from - toLess)) + kMiddle;
    a.origin = int(std::floor(offset - e));
    if (length < minRef) {
        a.ref = length;
    } else {
        a.ref = minRef;
        a.mid = int(std::floor((from + minRef + toLess) / 2)) - a.origin;
    }
    a.size = int(std::ceil(offset + a.ref + grow + e)) - a.origin;
    return a;
}

// Coverage (Alpha8, size) of the rounded rectangle shape blurred by sigma.
// Wide blurs are made at a scale reduced by a whole factor and scaled back up
// linearly: the blurred edge is smooth enough that this stays within a few
// levels of a blur at full size.
QImage blurredCoverage(const QSize &size, const QRectF &shape, qreal radius, qreal sigma)
{
    const int f = std::clamp(int(sigma / kSigmaPerStep), 1, kMaxStep);
    if (f == 1) {
        QImage mask(size, QImage::Format_Alpha8);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(shape, radius, radius);
        }
        Blur::gaussian(mask, sigma);
        return mask;
    }
    // Small pixel i (with a margin of one) covers full pixels (i - 1) × f to i × f.
    const int w = (size.width() + f - 1) / f + 2;
    const int h = (size.height() + f - 1) / f + 2;
    QImage small(w, h, QImage::Format_Alpha8);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(shape.x() / f + 1, shape.y() / f + 1, shape.width() / f, shape.height() / f),
                          radius / f, radius / f);
    }
    // Drawing at the small scale and scaling back up widen the blur by
    // about f² / 4 in variance (full pixels): the blur takes that less.
    Blur::gaussian(small, std::sqrt(std::max<qreal>(sigma * sigma - f * f / 4.0, 1)) / f);

    // Full pixel x samples the small image at (x + 0.5) / f + 0.5, between
    // pixels i and i + 1 with weight k / 256 on the second.
    struct Tap
    {
        int i;
        int k;
    };
    const auto taps = [f](int length) {
        std::vector<Tap> out(static_cast<size_t>(length));
        for (int x = 0; x < length; ++x) {
            const int at = (2 * x + 1 + f) * 128 / f;   // position × 256
            out[size_t(x)] = {at >> 8, at & 255};
        }
        return out;
    };
    const std::vector<Tap> tx = taps(size.width());
    const std::vector<Tap> ty = taps(size.height());
    // Rows widened first (weights × 256), then the full rows mixed from two of them.
    const int fullW = size.width();
    std::vector<quint16> wide(size_t(h) * size_t(fullW));
    for (int j = 0; j < h; ++j) {
        const uchar *row = small.constScanLine(j);
        quint16 *out = wide.data() + size_t(j) * size_t(fullW);
        for (int x = 0; x < fullW; ++x) {
            const Tap u = tx[size_t(x)];
            out[x] = quint16(row[u.i] * (256 - u.k) + row[u.i + 1] * u.k);
        }
    }
    QImage mask(size, QImage::Format_Alpha8);
    for (int y = 0; y < size.height(); ++y) {
        const Tap v = ty[size_t(y)];
        const quint16 *__restrict a = wide.data() + size_t(v.i) * size_t(fullW);
        const quint16 *__restrict b = a + fullW;
        const quint32 ka = quint32(256 - v.k);
        const quint32 kb = quint32(v.k);
        uchar *__restrict out = mask.scanLine(y);
        for (int x = 0; x < fullW; ++x)
            out[x] = uchar((a[x] * ka + b[x] * kb + 32768) >> 16);
    }
    return mask;
}

const PixelTemplate *pixelTemplate(const PixelKey &key, const Axis &ax, const Axis &ay)
{
    State &s = state();
    if (const PixelTemplate *hit = s.pixelMasks.object(key))
        return hit;
    auto *t = new PixelTemplate;
    t->origin = QPoint(ax.origin, ay.origin);
    t->midX = ax.mid;
    t->midY = ay.mid;
    const QRectF shadow(key.offsetX4 / 4.0 - ax.origin, key.offsetY4 / 4.0 - ay.origin, key.refW + key.growW4 / 4.0,
                        key.refH + key.growH4 / 4.0);
    t->mask = blurredCoverage(QSize(ax.size, ay.size), shadow, key.radius2 / 2.0, key.sigma10 / 10.0);
    ++blurs();
    const int width = t->mask.width();
    const int height = t->mask.height();
    if (key.cutRadius2 >= 0) {
        // Take the cut's coverage out, as a clip to its outside would.
        // Only the cut's own rectangle has any: whole inside it but for its
        // corners, which are the corners of a small rounded square.
        const QRect whole(-ax.origin, -ay.origin, key.refW, key.refH);
        const QRect cut = whole & t->mask.rect();
        const qreal cr = key.cutRadius2 / 2.0;
        const int k = int(std::ceil(cr)) + 1;
        const bool corners = 2 * k <= whole.width() && 2 * k <= whole.height();
        QImage cover(corners ? QSize(2 * k, 2 * k) : whole.size(), QImage::Format_Alpha8);
        cover.fill(Qt::transparent);
        {
            QPainter p(&cover);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(cover.size())), cr, cr);
        }
        // The cover's pixel for a pixel of the cut (whole's coordinates).
        const auto coverAt = [&](int v, int length) {
            if (!corners)
                return v;
            return v < k ? v : v >= length - k ? v - (length - 2 * k) : -1;
        };
        for (int y = cut.top(); y <= cut.bottom(); ++y) {
            uchar *__restrict m = t->mask.scanLine(y);
            const int cy = coverAt(y - whole.top(), whole.height());
            if (cy < 0) {
                std::fill(m + cut.left(), m + cut.right() + 1, uchar(0));
                continue;
            }
            const uchar *__restrict c = cover.constScanLine(cy);
            for (int x = cut.left(); x <= cut.right(); ++x) {
                const int cx = coverAt(x - whole.left(), whole.width());
                const unsigned v = cx < 0 ? 255u : c[cx];
                m[x] = uchar((m[x] * (255u - v) + 127) / 255);
            }
        }
    }
    t->blockColumns = (width + kBlock - 1) / kBlock;
    const int blockRows = (height + kBlock - 1) / kBlock;
    t->blocks.assign(size_t(t->blockColumns * blockRows), false);
    for (int y = 0; y < height; ++y) {
        const uchar *row = t->mask.constScanLine(y);
        for (int bx = 0; bx < t->blockColumns; ++bx) {
            const uchar *from = row + bx * kBlock;
            const uchar *to = row + std::min(width, (bx + 1) * kBlock);
            if (std::any_of(from, to, [](uchar v) { return v != 0; }))
                t->blocks[size_t((y / kBlock) * t->blockColumns + bx)] = true;
        }
    }
    s.pixelMasks.insert(key, t, costOf(t->mask));
    return s.pixelMasks.object(key);
}

// The template in a premultiplied colour: each channel is the colour's times
// the coverage, both 0..255, rounded; set only in the covered blocks.
PixelTemplate::Variant &variantOf(const PixelTemplate &t, QRgb premultiplied)
{
    for (PixelTemplate::Variant &v : t.variants) {
        if (v.tinted && v.premultiplied == premultiplied) {
            v.used = ++t.clock;
            return v;
        }
    }
    PixelTemplate::Variant &v = *std::min_element(t.variants.begin(), t.variants.end(),
                                                  [](const auto &a, const auto &b) { return a.used < b.used; });
    v.premultiplied = premultiplied;
    v.tinted = true;
    v.used = ++t.clock;
    for (PixelTemplate::Strip &strip : v.strips)
        strip.drawn = false;
    if (v.image.size() != t.mask.size()) {
        // Blocks without coverage are never tinted, yet a strip may run
        // through them: they stay clear.
        v.image = QImage(t.mask.size(), QImage::Format_ARGB32_Premultiplied);
        v.image.fill(Qt::transparent);
    }
    std::array<QRgb, 256> table;
    const uint ca = qAlpha(premultiplied), cr = qRed(premultiplied), cg = qGreen(premultiplied),
               cb = qBlue(premultiplied);
    for (uint c = 0; c < 256; ++c)
        table[c] = qRgba((cr * c + 127) / 255, (cg * c + 127) / 255, (cb * c + 127) / 255, (ca * c + 127) / 255);
    const int w = t.mask.width();
    const int h = t.mask.height();
    for (int by = 0; by * kBlock < h; ++by) {
        for (int bx = 0; bx * kBlock < w; ++bx) {
            if (!t.blockUsed(bx, by))
                continue;
            const int x0 = bx * kBlock;
            const int x1 = std::min(w, x0 + kBlock);
            for (int y = by * kBlock; y < std::min(h, (by + 1) * kBlock); ++y) {
                const uchar *m = t.mask.constScanLine(y);
                auto *o = reinterpret_cast<QRgb *>(v.image.scanLine(y));
                for (int x = x0; x < x1; ++x)
                    o[x] = table[m[x]];
            }
        }
    }
    return v;
}

// A middle piece: the source band of the tinted template repeated to the size.
const QImage &stripOf(PixelTemplate::Variant &v, int part, int band, const QRect &source, const QSize &size)
{
    PixelTemplate::Strip *strip = nullptr;
    for (PixelTemplate::Strip &s : v.strips) {
        if (s.part == part && s.band == band && s.source == source && s.size == size) {
            if (s.drawn)
                return s.image;
            strip = &s;
            break;
        }
    }
    if (!strip) {
        // Reuse the images of this part and band first.
        for (PixelTemplate::Strip &s : v.strips) {
            if (s.part == part && s.band == band) {
                strip = &s;
                break;
            }
        }
        if (!strip) {
            v.strips.push_back({part, band, source, size, QImage(), false});
            strip = &v.strips.back();
        }
        strip->source = source;
        strip->size = size;
        if (strip->image.size() != size)
            strip->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    const QImage &tinted = v.image;
    QImage &img = strip->image;
    if (part == 0) {
        // One column: each row one colour across.
        for (int y = 0; y < size.height(); ++y) {
            const QRgb c = reinterpret_cast<const QRgb *>(tinted.constScanLine(source.top() + y))[source.left()];
            std::fill_n(reinterpret_cast<QRgb *>(img.scanLine(y)), size.width(), c);
        }
    } else if (part == 1) {
        // One row, repeated down.
        const auto *row = reinterpret_cast<const QRgb *>(tinted.constScanLine(source.top())) + source.left();
        for (int y = 0; y < size.height(); ++y)
            std::copy_n(row, size.width(), reinterpret_cast<QRgb *>(img.scanLine(y)));
    } else {
        img.fill(reinterpret_cast<const QRgb *>(tinted.constScanLine(source.top()))[source.left()]);
    }
    strip->drawn = true;
    return img;
}

// Calls visit(part, target, source, size) for each piece of the template
// with coverage, for an anchor at device rectangle anchor: part -1 copies
// source one to one, part 0 repeats its one column across size, part 1 its
// one row down, part 2 its one pixel over size.
template <typename Visit>
void forEachPiece(const PixelKey &key, const PixelTemplate &t, const QRect &anchor, Visit &&visit)
{
    const int extraX = t.midX < 0 ? 0 : anchor.width() - key.refW;
    const int extraY = t.midY < 0 ? 0 : anchor.height() - key.refH;
    const QPoint at = anchor.topLeft() + t.origin;

    // Bands along an axis: {source from, source to, target from, target to, repeated}.
    struct Band
    {
        int s0, s1, t0, t1;
        bool repeated;
    };
    auto bands = [](int mid, int size, int extra, Band out[3]) {
        if (mid < 0) {
            out[0] = {0, size, 0, size, false};
            return 1;
        }
        out[0] = {0, mid, 0, mid, false};
        out[1] = {mid, mid + 1, mid, mid + extra + 1, true};
        out[2] = {mid + 1, size, mid + extra + 1, size + extra, false};
        return 3;
    };
    Band bx[3], by[3];
    const int nx = bands(t.midX, t.mask.width(), extraX, bx);
    const int ny = bands(t.midY, t.mask.height(), extraY, by);

    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const Band &x = bx[i];
            const Band &y = by[j];
            const int w = x.t1 - x.t0;
            const int h = y.t1 - y.t0;
            if (w <= 0 || h <= 0)
                continue;
            QPoint target = at + QPoint(x.t0, y.t0);
            QRect source(x.s0, y.s0, x.s1 - x.s0, y.s1 - y.s0);
            if (!x.repeated && !y.repeated) {
                // Copied in runs of blocks that have coverage.
                for (int by = source.top() / kBlock; by <= source.bottom() / kBlock; ++by) {
                    int bx = source.left() / kBlock;
                    const int lastBx = source.right() / kBlock;
                    while (bx <= lastBx) {
                        if (!t.blockUsed(bx, by)) {
                            ++bx;
                            continue;
                        }
                        int end = bx;
                        while (end + 1 <= lastBx && t.blockUsed(end + 1, by))
                            ++end;
                        const QRect run = QRect(bx * kBlock, by * kBlock, (end - bx + 1) * kBlock, kBlock) & source;
                        visit(-1, target + run.topLeft() - source.topLeft(), run, run.size());
                        bx = end + 1;
                    }
                }
                continue;
            }
            QSize size(w, h);
            if (x.repeated && y.repeated) {
                if (t.mask.constScanLine(source.top())[source.left()] == 0)
                    continue;
                visit(2, target, source, size);
            } else if (x.repeated) {
                // Rows without coverage are left out.
                const auto [first, last] = t.coveredRows(source.left(), source.top(), source.bottom());
                if (first > last)
                    continue;
                target.ry() += first - source.top();
                source = QRect(source.left(), first, 1, last - first + 1);
                size.setHeight(source.height());
                visit(0, target, source, size);
            } else {
                const auto [first, last] = t.coveredColumns(source.top(), source.left(), source.right());
                if (first > last)
                    continue;
                target.rx() += first - source.left();
                source = QRect(first, source.top(), last - first + 1, 1);
                size.setWidth(source.width());
                visit(1, target, source, size);
            }
        }
    }
}

// Draws the template's pieces for an anchor at device rectangle anchor.
void paintPieces(QPainter &p, const PixelKey &key, const PixelTemplate &t, const QColor &color, const QRect &anchor)
{
    PixelTemplate::Variant &variant = variantOf(t, qPremultiply(color.rgba()));
    const QImage &img = variant.image;
    forEachPiece(key, t, anchor, [&](int part, const QPoint &target, const QRect &source, const QSize &size) {
        if (part < 0) {
            p.drawImage(target, img, source);
            return;
        }
        // The band index: 0 before the middle, 1 after it.
        const int band = part == 0   ? int(t.midY >= 0 && source.top() > t.midY)
                         : part == 1 ? int(t.midX >= 0 && source.left() > t.midX)
                                     : 0;
        p.drawImage(target, stripOf(variant, part, band, source, size));
    });
}

// Lays the template's pieces in a premultiplied colour straight into image
// (device pixels), within clip.
void layPieces(QImage &image, const QRegion &clip, const PixelKey &key, const PixelTemplate &t, QRgb premultiplied,
               const QRect &anchor)
{
    // The image's own bits: the painter writes into the same ones.
    auto *bits = const_cast<uchar *>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    const QRect bounds = clip.boundingRect() & image.rect();
    forEachPiece(key, t, anchor, [&](int part, const QPoint &target, const QRect &source, const QSize &size) {
        const QRect whole(target, size);
        if (!whole.intersects(bounds))
            return;
        for (const QRect &c : clip) {
            const QRect r = whole & c & bounds;
            if (r.isEmpty())
                continue;
            const int dx = r.left() - target.x();
            const int dy = r.top() - target.y();
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const int sy = part == 1 || part == 2 ? source.top() : source.top() + dy + (y - r.top());
                const uchar *row = t.mask.constScanLine(sy);
                uchar *out = bits + y * stride + r.left() * 4;
                if (part == 0 || part == 2)
                    PixelMix::coverOver(out, row + source.left(), 0, r.width(), premultiplied);
                else
                    PixelMix::coverOver(out, row + source.left() + dx, 1, r.width(), premultiplied);
            }
        }
    });
}

// Paints in device pixels when the painter allows it; answers false otherwise.
// anchorRect is the anchor in the painter's coordinates; the shadow rectangle
// is shadow (same coordinates); cutRadius < 0 without a cut.
bool paintPixels(QPainter &p, const QRectF &anchorRect, const QRectF &shadow, qreal radius, qreal sigma,
                 const QColor &color, qreal cutRadius)
{
    const qreal scale = pixelScale(p);
    QRect anchor;
    if (scale <= 0 || !onPixels(p, anchorRect, anchor))
        return false;
    const int sigma10 = int(std::lround(sigma * scale * 10));
    const int e = extentOf(sigma10 / 10.0);
    PixelKey key;
    key.offsetX4 = int(std::lround((shadow.left() - anchorRect.left()) * scale * 4));
    key.offsetY4 = int(std::lround((shadow.top() - anchorRect.top()) * scale * 4));
    key.growW4 = int(std::lround((shadow.width() - anchorRect.width()) * scale * 4));
    key.growH4 = int(std::lround((shadow.height() - anchorRect.height()) * scale * 4));
    key.radius2 = int(std::lround(radius * scale * 2));
    key.sigma10 = sigma10;
    key.cutRadius2 = cutRadius < 0 ? -1 : int(std::lround(cutRadius * scale * 2));
    const qreal r = key.radius2 / 2.0;
    const qreal cr = cutRadius < 0 ? -1 : key.cutRadius2 / 2.0;
    const Axis ax = planAxis(anchor.width(), key.offsetX4 / 4.0, key.growW4 / 4.0, r, e, cr);
    const Axis ay = planAxis(anchor.height(), key.offsetY4 / 4.0, key.growH4 / 4.0, r, e, cr);
    if (cutRadius >= 0) {
        // The clip to the outside ends kReach from the cut.
        const qreal reach = kReach * scale;
        if (-ax.origin > reach || -ay.origin > reach || ax.origin + ax.size - ax.ref > reach ||
            ay.origin + ay.size - ay.ref > reach)
            return false;
    }
    key.refW = ax.ref;
    key.refH = ay.ref;
    const PixelTemplate *t = pixelTemplate(key, ax, ay);

    QPoint shift;
    QRegion clip;
    if (QImage *image = PixelMix::target(p, scale, shift, clip)) {
        layPieces(*image, clip, key, *t, qPremultiply(color.rgba()), anchor);
        return true;
    }
    p.save();
    // Draw in device pixels: the pieces are copied one to one.
    p.setWorldTransform(p.deviceTransform().inverted() * p.worldTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    paintPieces(p, key, *t, color, anchor);
    p.restore();
    return true;
}

} // namespace

void ShadowCache::paint(QPainter &p, const QRectF &shape, qreal radius, qreal sigma, const QColor &color)
{
    if (color.alpha() == 0 || shape.width() <= 0 || shape.height() <= 0)
        return;
    radius = std::max<qreal>(0, std::min({radius, shape.width() / 2, shape.height() / 2}));
    if (sigma <= 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(shape, radius, radius);
        p.restore();
        return;
    }
    if (!paintPixels(p, shape, shape, radius, sigma, color, -1))
        paintStretched(p, shape, radius, sigma, color);
}

void ShadowCache::paintOutside(QPainter &p, const QRectF &shape, qreal radius, qreal sigma, const QColor &color,
                               const QRectF &cut, qreal cutRadius)
{
    if (color.alpha() == 0 || shape.width() <= 0 || shape.height() <= 0 || cut.isEmpty())
        return;
    radius = std::max<qreal>(0, std::min({radius, shape.width() / 2, shape.height() / 2}));
    cutRadius = std::max<qreal>(0, std::min({cutRadius, cut.width() / 2, cut.height() / 2}));
    if (sigma > 0 && paintPixels(p, cut, shape, radius, sigma, color, cutRadius))
        return;
    QPainterPath clip;
    clip.setFillRule(Qt::OddEvenFill);
    clip.addRect(cut.adjusted(-kReach, -kReach, kReach, kReach));
    clip.addRoundedRect(cut, cutRadius, cutRadius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(clip, Qt::IntersectClip);
    paint(p, shape, radius, sigma, color);
    p.restore();
}

int ShadowCache::blurCount()
{
    return blurs();
}

void ShadowCache::clear()
{
    State &s = state();
    s.masks.clear();
    s.tinted.clear();
    s.pixelMasks.clear();

}
