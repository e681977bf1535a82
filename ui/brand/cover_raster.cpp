#include "ui/brand/cover_raster.h"

#include "ui/glass/raster_bands.h"
#include "ui/kit/pixel_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Where an output pixel samples the source along one axis: the first of two
// neighbours and the second's weight in 256ths.
struct Tap
{
    std::vector<int> index;
    std::vector<int> weight;
};

// Output pixels 0..count-1 over a source span [start, start + length) of a
// source of `size` pixels, sampled at the pixel centres.
Tap taps(int count, qreal start, qreal length, int size)
{
    Tap t;
    t.index.resize(std::size_t(count));
    t.weight.resize(std::size_t(count));
    const qreal step = length / count;
    for (int i = 0; i < count; ++i) {
        const qreal at = std::clamp(start + (i + 0.5) * step - 0.5, 0.0, qreal(size - 1));
        int first = int(std::floor(at));
        int weight = int(std::lround((at - first) * 256));
        if (weight == 256) {
            ++first;
            weight = 0;
        }
        if (first >= size - 1) {
            first = std::max(0, size - 2);
            weight = size > 1 ? 256 : 0;
        }
        t.index[std::size_t(i)] = first;
        t.weight[std::size_t(i)] = weight;
    }
    return t;
}

inline unsigned div255(unsigned x)
{
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// Weights of the column taps as eight 16-bit lanes per output pixel: the
// first neighbour's four channels by 256 - w, the second's by w.
std::vector<qint16> laneWeights(const Tap &cols)
{
    std::vector<qint16> lanes(cols.weight.size() * 8);
    for (std::size_t x = 0; x < cols.weight.size(); ++x) {
        const auto k = qint16(cols.weight[x]);
        const auto j = qint16(256 - k);
        for (int c = 0; c < 4; ++c) {
            lanes[x * 8 + std::size_t(c)] = j;
            lanes[x * 8 + 4 + std::size_t(c)] = k;
        }
    }
    return lanes;
}

// One output row: the source row `row` (already mixed vertically) sampled
// through the column taps.
void sampleRow(quint32 *out, const quint32 *row, const Tap &cols, const std::vector<qint16> &lanes, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const int *index = cols.index.data();
    const auto *weights = reinterpret_cast<const __m128i *>(lanes.data());
    // Two output pixels at a time: each one's two neighbours in one half.
    for (; x + 2 <= width; x += 2) {
        const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + index[x]));
        const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + index[x + 1]));
        const __m128i both = _mm_unpacklo_epi64(p0, p1);
        const __m128i w0 = _mm_mullo_epi16(_mm_unpacklo_epi8(both, zero), _mm_loadu_si128(weights + x));
        const __m128i w1 = _mm_mullo_epi16(_mm_unpackhi_epi8(both, zero), _mm_loadu_si128(weights + x + 1));
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(w0, w1), _mm_unpackhi_epi64(w0, w1));
        const __m128i colour = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(colour, zero));
    }
#endif
    for (; x < width; ++x) {
        const int c = cols.index[std::size_t(x)];
        const unsigned k = unsigned(cols.weight[std::size_t(x)]);
        const unsigned j = 256 - k;
        const quint32 a = row[c];
        const quint32 b = row[c + 1];
        quint32 r = 0;
        for (int ch = 0; ch < 4; ++ch)
            r |= ((((a >> (8 * ch)) & 0xFF) * j + ((b >> (8 * ch)) & 0xFF) * k + 128) >> 8) << (8 * ch);
        out[x] = r;
    }
}

