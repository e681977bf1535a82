/*
 * Draws a list of box primitives as a small isometric picture and keeps finished pictures in
 * memory. cached() looks the picture up and, on a miss, has a temporary ThumbPainter paint() it
 * into a transparent image. paint() measures the projected boxes, derives one scale and offset,
 * then fills the shapes in depth order.
 */
#include "features/iso/thumb_painter.h"

#include "core/iso/depth_sort.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <limits>

namespace {

int &drawCount()
{
    static int count = 0;
    return count;
}

QColor shade(quint32 argb, double factor)
{
    // QColor takes whole percentages: 1.12 becomes lighter(112), while 0.82 becomes darker(121),
    // since 100 / 0.82 is cut to 121.
    QColor c = QColor::fromRgba(argb);
    return factor >= 1 ? c.lighter(int(factor * 100)) : c.darker(int(100 / factor));
}

} // namespace

void ThumbPainter::paint(QPainter &p, const QSizeF &size) const
{
    if (m_prims.empty())
        return;
    // The bounds start inverted, so the first projected corner replaces all four.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Prim &q : m_prims) {
        for (const double x : {q.x, q.x + q.w}) {
            for (const double y : {q.y, q.y + q.d}) {
                for (const double z : {q.z, q.z + q.h}) {
                    const QPointF pt = isoProject(x, y, z);
                    minX = std::min(minX, pt.x());
                    maxX = std::max(maxX, pt.x());
                    minY = std::min(minY, pt.y());
                    maxY = std::max(maxY, pt.y());
                }
            }
        }
    }
    // Leaves 3 units free on each side and never enlarges. A drawing 120 wide in an area 66 wide
    // gets at most 60 / 120 = 0.5. The lower bound of 1.0 keeps a flat extent from dividing by
    // zero.
    const double scale = std::min({(size.width() - 6) / std::max(1.0, maxX - minX),
                                   (size.height() - 6) / std::max(1.0, maxY - minY), 1.0});
    // Maps the middle of the projected bounds onto the middle of the area.
    const QPointF offset(size.width() / 2 - (minX + maxX) / 2 * scale, size.height() / 2 - (minY + maxY) / 2 * scale);
    const auto at = [&](double x, double y, double z) { return offset + isoProject(x, y, z) * scale; };

    const Prims ordered = depthSort(m_prims, [](const Prim &q) {
        return IsoBox{q.x, q.x + q.w, q.y, q.y + q.d, q.z};
    });
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Prim &q : ordered) {
        const double x0 = q.x, x1 = q.x + q.w, y0 = q.y, y1 = q.y + q.d, z0 = q.z, z1 = q.z + q.h;
        const double alpha = q.role == PrimRole::glass ? 0.45 : 1.0;
        p.setOpacity(alpha);
        if (q.shape == PrimShape::sphere) {
            const QPointF c = at((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
            const double r = std::max(q.w, q.d) * 22 * scale;
            p.setBrush(QColor::fromRgba(q.color));
            p.drawEllipse(c, r, r);
            continue;
        }
        // The front faces: +y (left on screen), +x (right), then the top.
        p.setBrush(shade(q.color, 0.82));
        p.drawPolygon(QPolygonF{at(x0, y1, z0), at(x1, y1, z0), at(x1, y1, z1), at(x0, y1, z1)});
        p.setBrush(shade(q.color, 0.66));
        p.drawPolygon(QPolygonF{at(x1, y0, z0), at(x1, y1, z0), at(x1, y1, z1), at(x1, y0, z1)});
        p.setBrush(shade(q.color, 1.12));
        p.drawPolygon(QPolygonF{at(x0, y0, z1), at(x1, y0, z1), at(x1, y1, z1), at(x0, y1, z1)});
    }
    p.restore();
}

QImage ThumbPainter::cached(const QString &key, const Prims &prims, const QSizeF &size, qreal dpr)
{
    // The primitives are not part of the key, so a caller's key must stand for one fixed drawing.
    // Size and ratio are added: "a" at 40x30 and ratio 2 is stored as "a@2@40x30" with 80x60
    // pixels.
    static QHash<QString, QImage> images;
    const QString k = key + u'@' + QString::number(dpr) + u'@' + QString::number(size.width()) + u'x' +
                      QString::number(size.height());
    const auto found = images.constFind(k);
    if (found != images.cend())
        return *found;
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is copied into the cache.
        QPainter p(&image);
        ThumbPainter(prims).paint(p, size);
    }
    ++drawCount();
    images.insert(k, image);
    return image;
}

int ThumbPainter::drawn()
{
    return drawCount();
}
