#pragma once

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <memory>

// A picture of a widget's own shapes, drawn again only when what it shows
// (its key) changes, and painted by copying it one to one.
template <typename Key>
class CachedPicture
{
public:
    // Draws the picture into an image of the size × dpr (premultiplied, its
    // pixels not yet set).
    using Draw = std::function<void(QImage &)>;

    // The picture of size (logical pixels) at pixel ratio dpr for key; draw
    // makes it when the key is new.
    const QImage &picture(const Key &key, const QSize &size, qreal dpr, const Draw &draw)
    {
        const QSize pixels = (QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1));
        if (!m_valid || !(m_key == key) || m_image.size() != pixels || m_image.devicePixelRatio() != dpr) {
            if (m_image.size() != pixels)
                m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_image.setDevicePixelRatio(dpr);
            draw(m_image);
            m_key = key;
            m_valid = true;
        }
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
