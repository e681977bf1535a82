/*
 * Checks the hall painter on the small hall of the fixture, by reading pixels where a mark must
 * appear and by watching the counters of its cache. A case usually takes an input, paints it,
 * changes one thing and paints again with the same cache, so the counters tell which recordings,
 * tiles or group pictures were made anew. Several cases then paint the same input with a fresh
 * cache, to show that reuse did not alter the picture. The input holds a copy of the looks, so a
 * changed look reaches the painter only through a new input or a new visual function. Environment
 * tints and the text cache are checked at the end without a hall.
 */
#include "core/iso/device_prims.h"
#include "features/iso/paint/iso_text_cache.h"
#include "iso/paint/iso_paint_fixture.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Counts pixels in the rectangle whose red, green and blue differences add up to more than tol.
// Alpha is ignored, a tol of 0 asks for identical colours, and the rectangle must lie inside both
// images.
int diffCount(const QImage &a, const QImage &b, const QRect &r, int tol = 12)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor ca = a.pixelColor(x, y), cb = b.pixelColor(x, y);
            if (std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) + std::abs(ca.blue() - cb.blue()) > tol)
                ++n;
        }
    }
    return n;
}

// Pixels where a busy device's glow, its tag, the ghost and the selection
// must be.
TEST_F(IsoPaintTest, BusyDeviceGlowsOnTheFloorInFrontOfItAndOnlyWhenAnimated)
{
    looks[1].color = 0xFFFF2020;
    // input() copies the looks, so this one stays idle although the look is made busy on the next
    // line.
    const IsoPaintInput idle = input();
    looks[1].busy = true;
    IsoPaintInput busy = input();
    // On the floor just in front of the plate's front corner (5.07, 5.07).
    const QPoint spot = at(busy, isoProject(4, 4.25, 0.03) + QPointF(0, 38));
    const QImage a = paint(idle), b = paint(busy);
    EXPECT_GT(b.pixelColor(spot).red() - a.pixelColor(spot).red(), 8);
    busy.animate = false;
    const QImage still = paint(busy);
    // With animation off the glow is gone: the spot is back within 2 levels of the idle picture,
    // although the device is still busy.
    EXPECT_LT(std::abs(still.pixelColor(spot).red() - a.pixelColor(spot).red()), 3);
}

TEST_F(IsoPaintTest, DeviceTagShowsAboveTheDeviceInItsColourAndGoesWithLabelsOff)
{
    looks[1].color = 0xFF3B82F6;
    looks[1].tag = QStringLiteral("۰۰:۴۵:۰۳");
    IsoPaintInput in = input();
    const QImage on = paint(in);
    // Only the labels change between the two pictures, so the pixels that differ belong to them.
    in.showLabels = false;
    const QImage off = paint(in);
    // The device stands at cell (3, 3) with its centre at (4, 4), and the tag is anchored 0.28
    // above its top.
    const QPointF anchor = isoProject(4, 4, scene.byKey(QStringLiteral("d:1"))->height + 0.28);
    const QPoint a = at(in, anchor);
    // The tag stands above its anchor: about 40 x 36 px holding two lines.
    EXPECT_GT(diffCount(on, off, QRect(a.x() - 20, a.y() - 40, 40, 30)), 200);
    // Its fill (here below the text) is the dark blend toward the device's
    // colour.
    const QColor fill = on.pixelColor(a.x(), a.y() - 8);
    // The device colour has blue 246 against red 59. A fill blended toward it must lean to blue,
    // yet stay dark enough for the text.
    EXPECT_GT(fill.blue(), fill.red() + 20);
    EXPECT_LT(fill.red(), 80);
}

TEST_F(IsoPaintTest, DimmedTagIsFaintAndAlertTagIsWider)
{
    looks[1].color = 0xFFEF4444;
    IsoPaintInput in = input();
    const QImage plain = paint(in);
    in.dimKeys = {QStringLiteral("d:1")};
    const QImage dimmed = paint(in);
    const QPoint a = at(in, isoProject(4, 4, scene.byKey(QStringLiteral("d:1"))->height + 0.28));
    // The border's red at 30 % opacity is much darker.
    int brightPlain = 0, brightDim = 0;
    for (int x = a.x() - 30; x < a.x() + 30; ++x) {
        for (int y = a.y() - 40; y < a.y() - 6; ++y) {
            brightPlain += plain.pixelColor(x, y).red() > 150;
            // The border's red of 239 at 30 % gives about 72 plus a little of the dark ground,
            // well below 150. The full border stays above it.
            brightDim += dimmed.pixelColor(x, y).red() > 150;
        }
    }
    EXPECT_GT(brightPlain, 40);
    EXPECT_LT(brightDim, brightPlain / 4);

    in.dimKeys.clear();
    // The look has to change before the next input is made, because the input already in hand
    // keeps its old copy.
    looks[1].alert = true;
    in = input();
    const QImage alert = paint(in);
    // The amber "!" sits at the tag's left end, where the plain tag has none.
    int amber = 0;
    for (int x = a.x() - 40; x < a.x(); ++x) {
        for (int y = a.y() - 40; y < a.y() - 6; ++y) {
            const QColor c = alert.pixelColor(x, y);
            // The device's own red has green 68 and fails the green limit, and white text fails
            // the blue limit, so neither is taken for the amber sign.
            amber += c.red() > 180 && c.green() > 130 && c.blue() < 90;
        }
    }
    EXPECT_GT(amber, 3);
}

