#include "ui/shadow_cache.h"

#include "ui/blur.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Identical middle columns of a template; one of them is stretched.
constexpr int kMiddle = 5;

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

struct State
{
    QCache<Key, QImage> masks{16 * 1024 * 1024};
    QCache<Key, QImage> tinted{24 * 1024 * 1024};
    int blurs = 0;
};

State &state()
{
    static State s;
    return s;
}

int extentOf(qreal sigma)
{
    return int(std::ceil(3 * sigma));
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
    ++state().blurs;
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

int ShadowCache::blurCount()
{
    return state().blurs;
}

void ShadowCache::clear()
{
    state().masks.clear();
    state().tinted.clear();
}
