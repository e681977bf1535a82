/*
 * Checks the tile cache that IsoStaticTiles keeps of a recorded drawing: how many tiles a view
 * makes it render, which ones it drops, and whether the cached picture matches the display list
 * rasterised directly. Each test calls reset before the first ensure. The last number given to
 * ensure and repaint never falls within a test, and it is what trim goes by when it picks the
 * tiles to keep.
 */
#include "features/iso/paint/iso_recorder.h"
#include "features/iso/paint/iso_static_tiles.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A 1000 x 600 drawing: a diagonal band of discs in four colours.
IsoDisplayList drawing()
{
    // The inner block matters: the painter must be destroyed, and so end its work on the recorder,
    // before take() collects the list.
    IsoRecorder rec;
    {
        QPainter p(&rec);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        for (int i = 0; i < 40; ++i) {
            p.setBrush(colours[i % 4]);
            // Centres run from (0, 0) to (975, 585). With a radius of 30 the first and last discs
            // reach a little past the nominal 1000 x 600.
            p.drawEllipse(QPointF(25 * i, 15 * i), 30, 30);
        }
    }
    return rec.take();
}

// Pixel (0, 0) of the result is the top left of area, so the painter is shifted back by that
// corner before the tiles are drawn in the drawing's own coordinates.
QImage shown(const IsoStaticTiles &tiles, const QRect &area)
{
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(-area.topLeft());
    tiles.draw(p, area);
    return img;
}

} // namespace

TEST(IsoStaticTiles, RendersOnlyMissingTilesAndShowsTheDrawing)
{
    const IsoDisplayList list = drawing();
    IsoStaticTiles tiles;
    tiles.reset(1, 1.0, 1.0);
    const QRect view(100, 50, 400, 300);
    // 100..499 x 50..349 touches tiles 0..1 x 0..1.
    EXPECT_EQ(tiles.ensure(list, view, 1), 4);
    // The same view again finds its four tiles held, so nothing is rendered.
    EXPECT_EQ(tiles.ensure(list, view, 2), 0);
    // Moving right by half a tile brings in one more column.
    EXPECT_EQ(tiles.ensure(list, view.translated(128, 0), 3), 2);

    QImage direct(view.size(), QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    // Shifting by the view's corner lines the direct picture up with the one from shown(), so the
    // two are compared without any tolerance.
    list.rasterise(direct, QTransform::fromTranslate(-view.x(), -view.y()), 1);
    EXPECT_EQ(shown(tiles, view), direct);

    // Outside the drawing's bounds there is nothing to render.
    EXPECT_EQ(tiles.ensure(list, QRect(-2000, -2000, 300, 300), 4), 0);
}

TEST(IsoStaticTiles, TrimKeepsTheTilesUsedLast)
{
    const IsoDisplayList list = drawing();
    IsoStaticTiles tiles;
    tiles.reset(1, 1.0, 1.0);
    // Each rectangle covers exactly one 256-pixel tile: (0, 0), (1, 1) and (2, 1), used at 1, 2
    // and 3. Trimming to two must therefore drop (0, 0).
    tiles.ensure(list, QRect(0, 0, 256, 256), 1);
    tiles.ensure(list, QRect(256, 256, 256, 256), 2);
    tiles.ensure(list, QRect(512, 256, 256, 256), 3);
    ASSERT_EQ(tiles.count(), 3);
    tiles.trim(2);
    EXPECT_EQ(tiles.count(), 2);
    EXPECT_FALSE(tiles.has(QPoint(0, 0)));
    EXPECT_TRUE(tiles.has(QPoint(1, 1)));
    EXPECT_TRUE(tiles.has(QPoint(2, 1)));
}

TEST(IsoStaticTiles, RepaintRedrawsInSightAndDropsTheRest)
{
    const IsoDisplayList before = drawing();
    IsoRecorder rec;
    {
        QPainter p(&rec);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::magenta);
        p.drawRect(QRectF(40, 40, 30, 30));
        p.drawRect(QRectF(700, 420, 30, 30));
    }
    auto extra = std::make_shared<const IsoDisplayList>(rec.take());
    IsoDisplayList after;
    // The order of the appends is the order of painting: the rectangles must come after the discs
    // to lie on top of them.
    after.append(std::make_shared<const IsoDisplayList>(drawing()));
    after.append(extra);

    IsoStaticTiles tiles;
    tiles.reset(1, 1.0, 1.0);
    tiles.ensure(before, QRect(0, 0, 256, 256), 1);
    tiles.ensure(before, QRect(512, 256, 256, 256), 1);
    ASSERT_EQ(tiles.count(), 2);
    // The view sees the first tile only: it is drawn on, the far one goes.
    const QRect view(0, 0, 256, 256);
    // The first rectangle falls in tile (0, 0), the second in (2, 1), since 700 / 256 is 2 and 420
    // / 256 is 1. Only the tile in sight is counted.
    EXPECT_EQ(tiles.repaint(after, {QRectF(40, 40, 30, 30), QRectF(700, 420, 30, 30)}, view, 2), 1);
    EXPECT_TRUE(tiles.has(QPoint(0, 0)));
    EXPECT_FALSE(tiles.has(QPoint(2, 1)));

    QImage direct(256, 256, QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    after.rasterise(direct, QTransform(), 1);
    const QImage kept = shown(tiles, view);
    int differ = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb a = kept.pixel(x, y), b = direct.pixel(x, y);
            // A pixel counts as different when its worst channel is off by more than 2, so small
            // rounding differences from redrawing part of a tile pass.
            differ += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))}) > 2;
        }
    }
    EXPECT_EQ(differ, 0);
    // A point well inside the 40..70 rectangle: it proves that the new content arrived, which two
    // equally incomplete pictures would not show.
    EXPECT_EQ(kept.pixelColor(55, 55), QColor(Qt::magenta));
}