TEST_F(IsoPaintTest, GhostIsGreenWhereItFitsAndRedWhereNot)
{
    struct Case
    {
        bool valid;
        bool green;
    };
    for (const Case &c : {Case{true, true}, Case{false, false}}) {
        IsoPaintInput in = input();
        // The ghost belongs to edit mode, so the flag is set along with it. This ghost has no
        // prims, which leaves the mark on the floor to be read.
        in.edit = true;
        IsoGhost g;
        g.x0 = 10;
        g.y0 = 6;
        g.x1 = 12;
        g.y1 = 8;
        g.valid = c.valid;
        in.ghost = g;
        const QImage img = paint(in);
        // (11, 7) is the middle of the footprint from (10, 6) to (12, 8), well away from its
        // outline.
        const QColor px = img.pixelColor(at(in, isoProject(11, 7, 0.06)));
        if (c.green)
            EXPECT_GT(px.green(), px.red() + 20) << "valid";
        else
            EXPECT_GT(px.red(), px.green() + 20) << "invalid";
    }
}

TEST_F(IsoPaintTest, GhostSolidIsTranslucentAndStrongerWhenValid)
{
    IsoPaintInput in = input();
    in.edit = true;
    IsoGhost g;
    // A white box of height 1, so the point read at (11, 7, 1) is the middle of its top face and
    // its brightness follows the opacity.
    g.prims = {prim(10, 6, 0, 2, 2, 1, 0xFFFFFFFF)};
    g.x0 = 10;
    g.y0 = 6;
    g.x1 = 12;
    g.y1 = 8;
    const QPoint top = at(in, isoProject(11, 7, 1));
    g.valid = true;
    in.ghost = g;
    const int valid = paint(in).pixelColor(top).green();
    g.valid = false;
    // The input holds its own copy of the ghost, so it has to be assigned again after the change.
    in.ghost = g;
    const int invalid = paint(in).pixelColor(top).green();
    // White at 78 % over a dark floor is brighter than at 45 %.
    EXPECT_GT(valid, invalid + 40);
    // 78 % of white is about 199 and 45 % about 115, before the dark floor adds its share. A top
    // face near 255 would mean that the ghost is drawn solid.
    EXPECT_LT(valid, 240);
}

TEST_F(IsoPaintTest, SelectionOutlinesTheSelectedEntryInTheAccent)
{
    IsoPaintInput in = input();
    in.accent = QColor(0, 0, 255);
    const IsoPlaced &e = *scene.byKey(QStringLiteral("d:2"));
    // The point lies 0.1 outside the footprint, where the outline runs and the device's own plate
    // does not cover it.
    const QPoint corner = at(in, isoProject(e.x0 - 0.1, e.y1 + 0.1, 0.05));
    // Read before anything is selected, so the blue found later must come from the outline.
    EXPECT_LT(paint(in).pixelColor(corner).blue(), 150);
    in.selectedKey = QStringLiteral("d:2");
    const QColor px = paint(in).pixelColor(corner);
    EXPECT_GT(px.blue(), 200);
    EXPECT_LT(px.red(), 90);
    // A key that names nothing draws nothing.
    in.selectedKey = QStringLiteral("d:99");
    EXPECT_LT(paint(in).pixelColor(corner).blue(), 150);
}

