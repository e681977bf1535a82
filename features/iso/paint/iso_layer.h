#pragma once

#include <QRectF>

#include <functional>

class QPainter;

// An opacity layer: what draw paints is composited at opacity as one image
// at the device's resolution (so overlapping shapes do not show through each
// other). On an IsoRecorder the layer is recorded nested instead.
class IsoLayer
{
public:
    // bounds: where the layer may paint, in p's current coordinates. draw
    // gets the painter to use, under the same transform.
    static void paint(QPainter &p, const QRectF &bounds, qreal opacity, const std::function<void(QPainter &)> &draw);
};
