#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <vector>

// A rounded box (a fill, optionally a two-colour linear gradient, and a
// border line) drawn in any colours from coverage kept for its shape.
//
// Qt's raster engine draws such a box as the kit draws it (an antialiased
// rounded rectangle filled, then one stroked); here the engine draws the
// shape once, white, to learn each pixel's coverage and gradient position,
// and every later picture of it in other colours is a table lookup per pixel
// on the calling thread. The results match the engine's to a level or two of
// 255.
class BoxLayer
{
public:
    struct Shape
    {
        QSize size;          // logical pixels
        qreal dpr = 1;
        QRectF fill;         // the filled rounded rectangle (empty for none)
        qreal fillRadius = 0;
        QPointF from, to;    // the gradient's line (equal for a solid fill)
        QRectF line;         // the stroked rounded rectangle (empty for none)
        qreal lineRadius = 0;
        qreal lineWidth = 0;
        bool operator==(const Shape &) const = default;
    };
    struct Colours
    {
        QColor from;         // the fill at the gradient's start (or all over)
        QColor to;           // the fill at its end
        QColor line;
    };

    // Draws the box over image (premultiplied, the shape's size × dpr), as
    // the raster engine would. With clear, image is made transparent first
    // and the fill simply written; otherwise what it holds stays under the box.
    void draw(QImage &image, const Shape &shape, const Colours &colours, bool clear);

private:
    void learn(const Shape &shape);

    Shape m_shape;
    bool m_known = false;
    QImage m_fill;                 // fill coverage (Alpha8)
    // The line as the engine lays it: a thin line's pixels where its pieces
    // meet are blended twice. A pixel blended with coverages a and b takes a
    // colour of opacity o with the coverage o × (a + b) - o² × a × b; kept
    // are a + b (in 1/255, up to 510) and a × b (in 1/255).
    std::vector<quint16> m_lineSum;
    std::vector<quint8> m_lineProduct;
    std::vector<quint16> m_stop;   // gradient table index per pixel (0..1023)
    // Pixels where the fill or the line covers anything: runs per row.
    struct Run
    {
        int y, x0, x1;   // x1 exclusive
    };
    std::vector<Run> m_fillRuns;
    std::vector<Run> m_lineRuns;
    QImage m_layer;   // the fill in its colours, to lay over an image
};