TEST_F(IsoPaintTest, HoverCellIsMarkedOnlyWhileEditingAndUnderEveryRotation)
{
    for (int rot = 0; rot < 4; ++rot) {
        rebuild(rot);
        IsoPaintInput in = input();
        in.accent = QColor(255, 0, 0);
        in.hoverCell = QPoint(11, 7);
        // The hover cell is given in hall cells whatever the rotation, while the scene is laid out
        // in turned ones. toView() finds where the cell ends up on screen.
        const IsoRect v = toView(IsoRect{11, 7, 1, 1}, rot);
        // Centre the turned hall.
        const IsoRect hall = scene.hallRect();
        // input() centres on (7, 5), which suits the unturned hall, so the pan is worked out again
        // from the turned rectangle.
        in.pan = isoProject(scene.gridW / 2.0, scene.gridH / 2.0, 0) -
                 isoProject(hall.x + hall.w / 2, hall.y + hall.d / 2, 0);
        const QPoint mid = at(in, isoProject(v.x + 0.5, v.y + 0.5, 0.03));
        // The hover cell is already set here. This shows the unmarked floor, since without edit
        // mode the cell is not drawn.
        const int plain = paint(in).pixelColor(mid).red();
        in.edit = true;
        const int marked = paint(in).pixelColor(mid).red();
        EXPECT_GT(marked, plain + 30) << "rotation " << rot;
    }
}

// The cache: one recording per signature; what re-records and what does not.
TEST_F(IsoPaintTest, StaticLayerIsRecordedOncePerSignature)
{
    IsoPaintInput in = input();
    // Only the time moves between these paints, and time is no part of the static layer's
    // signature.
    for (int i = 0; i < 5; ++i) {
        in.time = i * 0.4;
        paint(in);
    }
    EXPECT_EQ(cache.staticRecords, 1);

    struct Case
    {
        const char *what;
        // Gets the test as well as the input, because some changes go through the looks or the
        // scene before they reach the input.
        std::function<void(IsoPaintInput &, IsoPaintTest &)> change;
        bool records;
    };
    const std::vector<Case> cases = {
        {"edit", [](IsoPaintInput &in, IsoPaintTest &) { in.edit = true; }, true},
        {"theme", [](IsoPaintInput &in, IsoPaintTest &) { in.background = QColor(240, 240, 245); }, true},
        {"dimmed set", [](IsoPaintInput &in, IsoPaintTest &) { in.dimKeys = {QStringLiteral("d:2")}; }, true},
        {"pixel style", [](IsoPaintInput &in, IsoPaintTest &) { in.pixel = true; }, true},
        {"state colour",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             // The old visual function still answers from its copy of the looks, so a new one is
             // taken from a new input.
             t.looks[2].color = 0xFFEF4444;
             in.visual = t.input().visual;
         },
         true},
        {"busy",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             t.looks[2].busy = true;
             in.visual = t.input().visual;
         },
         true},
        {"screen off",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             t.looks[2].screenOff = true;
             in.visual = t.input().visual;
         },
         true},
        {"weather", [](IsoPaintInput &in, IsoPaintTest &) { in.env = IsoEnv{0.2, Sky::rain, 0.5, 0.5}; }, true},
        {"rebuilt scene",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             t.rebuild();
             in.scene = &t.scene;
         },
         true},
        {"pointer", [](IsoPaintInput &in, IsoPaintTest &) { in.hoverCell = QPoint(2, 2); }, false},
        {"selection", [](IsoPaintInput &in, IsoPaintTest &) { in.selectedKey = QStringLiteral("d:1"); }, false},
        {"ghost", [](IsoPaintInput &in, IsoPaintTest &) { in.ghost = IsoGhost{{}, 1, 1, 2, 2, true}; }, false},
        {"labels", [](IsoPaintInput &in, IsoPaintTest &) { in.showLabels = false; }, false},
        {"device name",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             // The name is not drawn in the static layer, so changing it leaves the recording
             // valid.
             t.looks[2].name = QStringLiteral("new name");
             in.visual = t.input().visual;
         },
         false},
    };
    for (const Case &c : cases) {
        // Puts both looks back, so that a colour or flag set by one case does not reach the next.
        SetUp();
        cache.dispose();
        cache.staticRecords = 0;
        IsoPaintInput base = input();
        paint(base);
        IsoPaintInput changed = base;
        c.change(changed, *this);
        paint(changed);
        // The second paint of the changed input must find the new recording. That is why a change
        // that records ends at 2 and not at 3.
        paint(changed);
        EXPECT_EQ(cache.staticRecords, c.records ? 2 : 1) << c.what;
    }
}

TEST_F(IsoPaintTest, StillViewRasterisesAtItsFourthPaintAndMovingOneNever)
{
    IsoPaintInput in = input();
    // The first three paints draw from the recording. Pixels are kept only once the same view has
    // come up four times, so a moving view does not pay for them.
    for (int i = 1; i <= 3; ++i) {
        paint(in);
        EXPECT_EQ(cache.rasterRenders, 0) << "paint " << i;
    }
    paint(in);
    EXPECT_EQ(cache.rasterRenders, 1);
    paint(in);
    EXPECT_EQ(cache.rasterRenders, 1);

    // Two other zooms in turn never settle.
    IsoPaintInput a = in, b = in;
    // 0.9 and 1.1 take turns, so no paint sees the view of the one before it and the count of
    // equal views never builds up.
    a.zoom = 0.9;
    b.zoom = 1.1;
    for (int i = 0; i < 8; ++i)
        paint(i % 2 ? a : b);
    EXPECT_EQ(cache.rasterRenders, 1);
    // The recording does not depend on the zoom, so it outlives every change of view here.
    EXPECT_EQ(cache.staticRecords, 1);
}

