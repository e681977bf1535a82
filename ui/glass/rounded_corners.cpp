/*
 * Rounds a picture's corners in place by multiplying their pixels by stored antialiased coverage.
 * The four coverage squares are drawn again only when the size, radius or pixel ratio differs from
 * the last call, so repeated clips of one shape cost just the corner pixels.
 */
#include "ui/glass/rounded_corners.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void RoundedCorners::clip(QImage &image, const QSize &size, qreal radius, qreal dpr, const QRect &within)
{
    // At radius 10 and ratio 1.5 the side is 15 + 1 = 16 device pixels.
    const int side = int(std::ceil(std::max<qreal>(0, std::min({radius, size.width() / 2.0, size.height() / 2.0})) *
                                   dpr)) + 1;
    const int w = image.width();
    const int h = image.height();
    if (m_size != size || m_radius != radius || m_dpr != dpr) {
        m_size = size;
        m_radius = radius;
        m_dpr = dpr;
        m_side = side;
        const QPointF at[4] = {{0, 0}, {qreal(w - side), 0}, {0, qreal(h - side)}, {qreal(w - side), qreal(h - side)}};
        for (int i = 0; i < 4; ++i) {
            QImage &c = m_coverage[size_t(i)];
            c = QImage(side, side, QImage::Format_Alpha8);
            c.fill(0);
            QPainter p(&c);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // The shift is set before the scale, so it counts device pixels.
            p.translate(-at[i]);
            p.scale(dpr, dpr);
            p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
        }
    }
    const QPoint at[4] = {{0, 0}, {w - side, 0}, {0, h - side}, {w - side, h - side}};
    for (int i = 0; i < 4; ++i) {
        // A corner clear of within gives an empty square, and its loops do not run.
        const QRect square = QRect(at[i], QSize(side, side)) & within & image.rect();
        const QImage &cover = m_coverage[size_t(i)];
        for (int y = square.top(); y <= square.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const uchar *c = cover.constScanLine(y - at[i].y());
            for (int x = square.left(); x <= square.right(); ++x) {
                const uint k = c[x - at[i].x()];
                if (k == 255)
                    continue;
                const QRgb v = line[x];
                // Premultiplied colours must shrink along with alpha; adding 127 rounds to
                // nearest, so 200 at coverage 128 becomes 100.
                line[x] = qRgba((qRed(v) * k + 127) / 255, (qGreen(v) * k + 127) / 255, (qBlue(v) * k + 127) / 255,
                                (qAlpha(v) * k + 127) / 255);
            }
        }
    }
}
