#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// Soft rounded-rectangle shadows painted from cached blurred images. A shadow
// is blurred once per shape class into a small template that is painted in
// nine pieces at any size; each colour of it is cached too. Painting never
// blurs unless the template is new.
//
// On a painter that maps to whole device pixels without rotation, the pieces
// are copied one to one (the long middles from strips made once per length),
// which keeps Qt's raster engine on its plain image copy; on a plain raster
// image they are laid from the template's coverage straight into its pixels,
// with no tinted copy per colour. Other painters get the pieces stretched.
class ShadowCache
{
public:
    // Fills the rounded rectangle shape (corner radius radius) with colour,
    // blurred by a Gaussian of sigma (a sharp fill when sigma is 0).
    static void paint(QPainter &p, const QRectF &shape, qreal radius, qreal sigma, const QColor &color);

    // The same shadow, only outside the rounded rectangle cut (corner radius
    // cutRadius) and within 400 px of it: a translucent panel never shows its
    // own shadow through itself.
    static void paintOutside(QPainter &p, const QRectF &shape, qreal radius, qreal sigma, const QColor &color,
                             const QRectF &cut, qreal cutRadius);

    // Number of blurs done so far (templates made), for tests and benchmarks.
    static int blurCount();
    static void clear();
};
