/*
 * Mixes and tints rows of four-byte pixels directly in memory, on integers and with the same
 * rounding on every path. The row loops work in stages that share the index i: AVX2 blocks where
 * the processor has them, then SSE2 blocks, then single bytes or pixels for what is left. A blend
 * position becomes two weights out of 256, while opacities and coverages are parts of 255, hence
 * the two kinds of rounding division. For a painter's image, target tells whether its pixels can
 * be written directly, and where.
 */
#include "ui/kit/pixel_mix.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// x / 255 rounded, for x up to 255 × 255.
inline unsigned div255(unsigned x)
{
    // Adding x / 256 before dividing by 256 makes up for the divisor being 255. 127 gives 255 >> 8
    // = 0, 128 gives 257 >> 8 = 1, and the largest product 65025 gives 65407 >> 8 = 255, which
    // also fits an unsigned 16-bit lane.
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

#if defined(__SSE2__)
// The same on eight 16-bit lanes.
inline __m128i div255x8(__m128i x)
{
    const __m128i half = _mm_set1_epi16(128);
    x = _mm_add_epi16(x, half);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// (a × j + b × k + 128) / 256 on eight 16-bit lanes, j + k = 256.
inline __m128i mixx8(__m128i a, __m128i b, __m128i j, __m128i k)
{
    // Since the weights add up to 256, the sum is at most 255 × 256 + 128 = 65408 and stays in its
    // lane. With j = 192 and k = 64, 200 and 100 give (38400 + 6400 + 128) >> 8 = 175.
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, j), _mm_mullo_epi16(b, k)), _mm_set1_epi16(128));
    return _mm_srli_epi16(sum, 8);
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// The target attribute lets single functions use AVX2 in a build that does not assume it. They may
// run only after hasAvx2 has answered true.
#define PIXEL_MIX_AVX2 1
#include <immintrin.h>

__attribute__((target("avx2"))) inline __m256i div255x16(__m256i x)
{
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i mixx16(__m256i a, __m256i b, __m256i j, __m256i k)
{
    const __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, j), _mm256_mullo_epi16(b, k)), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(sum, 8);
}

// A row of mixUnder, 32 bytes at a time; answers where it stopped.
__attribute__((target("avx2"))) qsizetype mixUnderRowAvx2(uchar *po, const uchar *pa, const uchar *pb,
                                                          const uchar *pt, const uchar *ph, qsizetype bytes,
                                                          unsigned j, unsigned k, unsigned opacity)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i vj = _mm256_set1_epi16(short(j));
    const __m256i vk = _mm256_set1_epi16(short(k));
    const __m256i vo = _mm256_set1_epi16(short(opacity));
    const __m256i full = _mm256_set1_epi16(255);
    qsizetype i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i vt = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pt + i));
        const __m256i vh = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ph + i));
        // Without pictures the fill lies on nothing, so the mix stays zero in all four channels
        // and pb is not read either.
        __m256i m[2] = {zero, zero};
        if (pa) {
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pa + i));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pb + i));
            m[0] = mixx16(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero), vj, vk);
            m[1] = mixx16(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero), vj, vk);
        }
        // Unpacking and packing both work within the two 128-bit halves of a register, so the
        // pixels are out of sequence in between but the final pack puts them back in their places.
        const __m256i t8[2] = {_mm256_unpacklo_epi8(vt, zero), _mm256_unpackhi_epi8(vt, zero)};
        const __m256i h8[2] = {_mm256_unpacklo_epi8(vh, zero), _mm256_unpackhi_epi8(vh, zero)};
        __m256i r[2];
        for (int half = 0; half < 2; ++half) {
            // The fill's opacity in each byte is the tone's byte times the overall opacity. The
            // factors 255 - cover and cover add up to 255, so the weighted sum stays within 65025,
            // the range the division needs.
            const __m256i cover = div255x16(_mm256_mullo_epi16(t8[half], vo));
            r[half] = div255x16(_mm256_add_epi16(_mm256_mullo_epi16(m[half], _mm256_sub_epi16(full, cover)),
                                                 _mm256_mullo_epi16(h8[half], cover)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(po + i), _mm256_packus_epi16(r[0], r[1]));
    }
    return i;
}

