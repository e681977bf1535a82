#pragma once

#include "core/iso/prim.h"

#include <QImage>
#include <QSizeF>

class QPainter;

// The small drawing of a catalogue tile: its primitives in depth order with
// flat shaded faces (the top lighter, the sides darker), scaled and centred
// into the tile's drawing area. A drawing never changes, so each is made once
// per key and pixel ratio and kept for the process.
class ThumbPainter
{
public:
    explicit ThumbPainter(Prims prims) : m_prims(std::move(prims)) {}

    // Paints into (0, 0, size) of the painter.
    void paint(QPainter &p, const QSizeF &size) const;
    // The drawing as an image, from the process-wide cache.
    static QImage cached(const QString &key, const Prims &prims, const QSizeF &size, qreal dpr);
    // How many drawings were made (not taken from the cache).
    static int drawn();

private:
    Prims m_prims;
};
