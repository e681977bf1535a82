/*
 * Compares the pixels of the shadow code with slower or more direct references, channel by
 * channel. PixelMix::coverOver is held against a QPainter drawing a tinted image, unclipped
 * shadows against the same shadows drawn through a clip, and wide blurs against a blur of the
 * full-size coverage. Small differences from rounding are allowed, and each limit is given in
 * levels of 255. One test changes malloc settings for the whole process, and puts them back before
 * it checks its result.
 */
#include "ui/glass/blur.h"
#include "ui/glass/outer_shadow_painter.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/pixel_mix.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <malloc.h>

namespace {

// Largest channel difference between two images of one size.
int maxDifference(const QImage &a, const QImage &b)
{
    // Expects 32-bit images. The loops follow the size of the first one, so the second must be at
    // least as large.
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Shifts 0, 8, 16 and 24 take in blue, green, red and alpha, so a wrong alpha counts
            // as much as a wrong colour.
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(int((pa[x] >> shift) & 0xFF) - int((pb[x] >> shift) & 0xFF)));
        }
    }
    return most;
}

} // namespace

// coverOver against a raster painter laying the colour tinted by the coverage.
TEST(PixelMix, CoverOverMatchesThePainter)
{
    struct Case
    {
        const char *name;
        QRgb colour;       // premultiplied
        QRgb under;        // premultiplied
        int count;
        int step;          // 0: one coverage for all
    };
    // In premultiplied pixels no channel may exceed the alpha: in 0x421A2E26, 1A, 2E and 26 all
    // stay below 42. The counts vary around blocks of 8: 3 never fills one, 16 fills two exactly,
    // and 13 and 37 each leave a tail of 5.
    const Case cases[] = {
        {"opaque over opaque, a pixel", 0xFF7C3AED, 0xFF102030, 1, 1},
        {"translucent black, tail after a block of 8", 0x73000000, 0xFFE0E0F0, 13, 1},
        {"translucent colour over translucent", 0x421A2E26, 0x80402010, 37, 1},
        {"transparent colour", 0x00000000, 0xFF336699, 9, 1},
        {"over transparent", 0x73000000, 0x00000000, 16, 1},
        {"one coverage, short", 0x73000000, 0xFFE0E0F0, 3, 0},
        {"one coverage, long", 0x421A2E26, 0xC0604020, 29, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int pattern = 0; pattern < 4; ++pattern) {
            SCOPED_TRACE(pattern);
            std::vector<uchar> cover(size_t(c.count));
            for (int i = 0; i < c.count; ++i) {
                // Empty, full, a ramp, and empty runs between partial ones.
                const int v = pattern == 0 ? 0 : pattern == 1 ? 255 : pattern == 2 ? (i * 37 + 11) % 256
                                                                                   : (i / 4 % 2 ? (i * 53) % 256 : 0);
                // The ramp runs 11, 48, 85 and so on, wrapping at 256. In the last pattern pixels
                // 0 to 3 get 0 and pixels 4 to 7 get 212, 9, 62 and 115.
                cover[size_t(i)] = uchar(v);
            }
            QImage direct(c.count, 1, QImage::Format_ARGB32_Premultiplied);
            direct.fill(c.under);
            // Copied before coverOver writes, so both ways start from the same ground.
            QImage painted = direct.copy();
            PixelMix::coverOver(direct.bits(), cover.data(), c.step, c.count, c.colour);

            QImage tinted(c.count, 1, QImage::Format_ARGB32_Premultiplied);
            auto *t = reinterpret_cast<QRgb *>(tinted.bits());
            for (int i = 0; i < c.count; ++i) {
                // With a step of 0 the first entry serves the whole row, which makes the four
                // patterns 0, 255, 11 and 0.
                const unsigned m = cover[size_t(c.step ? i : 0)];
                QRgb out = 0;
                // Scales each channel, alpha included, by m / 255. Adding 127 rounds to the
                // nearest level: alpha 115 at coverage 128 gives (14720 + 127) / 255 = 58.
                for (int shift = 0; shift < 32; shift += 8)
                    out |= QRgb((((c.colour >> shift) & 0xFF) * m + 127) / 255) << shift;
                t[i] = out;
            }
            {
                QPainter p(&painted);
                p.drawImage(0, 0, tinted);
            }
            // One level of slack, as the two ways may round differently.
            EXPECT_LE(maxDifference(direct, painted), 1);
        }
    }
}

