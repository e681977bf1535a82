#pragma once

#include <QImage>
#include <QRect>

class QPainter;

// Two opaque pictures mixed channel by channel in one pass, and the image a
// raster painter lays its pixels into, for writing them there directly.
class PixelMix
{
public:
    // The size.width() × size.height() pixels (32 bits each) at out become
    // a + (b - a) × t of those at a and b; strides in bytes.
    static void mix(uchar *out, qsizetype outStride, const uchar *a, qsizetype aStride, const uchar *b,
                    qsizetype bStride, const QSize &size, qreal t);

    // out = a fill laid over a + (b - a) × t: the fill is hue (opaque) at the
    // opacity of tone's bytes (a premultiplied white) × alpha / 255. A null
    // a (and b) stands for a transparent picture.
    static void mixUnder(uchar *out, qsizetype outStride, const uchar *a, qsizetype aStride, const uchar *b,
                         qsizetype bStride, const uchar *tone, qsizetype toneStride, QRgb hue, int alpha,
                         const QSize &size, qreal t);

    // A premultiplied colour laid over count pixels at out (32 bits each)
    // through coverage bytes: tinted = colour × coverage / 255, then
    // out = tinted + out × (255 - alpha(tinted)) / 255, rounded as a raster
    // painter lays the tinted pixels. coverStep 0 takes cover[0] for all.
    static void coverOver(uchar *out, const uchar *cover, qsizetype coverStep, int count, QRgb premultiplied);

    // The image p paints into, when p is a raster painter on a 32-bit image
    // (premultiplied or opaque) that maps its coordinates to whole device
    // pixels by the scale dpr and a shift, without a clip of its own and at
    // full opacity; else null. shift is the shift, clip where p may paint
    // (device pixels).
    static QImage *target(QPainter &p, qreal dpr, QPoint &shift, QRegion &clip);
};