// The shade colour laid over an opaque row at the coverage bytes; the result
// is opaque.
void shadeRow(quint32 *out, const uchar *cover, QRgb color, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i hue = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
    const auto over = [&](__m128i d, __m128i a) {
        // d + (hue - d) x a / 255, as d x (255 - a) + hue x a.
        __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), _mm_mullo_epi16(hue, a)),
                                    half);
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
    };
    for (; x + 4 <= width; x += 4) {
        quint32 four;
        std::memcpy(&four, cover + x, 4);
        if (four == 0)
            continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + x));
        // Each pixel's coverage in its four lanes.
        const __m128i a8 = _mm_cvtsi32_si128(int(four));
        const __m128i a16 = _mm_unpacklo_epi8(a8, a8);
        const __m128i a32 = _mm_unpacklo_epi16(a16, a16);
        const __m128i lo = over(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a32, zero));
        const __m128i hi = over(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a32, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; x < width; ++x) {
        const unsigned a = cover[x];
        const quint32 p = out[x];
        quint32 v = 0xFF000000u;
        for (int ch = 0; ch < 3; ++ch)
            v |= div255(((p >> (8 * ch)) & 0xFF) * (255 - a) + ((color >> (8 * ch)) & 0xFF) * a) << (8 * ch);
        out[x] = v;
    }
}

} // namespace

void CoverRaster::compose(QImage &out, const QRect &area, const QPoint &shift, const Frame &f)
{
    const QRect backdrop(shift, f.size);
    const QRect todo = area & out.rect() & backdrop;
    if (todo.isEmpty() || !f.plate || f.plate->isNull() || !f.shade || f.shade->size() != f.size)
        return;
    const QImage &plate = *f.plate;
    const int width = todo.width();
    const qreal part = 1.04 / std::clamp(f.scale, 1.04, 1.09);
    const qreal shownW = plate.width() * part;
    const qreal shownH = plate.height() * part;
    const qreal kx = shownW / f.size.width();
    const qreal ky = shownH / f.size.height();
    // The taps of the area's columns and rows only.
    const int left = todo.left() - shift.x();
    const int top = todo.top() - shift.y();
    const Tap cols = taps(width, (plate.width() - shownW) / 2 + left * kx, width * kx, plate.width());
    const Tap rows = taps(todo.height(), (plate.height() - shownH) / 2 + top * ky, todo.height() * ky, plate.height());
    const int first = cols.index.front();
    const int span = std::min(plate.width(), cols.index.back() + 2) - first;
    const bool mixed = f.under && f.under->size() == plate.size() && f.mix < 1;
    const bool overField = f.field && f.field->size() == f.size && f.opacity < 1;
    const std::vector<qint16> lanes = laneWeights(cols);

    RasterBands::rows(todo.height(), [&](int y0, int count) {
        // Rows of the plate mixed vertically (and with the plate under),
        // sampled across, laid over the field when fading, then shaded.
        std::vector<quint32> line(std::size_t(span) + 1);
        std::vector<quint32> other(mixed ? std::size_t(span) + 1 : 0);
        const QSize lineSize(span, 1);
        for (int i = y0; i < y0 + count; ++i) {
            const int r = rows.index[std::size_t(i)];
            const int r1 = std::min(r + 1, plate.height() - 1);
            const qreal fy = rows.weight[std::size_t(i)] / 256.0;
            const int y = top + i; // the backdrop's row
            auto *target = reinterpret_cast<quint32 *>(out.scanLine(todo.top() + i)) + todo.left();
            PixelMix::mix(reinterpret_cast<uchar *>(line.data()), 0, plate.constScanLine(r) + first * 4, 0,
                          plate.constScanLine(r1) + first * 4, 0, lineSize, fy);
            if (mixed) {
                PixelMix::mix(reinterpret_cast<uchar *>(other.data()), 0, f.under->constScanLine(r) + first * 4, 0,
                              f.under->constScanLine(r1) + first * 4, 0, lineSize, fy);
                PixelMix::mix(reinterpret_cast<uchar *>(line.data()), 0, reinterpret_cast<const uchar *>(other.data()),
                              0, reinterpret_cast<const uchar *>(line.data()), 0, lineSize, f.mix);
            }
            line[std::size_t(span)] = line[std::size_t(span) - 1];
            sampleRow(target, line.data() - first, cols, lanes, width);
            if (overField)
                PixelMix::mix(reinterpret_cast<uchar *>(target), 0, f.field->constScanLine(y) + left * 4, 0,
                              reinterpret_cast<const uchar *>(target), 0, QSize(width, 1), f.opacity);
            shadeRow(target, f.shade->constScanLine(y) + left, f.shadeColor, width);
        }
    });
}