TEST_F(IsoPaintTest, PanByWholePixelsMovesTheRasterWithoutDrawingItAgain)
{
    IsoPaintInput in = input();
    for (int i = 0; i < 4; ++i)
        paint(in);
    ASSERT_EQ(cache.rasterRenders, 1);
    const QImage before = paint(in);
    // Whole pixels only. A fraction would change the phase, and the kept pixels could not simply
    // be copied to the new place.
    in.pan += QPointF(30, -12);
    const QImage moved = paint(in);
    EXPECT_EQ(cache.rasterRenders, 1);
    // The same floor point carries the same pixel after the pan.
    const QPoint p0 = at(input(), isoProject(6, 8, 0)), p1 = p0 + QPoint(30, -12);
    EXPECT_EQ(before.pixel(p0), moved.pixel(p1));
}

// A new signature re-records only the parts of the static layer it changes
// and draws the kept tiles again only there; the result is what a fresh
// cache paints.
TEST_F(IsoPaintTest, NewSignatureRedrawsOnlyWhatChangedAndMatchesAFreshPaint)
{
    struct Case
    {
        const char *what;
        std::function<void(IsoPaintInput &, IsoPaintTest &)> change;
        // Parts recorded again: a device's plate and solids, one of them,
        // or none.
        int parts;
    };
    const std::vector<Case> cases = {
        {"state colour",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             t.looks[2].color = 0xFFEF4444;
             in.visual = t.input().visual;
         },
         2},
        {"busy",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             t.looks[2].busy = true;
             in.visual = t.input().visual;
         },
         1},
        {"screen off",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             t.looks[1].screenOff = true;
             in.visual = t.input().visual;
         },
         1},
        {"dimmed", [](IsoPaintInput &in, IsoPaintTest &) { in.dimKeys = {QStringLiteral("d:2")}; }, 1},
        {"same scene rebuilt",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             t.rebuild();
             in.scene = &t.scene;
         },
         0},
        // Its shadow, plate and solids (inside the same floor); the entries
        // it passes keep theirs.
        {"device moved",
         [](IsoPaintInput &in, IsoPaintTest &t) {
             t.devices[0].gx = 5;
             t.devices[0].gy = 4;
             t.rebuild();
             in.scene = &t.scene;
         },
         3},
    };
    for (const Case &c : cases) {
        // SetUp() appends to these lists, so they are emptied first to start each case with one
        // PC, one PS5 and one desk.
        devices.clear();
        items.clear();
        looks.clear();
        SetUp();
        cache.dispose();
        cache.rasterRenders = 0;
        IsoPaintInput base = input();
        // Animation and labels are drawn outside the static layer. With both off, the comparison
        // at the end is about the kept tiles alone.
        base.animate = false;
        base.showLabels = false;
        for (int i = 0; i < 4; ++i)
            paint(base);
        ASSERT_EQ(cache.rasterRenders, 1) << c.what;
        // The counters run on through the case, so the checks below look at how far they have
        // moved since this point.
        const int parts = cache.partRecords, tiles = cache.tileRenders, rasters = cache.rasterRenders,
                  repaints = cache.tileRepaints;
        IsoPaintInput changed = base;
        c.change(changed, *this);
        const QImage kept = paint(changed);
        EXPECT_EQ(cache.partRecords - parts, c.parts) << c.what;
        // The change must not make new tiles. The kept ones are repaired in place, which
        // tileRepaints counts, and only when some part was recorded again.
        EXPECT_EQ(cache.tileRenders, tiles) << c.what;
        EXPECT_EQ(cache.rasterRenders, rasters) << c.what;
        EXPECT_EQ(cache.tileRepaints > repaints, c.parts > 0) << c.what;

        // The fresh cache is painted four times so that it reaches its own raster, and like is
        // compared with like.
        IsoPaintCache fresh;
        changed.cache = &fresh;
        QImage anew;
        for (int i = 0; i < 4; ++i)
            anew = paint(changed);
        ASSERT_EQ(fresh.rasterRenders, 1);
        EXPECT_EQ(diffCount(kept, anew, QRect(0, 0, kW, kH), 6), 0) << c.what;
    }
}