// A row of mix, 32 bytes at a time; answers where it stopped.
__attribute__((target("avx2"))) qsizetype mixRowAvx2(uchar *po, const uchar *pa, const uchar *pb, qsizetype bytes,
                                                     unsigned j, unsigned k)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i vj = _mm256_set1_epi16(short(j));
    const __m256i vk = _mm256_set1_epi16(short(k));
    qsizetype i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pa + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pb + i));
        const __m256i lo = mixx16(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero), vj, vk);
        const __m256i hi = mixx16(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero), vj, vk);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(po + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

// The colour c tinted by coverage m laid over d, on 16-bit lanes (four a pixel).
__attribute__((target("avx2"))) inline __m256i coverOverx16(__m256i d, __m256i m, __m256i c, __m256i alpha,
                                                           __m256i full)
{
    // The colour is scaled by coverage first, alpha included, so the share kept of d follows from
    // the tinted alpha. For a premultiplied colour s is at most a, and the two terms together stay
    // within 255.
    const __m256i s = div255x16(_mm256_mullo_epi16(c, m));
    const __m256i a = _mm256_shuffle_epi8(s, alpha);
    return _mm256_add_epi16(s, div255x16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))));
}

// A row of coverOver with a coverage byte per pixel, 8 pixels at a time;
// answers where it stopped.
__attribute__((target("avx2"))) int coverOverRowAvx2(quint32 *px, const uchar *cover, int count, QRgb colour)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(colour)), zero);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i rest = _mm256_set1_epi16(short(255 - (colour >> 24)));
    // Each pixel's coverage byte into all four of its bytes.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4, 4, 4,
                                            8, 8, 8, 8, 12, 12, 12, 12);
    // Picks the two bytes of each pixel's fourth 16-bit lane, its alpha, for all four lanes of
    // that pixel. The pattern repeats because the shuffle indexes each 128-bit half on its own.
    const __m256i alpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                                           6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        quint64 m8;
        std::memcpy(&m8, cover + i, 8);
        if (m8 == 0)
            continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(px + i));
        if (m8 == ~quint64(0)) {
            // Fully covered: the colour itself over all eight.
            const __m256i lo = _mm256_add_epi16(c16, div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), rest)));
            const __m256i hi = _mm256_add_epi16(c16, div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), rest)));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(px + i), _mm256_packus_epi16(lo, hi));
            continue;
        }
        const __m256i m = _mm256_shuffle_epi8(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(qint64(m8))), spread);
        const __m256i lo = coverOverx16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(m, zero), c16, alpha, full);
        const __m256i hi = coverOverx16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(m, zero), c16, alpha, full);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(px + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

// A row of coverOver with one tinted colour s, 8 pixels at a time.
__attribute__((target("avx2"))) int coverOverFillAvx2(quint32 *px, int count, quint32 s)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(s)), zero);
    const __m256i rest = _mm256_set1_epi16(short(255 - (s >> 24)));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(px + i));
        const __m256i lo = _mm256_add_epi16(s16, div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), rest)));
        const __m256i hi = _mm256_add_epi16(s16, div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), rest)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(px + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

void PixelMix::mix(uchar *out, qsizetype outStride, const uchar *a, qsizetype aStride, const uchar *b,
                   qsizetype bStride, const QSize &size, qreal t)
{
    // The position is rounded to steps of 1/256, and values out of range take the nearer end. The
    // weights are 256 and 0 at t = 0 and the reverse at t = 1, so both ends give their picture
    // back byte for byte.
    const unsigned k = unsigned(std::lround(std::clamp<qreal>(t, 0, 1) * 256));
    const unsigned j = 256 - k;
    const qsizetype bytes = qsizetype(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) {
        const uchar *pa = a + y * aStride;
        const uchar *pb = b + y * bStride;
        uchar *po = out + y * outStride;
        qsizetype i = 0;
#if defined(PIXEL_MIX_AVX2)
        if (hasAvx2())
            i = mixRowAvx2(po, pa, pb, bytes, j, k);
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i vj = _mm_set1_epi16(short(j));
        const __m128i vk = _mm_set1_epi16(short(k));
        for (; i + 16 <= bytes; i += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pa + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pb + i));
            const __m128i lo = mixx8(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), vj, vk);
            const __m128i hi = mixx8(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), vj, vk);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(po + i), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < bytes; ++i)
            po[i] = uchar((pa[i] * j + pb[i] * k + 128) >> 8);
    }
}

