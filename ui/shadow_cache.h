#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// Soft rounded-rectangle shadows painted from cached blurred images. A shadow
// is blurred once per corner radius and sigma into a small template that is
// painted in nine slices at any size; each colour of it is cached too. Painting
// never blurs unless the template is new.
class ShadowCache
{
public:
    // Fills the rounded rectangle shape (corner radius radius) with colour,
    // blurred by a Gaussian of sigma (a sharp fill when sigma is 0).
    static void paint(QPainter &p, const QRectF &shape, qreal radius, qreal sigma, const QColor &color);

    // Number of blurs done so far (templates made), for tests and benchmarks.
    static int blurCount();
    static void clear();
};
