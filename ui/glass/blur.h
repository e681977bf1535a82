#pragma once

#include <QImage>

// Gaussian blur of images, done once into caches (never per frame).
class Blur
{
public:
    // Blurs an ARGB32 premultiplied image in place with a Gaussian of the given
    // sigma (three box passes per axis). An Alpha8 image is blurred as such;
    // other formats are converted first.
    static void gaussian(QImage &image, qreal sigma);
    // The blur sigma of a blur radius: radius × 0.57735 + 0.5 (0 for none).
    static qreal sigmaOf(qreal blurRadius);
};
