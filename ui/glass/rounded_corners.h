#pragma once

#include <QImage>
#include <QSize>

#include <array>

// The coverage of a rounded rectangle (0, 0, size) in its four corner squares,
// in device pixels, made once per size, radius and pixel ratio. Scaling a
// picture's corner pixels by it gives what drawing the picture through a
// clip to the rounded rectangle gives.
class RoundedCorners
{
public:
    // Scales the pixels of image (premultiplied, of size × dpr) that lie in
    // the corner squares and in the device rectangle within by the coverage.
    void clip(QImage &image, const QSize &size, qreal radius, qreal dpr, const QRect &within);

private:
    QSize m_size;
    qreal m_radius = -1;
    qreal m_dpr = 0;
    int m_side = 0;
    std::array<QImage, 4> m_coverage;   // top left, top right, bottom left, bottom right
};
