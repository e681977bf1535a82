#pragma once

#include "core/iso/prim.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

class QPainter;

// The pixel style's state of one drawing: whether the drawing is a pixel-style
// one (flat bands, no anti-aliasing) and the stroke width in canvas units that
// covers one pixel of the low-resolution image. The painter sets it for the
// frame it records; plain drawings use the default.
struct IsoDrawContext
{
    bool pixelMode = false;
    double pixelLine = 1.0;
};

// Draws the scene's solids on a canvas: one primitive with its fixed face
// shading (smooth or pixel style), or a whole list fitted into a size.
class IsoDraw
{
public:
    // One primitive at opacity alpha. The screen colour and screenOff reach
    // screen boxes only.
    static void drawPrim(QPainter &p, const Prim &prim, const IsoDrawContext &ctx = {}, double alpha = 1.0,
                         std::optional<quint32> screen = std::nullopt, bool screenOff = false);
    // The primitives in depth order, centred and scaled to fit size with a
    // 3-unit margin. An empty list draws nothing.
    static void drawModel(QPainter &p, const QSizeF &size, const Prims &prims, const IsoDrawContext &ctx = {},
                          std::optional<quint32> screen = std::nullopt);

    // Red, green and blue times f, clamped; alpha kept.
    static QColor shade(const QColor &c, double f);
    static QColor shade(quint32 argb, double f) { return shade(QColor::fromRgba(argb), f); }
    static QColor withAlpha(const QColor &c, double a);
    static QColor lerp(const QColor &a, const QColor &b, double t);
    static QPointF lerp(const QPointF &a, const QPointF &b, double t) { return a + (b - a) * t; }
    // Anti-aliasing on, unless the drawing is a pixel-style one.
    static void newPaint(QPainter &p, const IsoDrawContext &ctx);

private:
    static void drawBox(QPainter &p, const Prim &prim, const IsoDrawContext &ctx, double alpha,
                        std::optional<quint32> screen, bool screenOff);
    static void drawCylinder(QPainter &p, const Prim &prim, const IsoDrawContext &ctx, double alpha);
    static void drawSphere(QPainter &p, const Prim &prim, const IsoDrawContext &ctx, double alpha);
};