// Blends a and b like mix, then lays hue over the result with tone, scaled by alpha, as its mask.
// The hue's own alpha does not weaken the fill. With tone 255 and alpha 128 the cover is 128, and
// a mix of 100 under a hue of 200 gives (100 × 127 + 200 × 128) / 255, rounded 150.
void PixelMix::mixUnder(uchar *out, qsizetype outStride, const uchar *a, qsizetype aStride, const uchar *b,
                        qsizetype bStride, const uchar *tone, qsizetype toneStride, QRgb hue, int alpha,
                        const QSize &size, qreal t)
{
    const unsigned k = unsigned(std::lround(std::clamp<qreal>(t, 0, 1) * 256));
    const unsigned j = 256 - k;
    const unsigned opacity = unsigned(std::clamp(alpha, 0, 255));
    const qsizetype bytes = qsizetype(size.width()) * 4;
    // The hue's bytes along a row, as the image holds them.
    std::vector<uchar> hueRow(size_t(std::max<qsizetype>(0, bytes)));
    for (qsizetype i = 0; i < bytes; i += 4)
        std::memcpy(hueRow.data() + i, &hue, 4);
    const uchar *ph = hueRow.data();
    for (int y = 0; y < size.height(); ++y) {
        const uchar *pt = tone + y * toneStride;
        // The null test comes first because an offset on a null pointer would make it look like a
        // picture. Later steps test only pa, so a given a needs a given b.
        const uchar *pa = a ? a + y * aStride : nullptr;
        const uchar *pb = b ? b + y * bStride : nullptr;
        uchar *po = out + y * outStride;
        qsizetype i = 0;
#if defined(PIXEL_MIX_AVX2)
        if (hasAvx2())
            i = mixUnderRowAvx2(po, pa, pb, pt, ph, bytes, j, k, opacity);
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i vj = _mm_set1_epi16(short(j));
        const __m128i vk = _mm_set1_epi16(short(k));
        const __m128i vo = _mm_set1_epi16(short(opacity));
        const __m128i full = _mm_set1_epi16(255);
        // The fill's opacity per byte, then the fill over the mix.
        const auto lay = [&](__m128i m, __m128i t8, __m128i h8) {
            const __m128i cover = div255x8(_mm_mullo_epi16(t8, vo));
            return div255x8(
                _mm_add_epi16(_mm_mullo_epi16(m, _mm_sub_epi16(full, cover)), _mm_mullo_epi16(h8, cover)));
        };
        for (; i + 16 <= bytes; i += 16) {
            const __m128i vt = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pt + i));
            const __m128i vh = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ph + i));
            __m128i mlo = zero;
            __m128i mhi = zero;
            if (pa) {
                const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pa + i));
                const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pb + i));
                mlo = mixx8(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), vj, vk);
                mhi = mixx8(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), vj, vk);
            }
            const __m128i lo = lay(mlo, _mm_unpacklo_epi8(vt, zero), _mm_unpacklo_epi8(vh, zero));
            const __m128i hi = lay(mhi, _mm_unpackhi_epi8(vt, zero), _mm_unpackhi_epi8(vh, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(po + i), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < bytes; ++i) {
            const unsigned m = pa ? (pa[i] * j + pb[i] * k + 128) >> 8 : 0;
            const unsigned cover = div255(pt[i] * opacity);
            po[i] = uchar(div255(m * (255 - cover) + ph[i] * cover));
        }
    }
}

// Answers the image behind the painter when writing its pixels can stand in for drawing, else
// null. The arguments shift and clip are set only on success.
QImage *PixelMix::target(QPainter &p, qreal dpr, QPoint &shift, QRegion &clip)
{
    QPaintEngine *engine = p.paintEngine();
    // Direct writes do not go through the painter's own clip, opacity or composition mode, so
    // settings other than the defaults rule them out.
    if (!engine || engine->type() != QPaintEngine::Raster || p.hasClipping() || p.opacity() < 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    // Both formats hold a pixel in 32 bits with the same channel order, which the row loops count
    // on.
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return nullptr;
    const QTransform t = p.deviceTransform();
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-9; };
    // Picture pixels must fall one to one on device pixels: scale equal to dpr and a whole offset,
    // with a little room for floating-point error. An offset of 10.5 units passes at ratio 2,
    // where it is 21 pixels, and fails at ratio 1.
    if (t.type() > QTransform::TxScale || std::abs(t.m11() - dpr) > 1e-9 || std::abs(t.m22() - dpr) > 1e-9 ||
        !whole(t.dx()) || !whole(t.dy()))
        return nullptr;
    shift = QPoint(int(std::lround(t.dx())), int(std::lround(t.dy())));
    clip = engine->systemClip();
    // An empty system clip means that none is set, not that nothing may be painted. Otherwise the
    // intersection keeps the region within the pixel buffer, and it may come out empty.
    if (clip.isEmpty())
        clip = image->rect();
    else
        clip &= image->rect();
    return image;
}