// Shadows written straight into the painter's image look as those the painter
// draws itself (a clip makes it draw them), also where they leave the image
// and at twice the pixels.
TEST(ShadowCache, StraightPixelsMatchThePaintersOwn)
{
    struct Case
    {
        const char *name;
        // In logical coordinates; at a ratio of 2 the same shape covers four times as many pixels.
        QRectF shape;
        qreal dpr;
        bool outside;
    };
    const Case cases[] = {
        {"inside the image", QRectF(120, 90, 200, 120), 1, false},
        {"over the left and top edges", QRectF(-60, -40, 200, 120), 1, false},
        {"over the right and bottom edges", QRectF(300, 200, 200, 160), 1, false},
        {"larger than the image", QRectF(-20, -20, 460, 340), 1, false},
        {"outside a panel", QRectF(80, 60, 240, 140), 1, true},
        {"outside a panel over the edges", QRectF(-30, 150, 300, 200), 1, true},
        {"twice the pixels", QRectF(40, 30, 150, 100), 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage straight(QSize(420, 300) * c.dpr, QImage::Format_ARGB32_Premultiplied);
        // Makes a painter on the 840 × 600 image of the last case work in the same 420 × 300
        // coordinates as the others.
        straight.setDevicePixelRatio(c.dpr);
        straight.fill(QColor(40, 90, 160, 200));
        QImage drawn = straight.copy();
        // Both images go through the same calls, so the clip is the only difference between them.
        const auto paint = [&](QPainter &p) {
            const BoxShadow s{QColor(20, 10, 40, 120), QPointF(0, 24), 50, 0};
            if (c.outside) {
                // OuterShadowPainter takes a size without a position, so the painter's origin is
                // moved to the panel's corner.
                p.translate(c.shape.topLeft());
                OuterShadowPainter::paint(p, c.shape.size(), 24, {s});
            } else {
                ShadowCache::paint(p, c.shape, 24, Blur::sigmaOf(50), s.color);
            }
        };
        {
            QPainter p(&straight);
            paint(p);
        }
        {
            QPainter p(&drawn);
            // Covers the whole image in logical units and so cuts nothing off; it is there only to
            // change the way of drawing.
            p.setClipRect(QRect(QPoint(0, 0), straight.deviceIndependentSize().toSize()));
            paint(p);
        }
        EXPECT_LE(maxDifference(straight, drawn), 1);
    }
}

// An outside shadow drawn through a clip (by the painter, in pieces) leaves
// the panel's inside as it was, whatever the memory its coloured template
// was given held before.
TEST(ShadowCache, ThePanelsInsideStaysClearThroughAClip)
{
    // Fresh memory full of a pattern, also for large pictures.
    mallopt(M_PERTURB, 0x5A);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    // A template kept from an earlier test would not be allocated under the settings above, so the
    // cache has to start empty.
    ShadowCache::clear();
    const QColor ground(40, 90, 160);
    QImage image(420, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    {
        QPainter p(&image);
        p.setClipRect(image.rect());
        p.translate(80, 60);
        OuterShadowPainter::paint(p, QSizeF(240, 140), 24, {{QColor(20, 10, 40, 120), QPointF(0, 24), 50, 0}});
    }
    // These settings hold for the whole process and would otherwise reach the tests that run
    // later.
    mallopt(M_PERTURB, 0);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    int changed = 0;
    // Leaves out 24 pixels, the corner radius, along each side. That checks x from 104 to 295 and
    // y from 84 to 175, clear of the rounded corners and smoothed edges.
    for (int y = 60 + 24; y < 60 + 140 - 24; ++y)
        for (int x = 80 + 24; x < 80 + 240 - 24; ++x)
            changed += image.pixelColor(x, y) != ground ? 1 : 0;
    EXPECT_EQ(changed, 0);
}

// Wide blurs made at a reduced scale stay within a few levels of a blur of
// the whole coverage.
TEST(ShadowCache, WideBlursStayCloseToAFullBlur)
{
    struct Case
    {
        QSizeF size;
        qreal radius;
        qreal blurRadius;
    };
    const Case cases[] = {
        {{200, 120}, 24, 50}, {{156, 112}, 18, 24}, {{60, 40}, 8, 40}, {{300, 90}, 28, 80}, {{120, 120}, 0, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.blurRadius);
        const qreal sigma = Blur::sigmaOf(c.blurRadius);
        // Three sigma is where a Gaussian has almost faded out. With 10 more pixels on each side
        // the soft edge fits inside the image.
        const int e = int(std::ceil(3 * sigma));
        const QRectF shape(e + 10, e + 10, c.size.width(), c.size.height());
        const QSize size = (shape.size() + QSizeF(2 * e + 20, 2 * e + 20)).toSize();
        QImage cached(size, QImage::Format_ARGB32_Premultiplied);
        cached.fill(Qt::transparent);
        {
            QPainter p(&cached);
            // Opaque white makes the alpha of the result the blurred coverage itself, comparable
            // with the one-byte pixels of the reference.
            ShadowCache::paint(p, shape, c.radius, sigma, Qt::white);
        }
        QImage full(size, QImage::Format_Alpha8);
        full.fill(Qt::transparent);
        {
            QPainter p(&full);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(shape, c.radius, c.radius);
        }
        Blur::gaussian(full, sigma);
        int most = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                most = std::max(most, std::abs(qAlpha(cached.pixel(x, y)) - int(full.constScanLine(y)[x])));
        }
        // Looser than the single level allowed elsewhere, because a blur at a reduced scale is an
        // approximation.
        EXPECT_LE(most, 3);
    }
}