// Panning past the kept tiles renders the tiles coming into view; panning
// back finds the old ones still kept.
TEST_F(IsoPaintTest, PanPastTheKeptTilesRendersOnlyTheNewOnes)
{
    IsoPaintInput in = input();
    in.animate = false;
    in.showLabels = false;
    in.zoom = 2;
    // The pan is in view pixels, so the offset that centres the hall doubles with the zoom.
    in.pan *= 2;
    for (int i = 0; i < 4; ++i)
        paint(in);
    ASSERT_EQ(cache.rasterRenders, 1);
    const QImage before = paint(in);
    const int tiles = cache.tileRenders;
    ASSERT_GT(tiles, 0);

    // A move of 500 x 260 in a view of 640 x 420 brings in ground that has not been rendered yet,
    // while part of the old view stays visible.
    in.pan += QPointF(-500, -260);
    paint(in);
    EXPECT_GT(cache.tileRenders, tiles);
    EXPECT_EQ(cache.rasterRenders, 1);
    const int afterPan = cache.tileRenders;
    in.pan -= QPointF(-500, -260);
    const QImage back = paint(in);
    // Going back renders nothing: the tiles that left the view were not thrown away.
    EXPECT_EQ(cache.tileRenders, afterPan);
    EXPECT_EQ(diffCount(before, back, QRect(0, 0, kW, kH), 0), 0);
}

TEST_F(IsoPaintTest, RasterMatchesTheVectorDrawing)
{
    IsoPaintInput in = input();
    in.animate = false;
    in.showLabels = false;
    // The first paint of a new cache comes before any raster, so this picture is drawn from the
    // vectors.
    const QImage vectors = paint(in);
    for (int i = 0; i < 3; ++i)
        paint(in);
    ASSERT_EQ(cache.rasterRenders, 1);
    const QImage raster = paint(in);
    // 640 x 420 / 500 gives a limit of 537 pixels, about 0.2 % of the picture, for edges that
    // round differently.
    EXPECT_LT(diffCount(vectors, raster, QRect(0, 0, kW, kH), 24), kW * kH / 500);
}

TEST_F(IsoPaintTest, PixelImageIsKeyedOnTheView)
{
    IsoPaintInput in = input();
    in.pixel = true;
    paint(in);
    paint(in);
    EXPECT_EQ(cache.pixelRenders, 1);
    // The pixel style keeps one image for one exact view, so even a pan by whole pixels makes it
    // again, unlike the tiles of the smooth style.
    in.pan += QPointF(5, 0);
    paint(in);
    EXPECT_EQ(cache.pixelRenders, 2);
    in.time = 3;
    paint(in);
    EXPECT_EQ(cache.pixelRenders, 2);
    EXPECT_EQ(cache.staticRecords, 1);
}

TEST_F(IsoPaintTest, PixelStyleScaleFollowsTheZoom)
{
    // The rows fit twice the zoom, rounded and held between 2 and 4: 1.25 gives 2.5 and so 3, 2.6
    // gives 5.2 and is held at 4, and 0.2 gives 0.4 and is raised to 2.
    const std::vector<std::pair<double, int>> cases = {{0.7, 2}, {1.3, 3}, {1.25, 3}, {2.6, 4}, {0.2, 2}};
    for (const auto &[zoom, s] : cases) {
        IsoPaintInput in = input();
        in.zoom = zoom;
        EXPECT_EQ(IsoPainter(in).pixelScale(), s) << zoom;
    }
}

TEST_F(IsoPaintTest, PixelStyleFrameIsMadeOfSquareBlocks)
{
    IsoPaintInput in = input();
    in.pixel = true;
    in.showLabels = false;
    in.animate = false;
    const QImage img = paint(in);
    // s = 2: every 2 x 2 block of the scene is one colour (the vignette is
    // smooth, so compare neighbours only).
    int split = 0;
    // Starts at an even pixel and steps by 2, in line with the blocks. That looks at 100 x 200 =
    // 20,000 blocks, of which fewer than 400 may be split.
    for (int y = 100; y < 300; y += 2) {
        for (int x = 100; x < 500; x += 2) {
            if (img.pixel(x, y) != img.pixel(x + 1, y) || img.pixel(x, y) != img.pixel(x, y + 1))
                ++split;
        }
    }
    EXPECT_LT(split, 400);
}