// Lays one premultiplied colour over count pixels, weighted by coverage bytes. A coverStep of 0
// uses one byte for the whole run, and 1 takes consecutive bytes. The pointer out must be aligned
// for 32-bit access.
void PixelMix::coverOver(uchar *out, const uchar *cover, qsizetype coverStep, int count, QRgb premultiplied)
{
    auto *px = reinterpret_cast<quint32 *>(out);
    const unsigned channels[4] = {premultiplied & 0xFF, (premultiplied >> 8) & 0xFF, (premultiplied >> 16) & 0xFF,
                                  premultiplied >> 24};
    const auto tint = [&](unsigned m) {
        quint32 s = 0;
        for (int c = 0; c < 4; ++c)
            s |= quint32(div255(channels[c] * m)) << (8 * c);
        return s;
    };
    // No channel of s may exceed its alpha; then the sum stays within 255 and does not spill into
    // the next channel's bits. With alpha 128, s = 64 and d = 100 give 64 + 100 × 127 / 255 = 64 +
    // 50 = 114.
    const auto over = [](quint32 d, quint32 s) {
        const unsigned rest = 255 - (s >> 24);
        quint32 r = 0;
        for (int c = 0; c < 4; ++c)
            r |= quint32(((s >> (8 * c)) & 0xFF) + div255(((d >> (8 * c)) & 0xFF) * rest)) << (8 * c);
        return r;
    };
    int i = 0;
    if (coverStep == 0) {
        const unsigned m = cover[0];
        if (m == 0 || count <= 0)
            return;
        const quint32 s = tint(m);
#if defined(PIXEL_MIX_AVX2)
        if (hasAvx2())
            i = coverOverFillAvx2(px, count, s);
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(s)), zero);
        const __m128i rest = _mm_set1_epi16(short(255 - (s >> 24)));
        for (; i + 4 <= count; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px + i));
            const __m128i lo = _mm_add_epi16(s16, div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), rest)));
            const __m128i hi = _mm_add_epi16(s16, div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), rest)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(px + i), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < count; ++i)
            px[i] = over(px[i], s);
        return;
    }
#if defined(__SSE2__)
    if (coverStep == 1) {
#if defined(PIXEL_MIX_AVX2)
        if (hasAvx2())
            i = coverOverRowAvx2(px, cover, count, premultiplied);
#endif
        const __m128i zero = _mm_setzero_si128();
        const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(premultiplied)), zero);
        const __m128i full = _mm_set1_epi16(255);
        // (s × m) per 16-bit lane, then the tinted pixels over the two in d.
        const auto lay = [&](__m128i d, __m128i m) {
            const __m128i s = div255x8(_mm_mullo_epi16(c16, m));
            // 0xFF selects the last lane of each half, spreading the alpha of the two pixels over
            // their own four lanes.
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
            return _mm_add_epi16(s, div255x8(_mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
        };
        for (; i + 4 <= count; i += 4) {
            quint32 m4;
            std::memcpy(&m4, cover + i, 4);
            if (m4 == 0)
                continue;
            // Doubling the bytes twice turns m0 m1 m2 m3 into four copies of each, one for each
            // channel of its pixel.
            __m128i m = _mm_cvtsi32_si128(int(m4));
            m = _mm_unpacklo_epi8(m, m);
            m = _mm_unpacklo_epi16(m, m);
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px + i));
            const __m128i lo = lay(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(m, zero));
            const __m128i hi = lay(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(m, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(px + i), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    // Takes the pixels left by the vector stages, or the whole run when none of them ran, as with
    // a step above 1.
    for (; i < count; ++i) {
        const unsigned m = cover[i * coverStep];
        if (m)
            px[i] = over(px[i], tint(m));
    }
}
