/*
 * Turns floor items of kind painting into prims with paintingPrims and checks what comes out:
 * nothing at all on walls that are too low, otherwise a frame whose size depends on length and
 * design. The item's rot carries two values at once, the side of the wall and the design, and the
 * tests read it back through paintingSide and paintingDesign.
 */
#include "core/iso/painting_prims.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

FloorItem painting(int w, int d, int rot)
{
    FloorItem it;
    it.kind = ItemKind::painting;
    it.w = w;
    it.d = d;
    it.rot = rot;
    return it;
}

} // namespace

TEST(PaintingPrims, ShowOnlyOnTallWalls)
{
    EXPECT_TRUE(paintingPrims(painting(2, 1, 0), IsoStyle{IsoStyle::lowWall}).empty());
    EXPECT_TRUE(paintingPrims(painting(2, 1, 0), IsoStyle{0.99}).empty());
    const Prims p = paintingPrims(painting(3, 1, 0), IsoStyle{});
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(p[0].z, 0.57, 1e-12);
}

TEST(PaintingPrims, FrameSizeFollowsTheDesign)
{
    struct Case
    {
        int length, design;
        double m, a;
    };
    // m is the run less 0.15 at both ends, so 3 cells give 2.7 and one cell gives 0.7. The height
    // a depends on the design only when the run is short: at 3 cells the designs listed all reach
    // 0.83.
    const Case cases[] = {
        {3, 0, 2.7, 0.83}, {3, 1, 2.7, 0.83}, {1, 0, 0.7, 0.434}, {1, 1, 0.7, 0.83},
        {1, 3, 0.7, 0.434}, {1, 4, 0.7, 0.7}, {3, 7, 2.7, 0.83},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " cells, design " << c.design);
        const Prims p = paintingPrims(painting(c.length, 1, c.design * 2), IsoStyle{});
        // The frame is the first part; it starts 0.15 along the run.
        EXPECT_NEAR(p[0].x, 0.15, 1e-12);
        EXPECT_NEAR(p[0].w, c.m, 1e-12);
        EXPECT_NEAR(p[0].h, c.a, 1e-12);
    }
    // The neon ring of a one-cell painting: radius 0.45 * min(a, m) with a = 0.7.
    const Prims ring = paintingPrims(painting(1, 1, 4), IsoStyle{});
    // 0.15 + 0.35 is the middle of the 0.7 run, and the expected x comes to 0.77.
    EXPECT_NEAR(ring[0].x, 0.15 + 0.35 + 0.45 * 0.7 - 0.045, 1e-12);
}

TEST(PaintingPrims, RotHoldsSideAndDesign)
{
    struct Case
    {
        int rot, side, design;
        std::size_t parts;
    };
    // rot is 2 * design + side, so 13 means design 6 on side 1. Negative values wrap: -1 reads as
    // 15 would, design 7 on side 1.
    const Case cases[] = {
        {0, 0, 0, 6},  {2, 0, 1, 6},  {4, 0, 2, 15}, {6, 0, 3, 8},  {8, 0, 4, 6},
        {10, 0, 5, 18}, {13, 1, 6, 27}, {14, 0, 7, 17}, {-1, 1, 7, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rot);
        EXPECT_EQ(paintingSide(c.rot), c.side);
        EXPECT_EQ(paintingDesign(c.rot), c.design);
        const Prims p = paintingPrims(painting(2, 1, c.rot), IsoStyle{});
        EXPECT_EQ(p.size(), c.parts);
        // Side 0 stands out of the near face (y 0.64), side 1 out of the far one.
        for (const Prim &q : p) {
            if (c.side == 0)
                EXPECT_NEAR(q.y, 0.64, 1e-12);
            else
                EXPECT_NEAR(q.y + q.d, 0.36, 1e-12);
        }
    }
    // A run along y lays the parts across x.
    const Prims vertical = paintingPrims(painting(1, 3, 1), IsoStyle{});
    EXPECT_NEAR(vertical[0].y, 0.15, 1e-12);
    EXPECT_NEAR(vertical[0].x + vertical[0].w, 0.36, 1e-12);
    EXPECT_EQ(paintingDesignName(6), QString::fromUtf8("قلب پیکسلی"));
}