// A failure inside the paint draws the backdrop and no exception leaves.
TEST_F(IsoPaintTest, PaintThatThrowsDrawsTheBackdropAndLogsOnce)
{
    for (const bool pixel : {false, true}) {
        IsoPaintInput in = input();
        in.pixel = pixel;
        // Throws as soon as the painter asks for a device's look, which is in the middle of a
        // frame.
        in.visual = [](qint64) -> DeviceVisual { throw std::runtime_error("look failed"); };
        QImage img;
        EXPECT_NO_THROW(img = paint(in));
        const QRgb bg = in.background.rgba();
        for (const QPoint p : {QPoint(5, 5), QPoint(kW / 2, kH / 2), QPoint(kW - 3, kH - 3)})
            EXPECT_EQ(img.pixel(p), bg) << pixel;
    }
    // One failure is counted for each of the two paints, one in each style.
    EXPECT_EQ(cache.failures, 2);
    // The next good frame paints the hall again, smooth lines included.
    IsoPaintInput in = input();
    // Uses the same cache as the failed frames, so a recording they left half made would show
    // here.
    const QImage good = paint(in);
    EXPECT_NE(good.pixel(at(in, isoProject(7, 5, 0))), in.background.rgba());
}

// The environment tint.
TEST(IsoPainterTint, WithoutEnvNothingIsTinted)
{
    // A default input carries no environment, and tinting needs neither a scene nor a cache.
    IsoPaintInput in;
    IsoPainter painter(in);
    const Prim p = prim(0, 0, 0, 1, 1, 1, 0xFF8090A0);
    EXPECT_EQ(painter.tintPrim(p), p);
    EXPECT_EQ(painter.envColour(QColor(0x80, 0x90, 0xA0)), QColor(0x80, 0x90, 0xA0));
}

TEST(IsoPainterTint, NightAndWeatherDarkenByRole)
{
    IsoPaintInput in;
    // Daylight 0 under a clear sky: night alone, without weather.
    in.env = IsoEnv{0.0, Sky::clear, 0, 0};
    IsoPaintCache cache;
    in.cache = &cache;
    IsoPainter painter(in);
    const Prim normal = prim(0, 0, 0, 1, 1, 1, 0xFFC8C8C8);
    const QColor n = QColor::fromRgba(painter.tintPrim(normal).color);
    // 0xC8 is 200, so the expected values are about 67, 74 and 102. Night takes most from red and
    // least from blue.
    EXPECT_NEAR(n.red(), 200 * 0.336, 1);
    EXPECT_NEAR(n.green(), 200 * 0.3696, 1);
    EXPECT_NEAR(n.blue(), 200 * 0.5124, 1);
    const Prim screen = prim(0, 0, 0, 1, 1, 1, 0xFFC8C8C8, PrimRole::screen);
    // Screens give their own light and keep their colour at night.
    EXPECT_EQ(painter.tintPrim(screen), screen);
    const Prim led = prim(0, 0, 0, 1, 1, 1, 0xFFFFFFFF, PrimRole::led);
    // Daylight 0: no blend toward the dull led colour.
    EXPECT_EQ(painter.tintPrim(led), led);
    EXPECT_EQ(cache.tints.size(), 2);

    // Full daylight under a clear sky keeps colours; a storm darkens them.
    EXPECT_EQ(IsoPainter::envColour(QColor(200, 100, 50), IsoEnv{1.0, Sky::clear, 0, 0}), QColor(200, 100, 50));
    // A storm in full daylight leaves 68 %: red goes from 200 to 136.
    EXPECT_NEAR(IsoPainter::envColour(QColor(200, 100, 50), IsoEnv{1.0, Sky::storm, 0, 0}).red(), 200 * 0.68, 1);
}

// Texts: one line cut with "…", right to left, bubbles up to three lines.
TEST(IsoTextCache, NamesAreOneLineCutAndBubblesThreeLines)
{
    // The cache is shared by the whole process, so each test empties it before it relies on what
    // is inside.
    IsoTextCache::clear();
    const auto name = IsoTextCache::textPainter(
        QStringLiteral("کامپیوتر شمارهٔ دوازده در سالن اصلی طبقهٔ بالا"), Qt::white, 12.5);
    ASSERT_EQ(name->lines().size(), 1);
    EXPECT_TRUE(name->lines().front().endsWith(QStringLiteral("…")));
    // 160 is the width a text gets when the call names none. The bubble below asks for 230 and
    // three lines instead.
    EXPECT_LE(name->width(), 160);
    const auto latin = IsoTextCache::textPainter(QStringLiteral("PC 1"), Qt::white, 12.5);
    EXPECT_EQ(latin->lines(), QStringList{QStringLiteral("PC 1")});

    // Thirty repeats are far more than three lines of 230 pixels can hold, so the bubble has to be
    // cut.
    QString speech;
    for (int i = 0; i < 30; ++i)
        speech += QStringLiteral("امروز بازی خوبی بود ");
    const auto bubble = IsoTextCache::textPainter(speech, Qt::white, 12.5, 230, 3, 700);
    EXPECT_EQ(bubble->lines().size(), 3);
    EXPECT_TRUE(bubble->lines().back().endsWith(QStringLiteral("…")));
    EXPECT_LE(bubble->width(), 230);
}

