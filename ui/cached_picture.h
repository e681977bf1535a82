#pragma once

#include "ui/inline_raster.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>

// A picture of a widget's own shapes, drawn again only when what it shows
// (its key) changes, and painted by copying it one to one. The drawing runs in
// InlineRaster: it may draw shapes and images, no text.
template <typename Key>
class CachedPicture
{
public:
    // The picture of size (logical pixels) at pixel ratio dpr for key; paint
    // draws it into (0, 0, size) on a transparent image when the key is new.
    const QImage &picture(const Key &key, const QSize &size, qreal dpr, const std::function<void(QPainter &)> &paint)
    {
        const QSize pixels = (QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1));
        if (m_valid && m_key == key && m_image.size() == pixels && m_image.devicePixelRatio() == dpr)
            return m_image;
        if (m_image.size() != pixels)
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(dpr);
        InlineRaster::run([&] {
            m_image.fill(Qt::transparent);
            QPainter p(&m_image);
            paint(p);
        });
        m_key = key;
        m_valid = true;
        return m_image;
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
    Key m_key{};
    bool m_valid = false;
    QImage m_image;
};
