#include "ui/glass/box_layer.h"

#include "ui/glass/inline_raster.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kStops = 1024;   // entries of the raster engine's gradient table

// x × a / 255 per channel of a premultiplied pixel, rounded as the raster
// engine rounds it.
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// s over d, both premultiplied.
inline uint over(uint s, uint d)
{
    return s + byteMul(d, 255 - qAlpha(s));
}

QImage coverage(const QSize &pixels, qreal dpr, const QRectF &rect, qreal radius, qreal lineWidth, int opacity = 255)
{
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    if (rect.isEmpty())
        return mask;
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    if (lineWidth > 0) {
        p.setPen(QPen(QColor(255, 255, 255, opacity), lineWidth));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
    }
    p.drawRoundedRect(rect, radius, radius);
    return mask;
}

} // namespace

void BoxLayer::learn(const Shape &shape)
{
    if (m_known && m_shape == shape)
        return;
    m_shape = shape;
    m_known = true;
    const QSize pixels = (QSizeF(shape.size) * shape.dpr).toSize().expandedTo(QSize(1, 1));
    // The line laid at full and at half opacity tells, per pixel, the sum and
    // the product of the coverages it was blended with.
    QImage full;
    QImage half;
    InlineRaster::run([&] {
        m_fill = coverage(pixels, shape.dpr, shape.fill, shape.fillRadius, 0);
        full = coverage(pixels, shape.dpr, shape.line, shape.lineRadius, shape.lineWidth);
        half = coverage(pixels, shape.dpr, shape.line, shape.lineRadius, shape.lineWidth, 128);
    });
    const size_t count = size_t(pixels.width()) * size_t(pixels.height());
    m_lineSum.assign(count, 0);
    m_lineProduct.assign(count, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar *m = full.constScanLine(y);
        const uchar *h = half.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x) {
            if (!m[x])
                continue;
            // m = a + b - ab and h = o(a + b) - o²ab with o = 128 / 255.
            const qreal o = 128.0 / 255;
            const qreal mf = m[x] / 255.0;
            const qreal hf = h[x] / 255.0;
            qreal product = (hf - o * mf) / (o - o * o);
            product = std::clamp<qreal>(product, 0, std::min<qreal>(1, mf));
            // Once-blended pixels: no product at all.
            if (product < 1.5 / 255)
                product = 0;
            const size_t i = size_t(y) * size_t(pixels.width()) + size_t(x);
            m_lineSum[i] = quint16(std::lround((mf + product) * 255));
            m_lineProduct[i] = quint8(std::lround(product * 255));
        }
    }
    m_stop.clear();
    if (shape.from != shape.to) {
        // Where each pixel's centre lies along the gradient, as a table index.
        m_stop.resize(size_t(pixels.width()) * size_t(pixels.height()));
        const QPointF d = shape.to - shape.from;
        const qreal length2 = d.x() * d.x() + d.y() * d.y();
        for (int y = 0; y < pixels.height(); ++y) {
            const qreal py = (y + 0.5) / shape.dpr - shape.from.y();
            quint16 *row = m_stop.data() + size_t(y) * size_t(pixels.width());
            for (int x = 0; x < pixels.width(); ++x) {
                const qreal px = (x + 0.5) / shape.dpr - shape.from.x();
                const qreal t = std::clamp((px * d.x() + py * d.y()) / length2, 0.0, 1.0);
                row[x] = quint16(int(t * (kStops - 1) + 0.5));
            }
        }
    }
    const auto runsOf = [](const QImage &mask, std::vector<Run> &runs) {
        runs.clear();
        for (int y = 0; y < mask.height(); ++y) {
            const uchar *row = mask.constScanLine(y);
            int x = 0;
            while (x < mask.width()) {
                while (x < mask.width() && row[x] == 0)
                    ++x;
                const int x0 = x;
                while (x < mask.width() && row[x] != 0)
                    ++x;
                if (x > x0)
                    runs.push_back({y, x0, x});
            }
        }
    };
    runsOf(m_fill, m_fillRuns);
    runsOf(full, m_lineRuns);
}

