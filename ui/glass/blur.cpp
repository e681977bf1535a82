#include "ui/glass/blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// Widths of three box filters whose sequence approximates a Gaussian.
std::array<int, 3> boxSizes(qreal sigma)
{
    const int n = 3;
    const double wIdeal = std::sqrt(12.0 * sigma * sigma / n + 1);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[i] = i < m ? wl : wu;
    return sizes;
}

// Rounded division of a window's sum by the window size, (sum + window / 2) /
// window, by a multiply that the compiler can do on many sums at once. Exact
// for the sums of 8-bit channels: a quotient's fraction, when not 0, is at
// least 1 / window, far above the float's error.
struct Divider
{
    explicit Divider(int window) : half(float(window / 2)), inverse(1.0f / float(window)) {}
    float half;
    float inverse;
};

// One box pass of the given radius down every column of channels-wide pixels
// (8-bit channels), walking the rows in memory order; the column ends clamp to
// transparent. copy and sums are scratch space.
template <int Channels>
void boxColumns(uint8_t *bits, int w, int h, qsizetype stride, int radius, std::vector<uint8_t> &copy,
                std::vector<uint32_t> &sums)
{
    const Divider divide(2 * radius + 1);
    const size_t width = size_t(w) * Channels;
    copy.resize(width * size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(bits + y * stride, width, copy.begin() + qsizetype(width) * y);
    sums.assign(width, 0);
    for (int y = 0; y <= std::min(radius, h - 1); ++y) {
        const uint8_t *row = copy.data() + width * size_t(y);
        for (size_t i = 0; i < width; ++i)
            sums[i] += row[i];
    }
    uint32_t *__restrict sum = sums.data();
    for (int y = 0; y < h; ++y) {
        uint8_t *__restrict outRow = bits + y * stride;
        const float half = divide.half;
        const float inverse = divide.inverse;
        for (size_t i = 0; i < width; ++i)
            outRow[i] = uint8_t(int((float(sum[i]) + half) * inverse + 1e-4f));
        const int out = y - radius;
        const int in = y + radius + 1;
        if (out >= 0) {
            const uint8_t *__restrict row = copy.data() + width * size_t(out);
            for (size_t i = 0; i < width; ++i)
                sum[i] -= row[i];
        }
        if (in < h) {
            const uint8_t *__restrict row = copy.data() + width * size_t(in);
            for (size_t i = 0; i < width; ++i)
                sum[i] += row[i];
        }
    }
}

// Pixel type of a channel count.
template <int Channels>
using Pixel = std::conditional_t<Channels == 1, uint8_t, uint32_t>;

// to (h x w) = from (w x h) turned over its diagonal.
template <int Channels>
void transpose(const uint8_t *from, qsizetype fromStride, int w, int h, uint8_t *to, qsizetype toStride)
{
    using P = Pixel<Channels>;
    constexpr int block = 32;
    for (int y0 = 0; y0 < h; y0 += block) {
        for (int x0 = 0; x0 < w; x0 += block) {
            for (int y = y0; y < std::min(h, y0 + block); ++y) {
                const auto *src = reinterpret_cast<const P *>(from + y * fromStride);
                for (int x = x0; x < std::min(w, x0 + block); ++x)
                    reinterpret_cast<P *>(to + x * toStride)[y] = src[x];
            }
        }
    }
}

template <int Channels>
void blurChannels(uint8_t *bits, int w, int h, qsizetype stride, qreal sigma)
{
    std::vector<uint8_t> copy;
    std::vector<uint32_t> sums;
    // Rows are blurred as the columns of the image turned over.
    const qsizetype turnedStride = qsizetype(h) * Channels;
    std::vector<uint8_t> turned(size_t(turnedStride) * size_t(w));
    for (int size : boxSizes(sigma)) {
        const int radius = (size - 1) / 2;
        if (radius <= 0)
            continue;
        transpose<Channels>(bits, stride, w, h, turned.data(), turnedStride);
        boxColumns<Channels>(turned.data(), h, w, turnedStride, radius, copy, sums);
        transpose<Channels>(turned.data(), turnedStride, h, w, bits, stride);
        boxColumns<Channels>(bits, w, h, stride, radius, copy, sums);
    }
}

} // namespace

void Blur::gaussian(QImage &image, qreal sigma)
{
    if (sigma <= 0 || image.isNull())
        return;
    if (image.format() == QImage::Format_Alpha8) {
        blurChannels<1>(image.bits(), image.width(), image.height(), image.bytesPerLine(), sigma);
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The channels of a pixel are blurred alike, whatever their order.
    blurChannels<4>(image.bits(), image.width(), image.height(), image.bytesPerLine(), sigma);
}

qreal Blur::sigmaOf(qreal blurRadius)
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}
