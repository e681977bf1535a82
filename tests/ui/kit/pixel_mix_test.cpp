/*
 * Compares pixel mixing with the same formula worked out in floating point, and checks when a
 * painter's image may be reached directly. Two seeded opaque pictures and a coverage picture feed
 * both mixing calls, and the results are read back pixel by pixel and channel by channel. A second
 * case mixes into a window of a larger image with three different strides. The last one puts a
 * painter into various states and checks which still yield the image, and with what shift and
 * clip.
 */
#include "ui/kit/pixel_mix.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace {

// Opaque random pixels: qRgb sets alpha to 255, so any colour is a valid premultiplied value. The
// seed is fixed, so a failing pixel turns up again on the next run.
QImage noise(const QSize &size, unsigned seed)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256));
    }
    return img;
}

// A premultiplied white of varying strength, as the glass fill's shape is kept.
QImage tone(const QSize &size, unsigned seed)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int v = int(rng() % 256);
            // In a premultiplied pixel no colour may exceed alpha. Four equal channels keep to
            // that and let any of them be read as the coverage.
            row[x] = qRgba(v, v, v, v);
        }
    }
    return img;
}

// Counts from the low byte of 0xAARRGGBB: 0 is blue, 1 green, 2 red, 3 alpha. For qRgb(120, 60,
// 200), index 2 shifts by 16 and gives 120.
int channel(QRgb c, int i)
{
    return int((c >> (8 * i)) & 0xff);
}

} // namespace

// Widths cover the wide vector body, the narrow one and the byte-wise tail.
TEST(PixelMix, MixAndMixUnderMatchTheFormulaAtEveryWidth)
{
    const int widths[] = {1, 3, 4, 5, 8, 9, 13, 16, 17, 33};
    const qreal ts[] = {0, 0.25, 0.5, 0.9, 1};
    const QRgb hue = qRgb(120, 60, 200);
    for (int w : widths) {
        for (qreal t : ts) {
            for (int alpha : {0, 90, 255}) {
                SCOPED_TRACE(testing::Message() << "width " << w << " t " << t << " alpha " << alpha);
                const QSize size(w, 3);
                const QImage a = noise(size, 1), b = noise(size, 2), shape = tone(size, 3);
                QImage mixed(size, QImage::Format_ARGB32_Premultiplied);
                QImage under(size, QImage::Format_ARGB32_Premultiplied);
                QImage overNothing(size, QImage::Format_ARGB32_Premultiplied);
                PixelMix::mix(mixed.bits(), mixed.bytesPerLine(), a.constBits(), a.bytesPerLine(), b.constBits(),
                              b.bytesPerLine(), size, t);
                PixelMix::mixUnder(under.bits(), under.bytesPerLine(), a.constBits(), a.bytesPerLine(),
                                   b.constBits(), b.bytesPerLine(), shape.constBits(), shape.bytesPerLine(), hue,
                                   alpha, size, t);
                // Null sources with zero strides stand for nothing beneath: what remains is the
                // hue times its cover, in the alpha channel too.
                PixelMix::mixUnder(overNothing.bits(), overNothing.bytesPerLine(), nullptr, 0, nullptr, 0,
                                   shape.constBits(), shape.bytesPerLine(), hue, alpha, size, t);
                int worst = 0;
                for (int y = 0; y < size.height(); ++y) {
                    for (int x = 0; x < w; ++x) {
                        for (int i = 0; i < 4; ++i) {
                            const double m = channel(a.pixel(x, y), i) * (1 - t) + channel(b.pixel(x, y), i) * t;
                            // Shape and alpha both run from 0 to 255 and multiply into one cover
                            // from 0 to 1. Shape 128 with alpha 90 gives 0.177, so over nothing
                            // the hue's red of 120 comes out as 21.
                            const double cover = channel(shape.pixel(x, y), i) / 255.0 * alpha / 255.0;
                            const double h = channel(hue, i);
                            worst = std::max(worst, std::abs(channel(mixed.pixel(x, y), i) - int(std::lround(m))));
                            worst = std::max(worst, std::abs(channel(under.pixel(x, y), i) -
                                                             int(std::lround(m * (1 - cover) + h * cover))));
                            worst = std::max(worst,
                                             std::abs(channel(overNothing.pixel(x, y), i) - int(std::lround(h * cover))));
                        }
                    }
                }
                // One step per channel is allowed for rounding. Only the worst difference is kept,
                // so a bad width fails once and not for each pixel.
                EXPECT_LE(worst, 1);
            }
        }
    }
}

TEST(PixelMix, MixKeepsToItsRowsWhenStridesDiffer)
{
    // Out is a window into a wider image: the pixels around it stay as they were.
    QImage out(20, 4, QImage::Format_ARGB32_Premultiplied);
    out.fill(qRgb(1, 2, 3));
    const QImage a = noise(QSize(7, 2), 4), b = noise(QSize(9, 2), 5);
    // Skips one row and three pixels of four bytes, which puts the window's corner at (3, 1). The
    // strides are 80, 28 and 36 bytes, so stepping one picture by another's stride would land on
    // the wrong pixels.
    uchar *at = out.bits() + out.bytesPerLine() + 3 * 4;
    // With t at 0 the result has to equal the first picture exactly, so the check below needs no
    // tolerance.
    PixelMix::mix(at, out.bytesPerLine(), a.constBits(), a.bytesPerLine(), b.constBits(), b.bytesPerLine(),
                  QSize(7, 2), 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool inside = y >= 1 && y < 3 && x >= 3 && x < 10;
            EXPECT_EQ(out.pixel(x, y), inside ? a.pixel(x - 3, y - 1) : qRgb(1, 2, 3));
        }
    }
}

TEST(PixelMix, TargetOnlyForAPlainRasterImage)
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    QPicture picture;
    struct Case
    {
        const char *name;
        QPaintDevice *device;
        std::function<void(QPainter &)> set;
        qreal dpr;
        bool found;
        // Compared only when an image is found.
        QPoint shift;
    };
    const std::vector<Case> cases = {
        {"plain", &image, [](QPainter &) {}, 1, true, {}},
        {"whole shift", &image, [](QPainter &p) { p.translate(5, 7); }, 1, true, {5, 7}},
        {"half pixel shift", &image, [](QPainter &p) { p.translate(0.5, 0); }, 1, false, {}},
        {"scaled as asked", &image, [](QPainter &p) { p.scale(2, 2); }, 2, true, {}},
        {"scaled otherwise", &image, [](QPainter &p) { p.scale(2, 2); }, 1, false, {}},
        {"rotated", &image, [](QPainter &p) { p.rotate(10); }, 1, false, {}},
        {"clipped", &image, [](QPainter &p) { p.setClipRect(0, 0, 10, 10); }, 1, false, {}},
        {"faded", &image, [](QPainter &p) { p.setOpacity(0.5); }, 1, false, {}},
        {"other mode", &image, [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }, 1, false, {}},
        {"picture", &picture, [](QPainter &) {}, 1, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new painter for each case, ended with the loop body: no transform, clip or opacity
        // carries over, and the device is free for the next painter.
        QPainter p(c.device);
        c.set(p);
        // Starts at a value no case expects, so a shift left unset fails even where the answer is
        // (0, 0).
        QPoint shift(-1, -1);
        QRegion clip;
        QImage *found = PixelMix::target(p, c.dpr, shift, clip);
        EXPECT_EQ(found != nullptr, c.found);
        if (found) {
            EXPECT_EQ(found, &image);
            EXPECT_EQ(shift, c.shift);
            EXPECT_EQ(clip, QRegion(image.rect()));
        }
    }
}
