#pragma once

#include "ui/inline_raster.h"
#include "ui/picture_batch.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <memory>

// A picture of a widget's own shapes, drawn again only when what it shows
// (its key) changes, and painted by copying it one to one. The drawing runs in
// InlineRaster or in a PictureBatch: it may draw shapes and images, no text,
// and must hold its inputs by value.
template <typename Key>
class CachedPicture
{
public:
    using Paint = std::function<void(QPainter &)>;

    // The picture of size (logical pixels) at pixel ratio dpr for key; paint
    // draws it into (0, 0, size) on a transparent image when the key is new.
    const QImage &picture(const Key &key, const QSize &size, qreal dpr, const Paint &paint)
    {
        if (PictureBatch::pending())
            PictureBatch::flush();
        if (!shows(key, size, dpr)) {
            QImage &image = target(key, size, dpr);
            InlineRaster::run([&] { draw(image, paint); });
        }
        return *m_image;
    }

    // Queues the drawing for key on the PictureBatch, unless the picture
    // shows key already; picture() then finds it drawn.
    void prepare(const Key &key, const QSize &size, qreal dpr, Paint paint)
    {
        if (shows(key, size, dpr))
            return;
        target(key, size, dpr);
        PictureBatch::add([image = m_image, paint = std::move(paint)] { draw(*image, paint); });
    }

    // Whether the painter puts a picture made at pixel ratio dpr onto whole
    // device pixels one to one (no other scale, no rotation).
    static bool copiesOneToOne(const QPainter &p, qreal dpr)
    {
        const QTransform t = p.deviceTransform();
        const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
        return t.type() <= QTransform::TxScale && std::abs(t.m11() - dpr) < 1e-9 && std::abs(t.m22() - dpr) < 1e-9 &&
               whole(t.dx()) && whole(t.dy());
    }

private:
    static QSize pixelsOf(const QSize &size, qreal dpr)
    {
        return (QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1));
    }

    bool shows(const Key &key, const QSize &size, qreal dpr) const
    {
        return m_image && m_key == key && m_image->size() == pixelsOf(size, dpr) && m_image->devicePixelRatio() == dpr;
    }

    // The image to draw the picture for key into, from now on the picture.
    QImage &target(const Key &key, const QSize &size, qreal dpr)
    {
        const QSize pixels = pixelsOf(size, dpr);
        // A queued drawing may still hold the old image: draw into a new one.
        if (!m_image || m_image->size() != pixels || m_image.use_count() > 1)
            m_image = std::make_shared<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image->setDevicePixelRatio(dpr);
        m_key = key;
        return *m_image;
    }

    static void draw(QImage &image, const Paint &paint)
    {
        image.fill(Qt::transparent);
        QPainter p(&image);
        paint(p);
    }

    Key m_key{};
    std::shared_ptr<QImage> m_image;
};
