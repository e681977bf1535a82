/*
 * Blurs an image in place by running three box filters, each over all rows and then all columns,
 * which comes close to a Gaussian at a cost per pixel that does not grow with sigma. gaussian
 * takes the widths from boxSizes and passes each line through boxLine into a scratch buffer, then
 * copies it back.
 */
#include "ui/blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three box filters whose sequence approximates a Gaussian.
std::array<int, 3> boxSizes(qreal sigma)
{
    const int n = 3;
    const double wIdeal = std::sqrt(12.0 * sigma * sigma / n + 1);
    int wl = int(std::floor(wIdeal));
    // Widths must be odd so that a box is centred on its pixel.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4);
    // The first m boxes get the smaller width. Sigma 4 gives an ideal of 8.06, so widths 7 and 9,
    // and m = 1.5 rounds to 2: the passes are 7, 7, 9.
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[i] = i < m ? wl : wu;
    return sizes;
}

// One box pass over a line of premultiplied pixels (4 channels), edges clamp
// to transparent outside the line.
void boxLine(const quint32 *src, quint32 *dst, int count, int stride, int radius)
{
    // Small sigmas produce boxes of width 1, which change nothing: sigma 0.8 gives 1, 1, 3.
    if (radius <= 0) {
        for (int i = 0; i < count; ++i)
            dst[i] = src[i * stride];
        return;
    }
    const int window = 2 * radius + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int idx, int sign) {
        if (idx < 0 || idx >= count)
            return;
        const quint32 px = src[idx * stride];
        sum[0] += sign * int((px >> 24) & 0xFF);
        sum[1] += sign * int((px >> 16) & 0xFF);
        sum[2] += sign * int((px >> 8) & 0xFF);
        sum[3] += sign * int(px & 0xFF);
    };
    for (int i = -radius; i <= radius; ++i)
        add(i, 1);
    for (int i = 0; i < count; ++i) {
        // The divisor stays the full window even at the ends, so missing pixels count as
        // transparent. Adding half the window rounds to nearest.
        const quint32 a = quint32((sum[0] + window / 2) / window);
        const quint32 r = quint32((sum[1] + window / 2) / window);
        const quint32 g = quint32((sum[2] + window / 2) / window);
        const quint32 b = quint32((sum[3] + window / 2) / window);
        dst[i] = (a << 24) | (r << 16) | (g << 8) | b;
        // Slides the window to the next pixel. The leaving pixel is read from src again, so dst
        // must not be the same memory.
        add(i - radius, -1);
        add(i + radius + 1, 1);
    }
}

} // namespace

void Blur::gaussian(QImage &image, qreal sigma)
{
    if (sigma <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    // bits() detaches a shared image, so other copies of it keep their pixels.
    quint32 *bits = reinterpret_cast<quint32 *>(image.bits());
    std::vector<quint32> line(std::size_t(std::max(w, h)));
    for (int size : boxSizes(sigma)) {
        const int radius = (size - 1) / 2;
        for (int y = 0; y < h; ++y) {
            quint32 *row = bits + std::ptrdiff_t(y) * stride;
            boxLine(row, line.data(), w, 1, radius);
            std::copy(line.begin(), line.begin() + w, row);
        }
        for (int x = 0; x < w; ++x) {
            quint32 *col = bits + x;
            boxLine(col, line.data(), h, stride, radius);
            for (int y = 0; y < h; ++y)
                col[std::ptrdiff_t(y) * stride] = line[std::size_t(y)];
        }
    }
}

qreal Blur::sigmaOf(qreal blurRadius)
{
    // Radius 20 gives about 12.05. Zero is handled apart, as the formula would still give 0.5
    // there, while gaussian leaves the image alone at 0.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}