TEST(IsoTextCache, SharedPerKeyAndEmptiedPastFourHundred)
{
    IsoTextCache::clear();
    const auto a = IsoTextCache::textPainter(QStringLiteral("صندوق"), Qt::white, 12.5);
    // The same text, colour and size must give back the same object, not merely an equal one. The
    // next check shows that the size is part of the key.
    EXPECT_EQ(a, IsoTextCache::textPainter(QStringLiteral("صندوق"), Qt::white, 12.5));
    EXPECT_NE(a, IsoTextCache::textPainter(QStringLiteral("صندوق"), Qt::white, 11.5));
    // Two texts are already in, so the loop starts at 2 and adds maxEntries - 1 more, which makes
    // maxEntries + 1 in all.
    for (int i = IsoTextCache::size(); i <= IsoTextCache::maxEntries; ++i)
        IsoTextCache::textPainter(QString::number(i), Qt::white, 12);
    EXPECT_EQ(IsoTextCache::size(), IsoTextCache::maxEntries + 1);
    IsoTextCache::textPainter(QStringLiteral("402nd"), Qt::white, 12);
    // The cache is emptied when a text is added while it is over the limit, so only the newest
    // remains.
    EXPECT_EQ(IsoTextCache::size(), 1);
}

} // namespace

TEST_F(IsoPaintTest, GroupPixelsAreMadeOncePerAnimationStepAndKeptThroughAPan)
{
    looks[1].busy = true;
    looks[2].busy = true;
    IsoPaintInput in = input();
    // The players are keyed by device id, and each device's players form one group picture however
    // many there are: one for device 1, two for device 2.
    in.players.insert(1, {Person::seeded(1, 0)});
    in.players.insert(2, {Person::seeded(2, 0), Person::seeded(2, 1)});
    in.time = 10.0;
    paint(in);
    // Two player groups and the cashier's staff.
    EXPECT_EQ(cache.groupRenders, 3);

    struct Step
    {
        const char *what;
        // Time and pan add up from row to row, while the zoom is set outright. Each row is
        // measured against the one before it.
        double dt;
        QPointF pan;
        double zoom;
        int renders;
    };
    // The animation runs in steps of 1/24 s. From 10.0 a move of 0.004 stays in step 240, while
    // 0.25 more gives 10.254 and step 246. The last row keeps the zoom at 1.1, so its renders come
    // from time alone.
    const Step steps[] = {
        {"same 1/24 s step", 0.004, {}, 1.0, 0},
        {"pan by whole pixels", 0, {13, -7}, 1.0, 0},
        {"zoom", 0, {}, 1.1, 3},
        {"next steps", 0.25, {}, 1.1, 3},
    };
    for (const Step &s : steps) {
        const int before = cache.groupRenders;
        in.time += s.dt;
        in.pan += s.pan;
        in.zoom = s.zoom;
        paint(in);
        EXPECT_EQ(cache.groupRenders - before, s.renders) << s.what;
    }
    EXPECT_EQ(cache.staticRecords, 1);
}

// A rebuilt scene keeps the group pixels that draw alike; a moved device's
// group is made again, where a fresh cache would put it.
TEST_F(IsoPaintTest, GroupPixelsOutliveARebuiltSceneThatDrawsThemAlike)
{
    looks[1].busy = true;
    looks[2].busy = true;
    IsoPaintInput in = input();
    in.players.insert(1, {Person::seeded(1, 0)});
    in.players.insert(2, {Person::seeded(2, 0), Person::seeded(2, 1)});
    in.time = 10.0;
    paint(in);
    ASSERT_EQ(cache.groupRenders, 3);

    // The new scene is stored in the same member, so its address does not change and cannot tell
    // the cache that anything was rebuilt.
    rebuild();
    in.scene = &scene;
    paint(in);
    EXPECT_EQ(cache.groupRenders, 3);

    devices[1].gx = 9;
    rebuild();
    in.scene = &scene;
    const QImage kept = paint(in);
    // At least the moved device's group is made again. The check leaves open whether others
    // follow.
    EXPECT_GE(cache.groupRenders, 4);
    IsoPaintCache fresh;
    IsoPaintInput again = in;
    again.cache = &fresh;
    const QImage made = paint(again);
    EXPECT_LT(diffCount(kept, made, QRect(0, 0, kW, kH), 24), 40);
}

