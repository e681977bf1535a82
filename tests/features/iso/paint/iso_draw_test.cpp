/*
 * Checks drawn shapes by counting and reading pixels, first for single prims and then for recorded
 * display lists. The prim cases paint on a transparent image, so alpha alone tells what was drawn,
 * and most of them run in both the smooth and the pixel style. The list cases paint through an
 * IsoRecorder, take the list once the painter has ended, and compare its replay or raster with the
 * same drawing made directly. Small differences between the two are counted against a limit, since
 * blends and edges may round differently.
 */
#include "features/iso/paint/iso_draw.h"
#include "features/iso/paint/iso_layer.h"
#include "features/iso/paint/iso_recorder.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QImage canvas(int w = 120, int h = 120)
{
    // Starts fully transparent, because the helpers below take any alpha above 0 as something
    // drawn.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Grows a rectangle pixel by pixel. Faint pixels count as well as solid ones, and an untouched
// image gives an empty rectangle.
QRect opaqueBounds(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) > 0)
                r = r.united(QRect(x, y, 1, 1));
        }
    }
    return r;
}

// Counts pixels that are neither clear nor solid, which is what antialiased edges and translucent
// strokes leave behind.
int partialAlpha(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const int a = qAlpha(img.pixel(x, y));
            n += a > 0 && a < 255;
        }
    }
    return n;
}

// Draws a screen box facing the viewer at (40, 40) on a canvas.
QImage screenBox(const IsoDrawContext &ctx, std::optional<quint32> screen, bool off, double fy = 1)
{
    QImage img = canvas();
    QPainter p(&img);
    // The projection's origin goes to (60, 40). ScreenFaceLitOffOrAbsent adds the same offset to
    // find the face, so the two have to change together.
    p.translate(60, 40);
    Prim s = prim(0, 0, 0, 1, 0.2, 1.2, 0xFF1F2937, PrimRole::screen);
    // With fx at 0, fy alone decides the facing: 1 turns the screen to the face at y = 0.2, and 0
    // leaves it facing neither way.
    s.fy = fy;
    s.fx = 0;
    IsoDraw::drawPrim(p, s, ctx, 1.0, screen, off);
    return img;
}

TEST(IsoDraw, ModelFitsItsSizeKeepingTheAspect)
{
    for (const bool pixel : {false, true}) {
        QImage img = canvas(70, 70);
        QPainter p(&img);
        IsoDrawContext ctx;
        ctx.pixelMode = pixel;
        IsoDraw::drawModel(p, QSizeF(70, 70), {prim(0, 0, 0, 1, 1, 1, 0xFF7C5CFF)}, ctx);
        p.end();
        // 64 wide, 68 high, scaled by 64/68: 60 x 64, centred.
        const QRect r = opaqueBounds(img);
        // 64 x 64 / 68 is about 60.2. The slack of 2 pixels leaves room for outlines and rounding.
        EXPECT_NEAR(r.width(), 64 * 64 / 68.0, 2) << pixel;
        EXPECT_NEAR(r.height(), 64, 2) << pixel;
        EXPECT_NEAR(r.center().x(), 35, 1.5) << pixel;
    }
    QImage img = canvas(70, 70);
    QPainter p(&img);
    // An empty model has no extent to scale by and must leave the image untouched.
    IsoDraw::drawModel(p, QSizeF(70, 70), {});
    p.end();
    EXPECT_TRUE(opaqueBounds(img).isEmpty());
}

TEST(IsoDraw, PixelStyleHasNoAntialiasedEdges)
{
    struct Case
    {
        PrimShape shape;
        PrimRole role;
    };
    for (const Case c : {Case{PrimShape::box, PrimRole::normal}, Case{PrimShape::box, PrimRole::screen},
                         Case{PrimShape::cyl, PrimRole::normal}, Case{PrimShape::sphere, PrimRole::normal}}) {
        QImage smooth = canvas(), pixel = canvas();
        const Prim q = prim(0, 0, 0, 1, 1, 1, 0xFF34D399, c.role, c.shape);
        {
            QPainter p(&smooth);
            p.translate(60, 40);
            IsoDraw::drawPrim(p, q);
        }
        {
            QPainter p(&pixel);
            p.translate(60, 40);
            IsoDrawContext ctx{true, 1.0};
            IsoDraw::drawPrim(p, q, ctx);
        }
        // The smooth drawing has to show soft pixels first. Without that, a count of zero in the
        // pixel style would prove nothing.
        EXPECT_GT(partialAlpha(smooth), 20) << static_cast<int>(c.shape);
        // Only the translucent outline strokes (alpha 0.85) and glow lines
        // may be partial; no soft edge.
        const QRect r = opaqueBounds(pixel);
        int soft = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const int a = qAlpha(pixel.pixel(x, y));
                // A stroke at alpha 0.85 over a clear pixel gives about 217 of 255 and passes the
                // limit of 200, while an edge pixel covered by half, at about 128, is counted.
                soft += a > 0 && a < 200;
            }
        }
        EXPECT_EQ(soft, 0) << static_cast<int>(c.shape);
    }
}