void BoxLayer::draw(QImage &image, const Shape &shape, const Colours &colours, bool clear)
{
    learn(shape);
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.size() != m_fill.size())
        return;
    if (clear)
        image.fill(Qt::transparent);
    const int width = image.width();
    // The fill: the gradient's table (premultiplied colours, as the engine
    // interpolates them) times the coverage. Over a transparent image it is
    // the picture; over anything else it is made apart and laid over it by
    // the engine.
    if (!m_fillRuns.empty() && (colours.from.alpha() > 0 || colours.to.alpha() > 0)) {
        QImage &layer = clear ? image : m_layer;
        if (!clear) {
            if (m_layer.size() != image.size())
                m_layer = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
            m_layer.fill(Qt::transparent);
        }
        const QRgb p0 = qPremultiply(colours.from.rgba());
        const QRgb p1 = qPremultiply(colours.to.rgba());
        const bool gradient = !m_stop.empty();
        std::array<QRgb, kStops> table;
        if (gradient) {
            for (int i = 0; i < kStops; ++i) {
                // a + (b - a) × i / 1023, rounded; never below 0.
                const auto mix = [i](int a, int b) {
                    return (a * (kStops - 1) + (b - a) * i + (kStops - 1) / 2) / (kStops - 1);
                };
                table[size_t(i)] = qRgba(mix(qRed(p0), qRed(p1)), mix(qGreen(p0), qGreen(p1)),
                                         mix(qBlue(p0), qBlue(p1)), mix(qAlpha(p0), qAlpha(p1)));
            }
        }
        uchar *bits = layer.bits();
        const qsizetype stride = layer.bytesPerLine();
        const uchar *coverBits = m_fill.constBits();
        const qsizetype coverStride = m_fill.bytesPerLine();
        for (const Run &run : m_fillRuns) {
            auto *dst = reinterpret_cast<QRgb *>(bits + run.y * stride);
            const uchar *cover = coverBits + run.y * coverStride;
            if (gradient) {
                const quint16 *stop = m_stop.data() + size_t(run.y) * size_t(width);
                for (int x = run.x0; x < run.x1; ++x)
                    dst[x] = cover[x] == 255 ? table[stop[x]] : byteMul(table[stop[x]], cover[x]);
            } else {
                for (int x = run.x0; x < run.x1; ++x)
                    dst[x] = cover[x] == 255 ? p0 : byteMul(p0, cover[x]);
            }
        }
        if (!clear) {
            QPainter p(&image);
            p.drawImage(0, 0, m_layer);
        }
    }
    // The line over it, with the opacity it takes where it is blended twice.
    if (!m_lineRuns.empty() && colours.line.alpha() > 0) {
        const QRgb opaque = colours.line.rgb() | 0xff000000u;
        const int o = colours.line.alpha();
        // o × sum − o² × product, all in 1/255: the colour laid once (no
        // product) from a table.
        const auto coverOf = [o](int sum, int product) {
            return std::clamp((o * sum * 255 - o * o * product + 255 * 255 / 2) / (255 * 255), 0, 255);
        };
        std::array<QRgb, 511> once;
        for (int sum = 0; sum < 511; ++sum)
            once[size_t(sum)] = byteMul(opaque, uint(coverOf(sum, 0)));
        uchar *bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (const Run &run : m_lineRuns) {
            auto *dst = reinterpret_cast<QRgb *>(bits + run.y * stride);
            const size_t row = size_t(run.y) * size_t(width);
            for (int x = run.x0; x < run.x1; ++x) {
                const int sum = m_lineSum[row + size_t(x)];
                const int product = m_lineProduct[row + size_t(x)];
                const QRgb src = product == 0 ? once[size_t(sum)] : byteMul(opaque, uint(coverOf(sum, product)));
                dst[x] = over(src, dst[x]);
            }
        }
    }
}