// A rebuilt scene keeps the LED washes and bands and the staff's picture
// and depth order of every entry it draws alike, wherever the entry lands
// in the scene's order; an entry moved or recoloured makes
// its own again, drawn where a fresh cache would draw it.
TEST_F(IsoPaintTest, EntryPicturesOutliveARebuiltSceneThatDrawsThemAlike)
{
    const auto item = [&](qint64 id, ItemKind kind, qint64 x, qint64 y, int w, int color) {
        FloorItem it;
        it.id = id;
        it.kind = kind;
        it.gx = x;
        it.gy = y;
        it.w = w;
        it.d = 1;
        it.color = color;
        items.push_back(it);
    };
    item(2, ItemKind::ledStrip, 1, 1, 4, 0);
    item(3, ItemKind::ledStrip, 7, 8, 3, 2);
    item(4, ItemKind::door, 11, 6, 1, 0);
    // Returns a reference into items so that a row can change an item in place. The id must exist,
    // since the result of the search is used unchecked.
    const auto itemOf = [&](qint64 id) -> FloorItem & {
        return *std::find_if(items.begin(), items.end(), [&](const FloorItem &it) { return it.id == id; });
    };
    struct Row
    {
        const char *change;
        std::function<void()> apply;
        // Washes and bands recorded again, group pictures made again, depth
        // orders worked out again.
        int washes;
        int groups;
        int sorts;
    };
    // The rows build on each other, as items is not reset between them: the strips are changed
    // while the door already stands at (0, 0). That door comes first in the scene and shifts the
    // place of the others, so pictures cannot be kept by position.
    const std::vector<Row> rows = {
        {"door moved", [&] { itemOf(4).gx = 12; }, 0, 0, 0},
        {"door moved before every entry", [&] { itemOf(4).gx = 0, itemOf(4).gy = 0; }, 0, 0, 0},
        {"strip moved", [&] { itemOf(3).gx = 9; }, 2, 0, 0},
        {"strip recoloured", [&] { itemOf(2).color = 5; }, 2, 0, 0},
        {"desk moved", [&] { itemOf(1).gx = 4; }, 0, 1, 1},
    };
    IsoPaintInput in = input();
    in.time = 4.0;
    rebuild();
    in.scene = &scene;
    paint(in);
    // Two strips with a wash and a band each make 4. The single group is the cashier's staff, as
    // no players are set.
    ASSERT_EQ(cache.washRecords, 4);
    ASSERT_EQ(cache.groupRenders, 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.change);
        const int washes = cache.washRecords, groups = cache.groupRenders, sorts = cache.orderSorts;
        row.apply();
        rebuild();
        in.scene = &scene;
        const QImage kept = paint(in);
        EXPECT_EQ(cache.washRecords - washes, row.washes);
        EXPECT_EQ(cache.groupRenders - groups, row.groups);
        EXPECT_EQ(cache.orderSorts - sorts, row.sorts);
        // Still one picture for each strip: what a moved or recoloured strip had before does not
        // pile up.
        EXPECT_EQ(cache.washPics.size(), 2);
        EXPECT_EQ(cache.ledPics.size(), 2);
        IsoPaintCache fresh;
        IsoPaintInput again = in;
        again.cache = &fresh;
        const QImage made = paint(again);
        // The tolerance of 24 and the limit of 40 pixels allow for edges, because kept pixels and
        // fresh drawing may round differently.
        EXPECT_LT(diffCount(kept, made, QRect(0, 0, kW, kH), 24), 40);
    }
}

TEST_F(IsoPaintTest, PixelsKeptThroughAPanLandWhereFreshOnesWould)
{
    // Glows, rings and groups made before a pan, drawn after it, against the
    // same frame from a fresh cache that makes them all at the new place.
    looks[1].busy = true;
    looks[2].busy = true;
    // The warning adds a ring to the second device, so the pan is tried on that kind of kept
    // picture as well.
    looks[2].warning = true;
    IsoPaintInput in = input();
    in.players.insert(1, {Person::seeded(1, 0)});
    in.players.insert(2, {Person::seeded(2, 0), Person::seeded(2, 1)});
    in.time = 3.0;
    for (int i = 0; i < 5; ++i)
        paint(in);
    const int groups = cache.groupRenders;
    in.pan += QPointF(-21, 9);
    const QImage kept = paint(in);
    EXPECT_EQ(cache.groupRenders, groups);
    IsoPaintCache fresh;
    IsoPaintInput again = in;
    again.cache = &fresh;
    const QImage made = paint(again);
    // Shows that the fresh cache did make its own groups, so the comparison is between kept pixels
    // and new ones.
    EXPECT_GT(fresh.groupRenders, 0);
    EXPECT_LT(diffCount(kept, made, QRect(0, 0, kW, kH), 24), 40);
}