TEST(IsoDraw, ScreenFaceLitOffOrAbsent)
{
    // The middle of the face at y = 0.2.
    const QPoint face = (isoProject(0.5, 0.2, 0.6) + QPointF(60, 40)).toPoint();
    for (const bool pixel : {false, true}) {
        IsoDrawContext ctx;
        ctx.pixelMode = pixel;
        const QColor lit = screenBox(ctx, 0xFF3B82F6, false).pixelColor(face);
        // The screen colour has blue 0xF6 = 246, so a lit face stays far above the off and unlit
        // limits even after shading.
        EXPECT_GT(lit.blue(), 180) << pixel;
        const QColor off = screenBox(ctx, 0xFF3B82F6, true).pixelColor(face);
        EXPECT_LT(off.blue(), 60) << pixel;
        // A screen that is off keeps a bluish cast, which tells it from a face drawn in neutral
        // dark.
        EXPECT_GT(off.blue(), off.red()) << pixel;
        // Without a screen colour, or facing neither way, only the dark
        // shading.
        for (const QImage &none : {screenBox(ctx, std::nullopt, false), screenBox(ctx, 0xFF3B82F6, false, 0)}) {
            const QColor c = none.pixelColor(face);
            // The box's own blue is 0x37 = 55, and shading takes it below 40. A higher value would
            // mean that screen colour leaked in.
            EXPECT_LT(c.blue(), 40) << pixel;
        }
    }
}

TEST(IsoDraw, TallNormalBoxGetsSideGradientsOnlyInTheSmoothStyle)
{
    // Gives the red near the top of the left face minus the red near its bottom, so a face that
    // darkens downwards gives a positive number. The box is grey, so one channel is enough.
    const auto sideSpread = [](double h, bool pixel) {
        QImage img = canvas(140, 160);
        QPainter p(&img);
        p.translate(70, 60);
        IsoDrawContext ctx;
        ctx.pixelMode = pixel;
        IsoDraw::drawPrim(p, prim(0, 0, 0, 1, 1, h, 0xFF808080), ctx);
        p.end();
        // Down the middle of the left face.
        const QPointF top = isoProject(0.5, 1, h), bottom = isoProject(0.5, 1, 0);
        // Stepping 4 pixels in from both ends keeps the outlines out of the two samples.
        const int y0 = static_cast<int>(60 + top.y() + 4), y1 = static_cast<int>(60 + bottom.y() - 4);
        const int x = static_cast<int>(70 + top.x());
        return img.pixelColor(x, y0).red() - img.pixelColor(x, y1).red();
    };
    EXPECT_GT(sideSpread(1.0, false), 15);
    // The same box at half the height has a flat side, so the gradient depends on height as well
    // as on the style.
    EXPECT_LT(std::abs(sideSpread(0.5, false)), 3);
    EXPECT_LT(std::abs(sideSpread(1.0, true)), 3);
}

// Our display list draws what the painter drew, opacity layers included.
TEST(IsoDisplayList, ReplayAndBandedRasterMatchDirectDrawing)
{
    // One routine serves the direct image and the recorder, so any difference comes from the
    // recording. It covers plain prims, an opacity layer and a clipped translucent fill.
    const auto drawing = [](QPainter &p) {
        p.translate(100, 60);
        IsoDraw::drawPrim(p, prim(0, 0, 0, 2, 1, 1, 0xFF7C5CFF));
        IsoDraw::drawPrim(p, prim(1, 1, 0, 1, 1, 1.5, 0xFF22D3EE, PrimRole::normal, PrimShape::cyl));
        IsoLayer::paint(p, QRectF(-120, -120, 240, 240), 0.3, [](QPainter &q) {
            IsoDraw::drawPrim(q, prim(2, 0, 0, 1, 2, 1, 0xFFEF4444));
            IsoDraw::drawPrim(q, prim(2, 0, 1, 1, 1, 0.5, 0xFFF59E0B));
        });
        p.save();
        // The fill asks for 200 x 100 but the clip leaves 60 x 30 of it. A list that lost the clip
        // would show a large pale patch, far over the limit of differing pixels.
        p.setClipRect(QRectF(-40, 0, 60, 30));
        p.fillRect(QRectF(-60, -10, 200, 100), QColor(255, 255, 255, 60));
        p.restore();
    };
    QImage direct = canvas(240, 200);
    {
        QPainter p(&direct);
        drawing(p);
    }
    IsoRecorder rec;
    {
        // The inner scope ends the painter before take() is called, so the recording is complete
        // when it is handed over.
        QPainter p(&rec);
        drawing(p);
    }
    const IsoDisplayList list = rec.take();
    ASSERT_FALSE(list.empty());
    QImage replayed = canvas(240, 200);
    {
        QPainter p(&replayed);
        list.replay(p);
    }
    QImage banded = canvas(240, 200);
    // The raster is made in bands, so a shape cut wrongly at a seam shows up among the differing
    // pixels.
    list.rasterise(banded, QTransform(), 6);
    for (const QImage *img : {&replayed, &banded}) {
        int differ = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 240; ++x) {
                const QRgb a = direct.pixel(x, y), b = img->pixel(x, y);
                // Red and alpha differences are added: 10 and 6 make 16 and pass, 10 and 7 make 17
                // and count. The limit below allows fewer than 30 such pixels out of 48,000.
                differ += std::abs(qRed(a) - qRed(b)) + std::abs(qAlpha(a) - qAlpha(b)) > 16;
            }
        }
        EXPECT_LT(differ, 30);
    }
}

