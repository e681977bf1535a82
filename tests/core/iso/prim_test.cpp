/*
 * Checks the geometry under the isometric drawing: projecting grid points to the canvas, turning
 * rectangles and prims by quarter turns, and finding the visible face of a screen. The tests build
 * on each other, since a turn also changes a prim's facing and the facing decides whether
 * screenQuad gives a face at all.
 */
#include "core/iso/prim.h"

#include <gtest/gtest.h>

namespace {

Prim box(double x, double y, double w, double d, PrimRole role = PrimRole::normal)
{
    return prim(x, y, 0.25, w, d, 0.5, 0xFF123456, role);
}

} // namespace

TEST(IsoProject, MapsGridPointsToCanvasOffsets)
{
    struct Case
    {
        double x, y, z, dx, dy;
    };
    // The offsets follow dx = 32 * (x - y) and dy = 16 * (x + y) - 36 * z. For (2, 2, 0.5) that is
    // 0 and 64 - 18 = 46.
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 32, 16}, {0, 1, 0, -32, 16}, {0, 0, 1, 0, -36}, {2, 2, 0.5, 0, 46},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.z);
        EXPECT_EQ(isoProject(c.x, c.y, c.z), QPointF(c.dx, c.dy));
    }
}

TEST(QuarterTurn, TurnsRectanglesInsideTheGridAndTheirOwnBox)
{
    // One turn maps x to depth - y - d and y to x, and swaps w and d. The grid is 64 x 44, so the
    // corner cell goes to 44 - 0 - 1 = 43.
    EXPECT_EQ(toView(IsoRect{0, 0, 1, 1}, 1), (IsoRect{43, 0, 1, 1}));
    EXPECT_EQ(toView(IsoRect{0, 0, 1, 1}, 2), (IsoRect{63, 43, 1, 1}));
    EXPECT_EQ(toView(IsoRect{0, 0, 1, 1}, 4), (IsoRect{0, 0, 1, 1}));
    EXPECT_EQ(toView(IsoRect{5, 7, 3, 2}, -1), toView(IsoRect{5, 7, 3, 2}, 3));
    EXPECT_EQ(quarterTurn(IsoRect{0, 0, 3, 2}, 2), (IsoRect{0, 0, 2, 3}));
    const Prims turned = rotatePrims({box(2, 0, 1, 1)}, 1, 3, 2);
    EXPECT_DOUBLE_EQ(turned[0].x, 1);
    EXPECT_DOUBLE_EQ(turned[0].y, 2);
}

TEST(RotatePrims, CountsTurnsModuloFourAndTurnsFacings)
{
    const Prims in = {box(0.5, 0.25, 1, 0.5), box(2, 1, 0.5, 0.75, PrimRole::screen)};
    EXPECT_EQ(rotatePrims(in, 0, 3, 2), in);
    EXPECT_EQ(rotatePrims(in, 4, 3, 2), in);
    EXPECT_EQ(rotatePrims(in, 5, 3, 2), rotatePrims(in, 1, 3, 2));
    EXPECT_EQ(rotatePrims(in, -1, 3, 2), rotatePrims(in, 3, 3, 2));
    // After one turn the 3 x 2 box is 2 x 3, so the second call must be given the swapped size.
    EXPECT_EQ(rotatePrims(rotatePrims(in, 1, 3, 2), 3, 2, 3), in);

    struct Case
    {
        int turns;
        double fx, fy;
    };
    // An unturned prim faces (0, 1), and a turn takes (fx, fy) to (-fy, fx).
    const Case facings[] = {{1, -1, 0}, {2, 0, -1}, {3, 1, 0}};
    for (const Case &c : facings) {
        SCOPED_TRACE(c.turns);
        const Prim p = rotatePrims(in, c.turns, 3, 2)[0];
        EXPECT_EQ(p.fx, c.fx);
        EXPECT_EQ(p.fy, c.fy);
        EXPECT_EQ(p.z, 0.25);
        EXPECT_EQ(p.h, 0.5);
    }
}

TEST(ScreenQuad, GivesOnlyFacesTurnedTowardsTheViewer)
{
    const Prim screen = prim(1, 2, 0.5, 1, 0.1, 0.6, 0xFF1D4ED8, PrimRole::screen);
    const auto front = screen.screenQuad();
    ASSERT_TRUE(front);
    // Corners run along the top edge and back along the bottom. The face lies at y + d = 2.1, its
    // top at z + h = 1.1.
    EXPECT_EQ((*front)[0], isoProject(1, 2.1, 1.1));
    EXPECT_EQ((*front)[1], isoProject(2, 2.1, 1.1));
    EXPECT_EQ((*front)[2], isoProject(2, 2.1, 0.5));
    EXPECT_EQ((*front)[3], isoProject(1, 2.1, 0.5));

    EXPECT_FALSE(rotatePrims({screen}, 1, 4, 4)[0].screenQuad());
    EXPECT_FALSE(rotatePrims({screen}, 2, 4, 4)[0].screenQuad());
    const Prim east = rotatePrims({screen}, 3, 4, 4)[0];
    const auto side = east.screenQuad();
    ASSERT_TRUE(side);
    EXPECT_EQ((*side)[0], isoProject(east.x + east.w, east.y, east.z + east.h));
    EXPECT_EQ((*side)[2], isoProject(east.x + east.w, east.y + east.d, east.z));

    EXPECT_FALSE(prim(1, 2, 0.5, 1, 0.1, 0.6, 0xFF1D4ED8, PrimRole::led).screenQuad());
    EXPECT_FALSE(prim(1, 2, 0.5, 1, 0.1, 0.6, 0xFF1D4ED8, PrimRole::screen, PrimShape::cyl).screenQuad());
}
