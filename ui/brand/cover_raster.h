#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// The art backdrop's frame with a picture, composed row by row on the thread
// pool straight into the image it is shown in: the picture's plate scaled
// about the centre (bilinear), optionally mixed with a second plate of the
// same size (a cross-fade) or laid at an opacity over the field (a fade from
// or to the field), then the shade and vignette laid over it: the palette's
// background at a coverage that a byte map holds per pixel.
class CoverRaster
{
public:
    struct Frame
    {
        // The backdrop's size in device pixels.
        QSize size;
        // The plate (opaque, 32 bits a pixel) and its scale: 1.04 shows it
        // whole, 1.09 its middle 1.04 / 1.09.
        const QImage *plate = nullptr;
        qreal scale = 1.04;
        // A plate of the same size the plate is mixed over at `mix` (0: under only).
        const QImage *under = nullptr;
        qreal mix = 1;
        // The field the plate lies over at `opacity` (opaque, of `size`).
        const QImage *field = nullptr;
        qreal opacity = 1;
        // The shade's coverage (one byte a pixel, of `size`) and its colour.
        const QImage *shade = nullptr;
        QRgb shadeColor = 0xFF000000u;
    };

    // Writes the backdrop's pixels of `area` (in out's pixels) into out, out's
    // pixel p being the backdrop's p - shift. out: 32 bits a pixel; the
    // pixels written are opaque.
    static void compose(QImage &out, const QRect &area, const QPoint &shift, const Frame &frame);
};