// Pool threads drawing one freshly recorded list at once share its paths
// and clip paths; under the sanitizers a path whose vector form two threads
// make at the same time shows as a leak or a use after free.
TEST(IsoDisplayList, FreshListsDrawnInManyBandsAtOnce)
{
    // A clash between threads depends on timing, and a path is only fresh once, so each round
    // records a new list.
    for (int round = 0; round < 60; ++round) {
        IsoRecorder rec;
        {
            QPainter p(&rec);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addEllipse(QRectF(10, 10, 300, 220));
            p.setClipPath(clip);
            // The shapes step down and across the image and overlap, so neighbouring bands need
            // the same paths at the same time.
            for (int i = 0; i < 40; ++i) {
                QPainterPath path;
                path.addRoundedRect(QRectF(i * 7, i * 5, 90, 60), 12, 12);
                path.addEllipse(QRectF(i * 6, 200 - i * 4, 40, 30));
                p.setBrush(QColor::fromHsv((i * 37) % 360, 200, 230, 200));
                p.setPen(QPen(Qt::white, 1.5));
                p.drawPath(path);
            }
        }
        const IsoDisplayList list = rec.take();
        QImage img = canvas(320, 240);
        list.rasterise(img, QTransform(), 16);
        // (160, 120) is the centre of the clip ellipse and lies inside shape 15, whose rectangle
        // spans 105 to 195 by 75 to 135. A clear pixel there would mean the list was not drawn.
        ASSERT_NE(img.pixel(160, 120), canvas(1, 1).pixel(0, 0));
    }
}

} // namespace

// A list made of shared parts draws as its parts in order, and a rectangle
// drawn again over spoilt pixels comes back as before.
TEST(IsoDisplayList, PartsDrawInOrderAndARectangleDrawsAgainAsBefore)
{
    // Returns the list as a shared pointer to const, the form append() is given below, so one
    // recording can be replayed alone and also be part of a larger list.
    const auto record = [](const std::function<void(QPainter &)> &draw) {
        IsoRecorder rec;
        {
            QPainter p(&rec);
            draw(p);
        }
        return std::make_shared<const IsoDisplayList>(rec.take());
    };
    const auto back = record([](QPainter &p) {
        p.translate(100, 60);
        IsoDraw::drawPrim(p, prim(0, 0, 0, 2, 1, 1, 0xFF7C5CFF));
    });
    const auto front = record([](QPainter &p) {
        p.translate(100, 60);
        IsoLayer::paint(p, QRectF(-120, -120, 240, 240), 0.5,
                        [](QPainter &q) { IsoDraw::drawPrim(q, prim(1, 0, 0, 1, 2, 1.5, 0xFFEF4444)); });
        IsoDraw::drawPrim(p, prim(0.5, 0.5, 0, 1, 1, 0.5, 0xFF22D3EE, PrimRole::normal, PrimShape::cyl));
    });
    QImage direct = canvas(240, 200);
    {
        QPainter p(&direct);
        back->replay(p);
        front->replay(p);
    }
    IsoDisplayList whole;
    whole.append(back);
    whole.append(front);
    // An empty part is dropped: three appends leave a size of 2.
    whole.append(std::make_shared<const IsoDisplayList>());
    EXPECT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole.bounds(), back->bounds().united(front->bounds()));

    QImage all = canvas(240, 200);
    whole.rasterise(all, QTransform(), 4);
    QImage spoilt = all;
    const QRect r(90, 40, 70, 60);
    {
        QPainter p(&spoilt);
        p.fillRect(r, Qt::magenta);
    }
    // The redraw has to replace what is inside the rectangle. Blending over it would leave magenta
    // under the translucent layer and wherever nothing is drawn.
    whole.redraw(spoilt, QTransform(), r);
    int differ = 0, redrawn = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 240; ++x) {
            const QRgb a = direct.pixel(x, y), b = all.pixel(x, y);
            differ += std::abs(qRed(a) - qRed(b)) + std::abs(qAlpha(a) - qAlpha(b)) > 16;
            // Blends may round the other way on a smaller image.
            const QRgb c = spoilt.pixel(x, y), d = all.pixel(x, y);
            redrawn += std::max({std::abs(qRed(c) - qRed(d)), std::abs(qGreen(c) - qGreen(d)),
                                 std::abs(qBlue(c) - qBlue(d)), std::abs(qAlpha(c) - qAlpha(d))}) > 2;
        }
    }
    EXPECT_LT(differ, 40);
    // The count runs over the whole image, so it also shows that pixels outside the rectangle were
    // left alone.
    EXPECT_EQ(redrawn, 0);
}
