/*
 * Compares the boxes that floor items turn into with worked numbers: how many parts a kind gives,
 * their sizes, colours and roles, and whether they stay within the footprint. An item goes through
 * prims with a style and, where neighbours matter, a WallNet made from a list of items. The tests
 * share no state and can run in any order. Parts are often picked by index, so the order in which
 * prims emits them is part of what is checked: moving a part can fail a test even if the boxes
 * themselves are unchanged.
 */
#include "core/iso/item_prims.h"
#include "core/iso/painting_prims.h"

#include "iso_layout_fixture.h"

#include <gtest/gtest.h>

#include <vector>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

WallNet netOf(const std::vector<FloorItem> &items)
{
    return WallNet::fromItems(items);
}

// True when every primitive's box lies inside the cells from (x, y) of w x d.
::testing::AssertionResult inside(const Prims &prims, double x, double y, double w, double d)
{
    constexpr double eps = 1e-9;
    // An empty list passes, which zones rely on, so this check says nothing about the number of
    // parts.
    for (std::size_t i = 0; i < prims.size(); ++i) {
        const Prim &p = prims[i];
        // The tolerance absorbs rounding where a part ends exactly on a cell edge. Negative sizes
        // are refused separately, because a box with a negative width could still pass the edge
        // comparisons. Height has no upper limit here.
        if (p.x < x - eps || p.y < y - eps || p.x + p.w > x + w + eps || p.y + p.d > y + d + eps || p.z < -eps ||
            p.w < 0 || p.d < 0 || p.h < 0)
            return ::testing::AssertionFailure() << "part " << i << " at " << p.x << "," << p.y << " size " << p.w
                                                 << "x" << p.d << " outside " << x << "," << y << " " << w << "x"
                                                 << d;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ItemFootprint, SwapsOnlyForTurnableKinds)
{
    struct Case
    {
        ItemKind kind;
        int w, d, rot, fw, fd;
    };
    // An odd rot swaps width and depth of a table, so 2x1 becomes 1x2. The -1 row matters because
    // -1 % 2 is -1 in C++, so a test for a remainder of 1 would miss it. Walls, counters, zones
    // and paintings keep their size at any rot listed.
    const Case cases[] = {
        {ItemKind::table, 2, 1, 1, 1, 2},   {ItemKind::table, 2, 1, 2, 2, 1},    {ItemKind::table, 2, 1, -1, 1, 2},
        {ItemKind::wall, 3, 1, 1, 3, 1},    {ItemKind::counter, 3, 1, 3, 3, 1},  {ItemKind::zone, 3, 1, 1, 3, 1},
        {ItemKind::painting, 3, 1, 5, 3, 1}, {ItemKind::cashier, 2, 2, 1, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(name(c.kind).toStdString() + " rot " + std::to_string(c.rot));
        EXPECT_EQ(floorItem(1, c.kind, 0, 0, c.w, c.d, c.rot).footprint(), std::make_pair(c.fw, c.fd));
    }
    // The parts must follow the turned footprint: a 2x1 table with rot 1 at (4, 6) has to fit x 4
    // to 5 and y 6 to 8.
    const FloorItem table = floorItem(1, ItemKind::table, 4, 6, 2, 1, 1);
    EXPECT_TRUE(inside(prims(table, IsoStyle{}), 4, 6, 1, 2));
}

TEST(ItemColor, DefaultsForZeroAndHoldsOtherValuesToThePalette)
{
    struct Case
    {
        int color;
        quint32 expected;
    };
    // Zero and negative values give the caller's default. Values past the end of the palette hold
    // to its last entry, so 8, 9 and 1000 all give the same colour.
    const Case cases[] = {{0, 0xFF112233}, {1, 0xFF7C5CFF}, {3, 0xFFEC4899}, {8, 0xFF94A3B8},
                          {9, 0xFF94A3B8}, {1000, 0xFF94A3B8}, {-4, 0xFF112233}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(colorOr(floorItem(1, ItemKind::table, 0, 0, 2, 1, 0, c.color), 0xFF112233), c.expected);
    }
}

TEST(WallPrims, JoinNeighboursWithSlabsAndStubs)
{
    // A lone post: three layers 0.28 square, centred.
    const FloorItem post = floorItem(1, ItemKind::wall, 5, 5, 1, 1);
    // Without a net the wall has no neighbours, so it is inset on all four sides: (1 - 0.28) / 2 =
    // 0.36, which puts the post at 5.36.
    const Prims lone = prims(post, IsoStyle{});
    ASSERT_EQ(lone.size(), 3u);
    for (const Prim &p : lone) {
        EXPECT_DOUBLE_EQ(p.x, 5.36);
        EXPECT_DOUBLE_EQ(p.y, 5.36);
        EXPECT_NEAR(p.w, 0.28, 1e-12);
        EXPECT_NEAR(p.d, 0.28, 1e-12);
    }
    // The layers come from the bottom up: base, body, cap. For the body it is the top that is
    // fixed at the wall height of 1.5, not its own height.
    EXPECT_EQ(lone[0].color, 0xFF5B6784u);
    EXPECT_DOUBLE_EQ(lone[0].h, 0.12);
    EXPECT_EQ(lone[1].color, 0xFFB4C0D6u);
    EXPECT_DOUBLE_EQ(lone[1].z + lone[1].h, 1.5);
    EXPECT_EQ(lone[2].color, 0xFFE2E8F0u);
    EXPECT_NEAR(lone[2].h, 0.05, 1e-12);

    // A run of three with a wall cell before it: flush at the start, clean end.
    const FloorItem run = floorItem(1, ItemKind::wall, 5, 5, 3, 1);
    const FloorItem before = floorItem(1, ItemKind::wall, 4, 5, 1, 1);
    // The neighbour at x 4 removes the inset at the start, so the slab begins at 5 exactly. The
    // free end keeps its 0.36, which leaves 3 - 0.36 = 2.64.
    const Prims slab = prims(run, IsoStyle{}, netOf({run, before}));
    ASSERT_EQ(slab.size(), 3u);
    EXPECT_DOUBLE_EQ(slab[0].x, 5);
    EXPECT_NEAR(slab[0].x + slab[0].w, 5 + 2.64, 1e-12);

    // Cells above and below: two stubs per layer, after each layer's slab.
    const FloorItem above = floorItem(1, ItemKind::wall, 5, 4, 1, 1);
    const FloorItem below = floorItem(1, ItemKind::wall, 5, 6, 1, 1);
    // Three layers of one slab and two stubs make nine parts. Index 1 is the base stub filling y 5
    // to 5.36, index 2 the one from 5.64 on, and index 3 is already the slab of the body layer.
    const Prims cross = prims(post, IsoStyle{}, netOf({post, above, below}));
    ASSERT_EQ(cross.size(), 9u);
    EXPECT_DOUBLE_EQ(cross[1].y, 5);
    EXPECT_NEAR(cross[1].d, 0.36, 1e-12);
    EXPECT_NEAR(cross[2].y, 5.64, 1e-12);
    EXPECT_EQ(cross[3].color, 0xFFB4C0D6u);

    // Glass keeps its own colours and role; a wall takes its colour choice.
    const Prims glass = prims(floorItem(1, ItemKind::glass, 0, 0, 2, 1, 0, 3), IsoStyle{});
    // Both items are given colour 3. The wall's body takes that palette entry, while the glass
    // body ignores it.
    EXPECT_EQ(glass[1].color, 0xFF9EDBFFu);
    EXPECT_EQ(glass[1].role, PrimRole::glass);
    EXPECT_NEAR(glass[0].d, 0.2, 1e-12);
    EXPECT_EQ(prims(floorItem(1, ItemKind::wall, 0, 0, 2, 1, 0, 3), IsoStyle{})[1].color, 0xFFEC4899u);
}

TEST(DoorPrims, TurnByTheWallsBesideThem)
{
    const FloorItem door = floorItem(1, ItemKind::door, 5, 5, 1, 1, 0);
    const FloorItem turnedDoor = floorItem(1, ItemKind::door, 5, 5, 1, 1, 1);
    const FloorItem north = floorItem(1, ItemKind::wall, 5, 4, 1, 1);
    const FloorItem west = floorItem(1, ItemKind::wall, 4, 5, 1, 1);
    const FloorItem south = floorItem(1, ItemKind::wall, 5, 6, 1, 1);
    struct Case
    {
        const char *name;
        FloorItem door;
        std::vector<FloorItem> walls;
        bool alongY;
    };
    // Walls beside the door outrank its own rot. A wall to the north turns a door with rot 0 along
    // y, and with walls both west and south the x direction wins even over rot 1. The rot counts
    // only when no wall touches the door.
    const Case cases[] = {
        {"wall north only", door, {north}, true},
        {"walls west and south", turnedDoor, {west, south}, false},
        {"no wall, own rot 1", turnedDoor, {}, true},
        {"no wall, own rot 0", door, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FloorItem> all = c.walls;
        // The door joins the net together with its walls, so the net covers the item being drawn
        // as well as its neighbours.
        all.push_back(c.door);
        const Prims p = prims(c.door, IsoStyle{}, netOf(all));
        ASSERT_EQ(p.size(), 4u);
        // The lintel runs the whole cell along the frame's direction.
        EXPECT_DOUBLE_EQ(c.alongY ? p[2].d : p[2].w, 1);
    }
    // The frame follows the style's wall height: the first post is 0.45 high and the lintel starts
    // 0.16 below that, at 0.29.
    const Prims low = prims(door, IsoStyle{IsoStyle::lowWall});
    EXPECT_DOUBLE_EQ(low[0].h, 0.45);
    EXPECT_NEAR(low[2].z, 0.29, 1e-12);
}

TEST(ItemPrims, KindsGiveTheirListedParts)
{
    struct Case
    {
        ItemKind kind;
        int w, d;
        std::size_t count;
        quint32 firstColor;
    };
    // The counts hold for these sizes at rot 0 with the default colour and wall height. The first
    // colour pins down which part is emitted first.
    const Case cases[] = {
        {ItemKind::zone, 4, 3, 0, 0},          {ItemKind::table, 2, 1, 5, 0xFF121620},
        {ItemKind::chair, 1, 1, 3, 0xFF121620}, {ItemKind::sofa, 2, 1, 4, 0xFF5B4B8A},
        {ItemKind::counter, 3, 1, 3, 0xFF1F2937}, {ItemKind::tv, 2, 1, 4, 0xFF11141B},
        {ItemKind::fridge, 1, 1, 4, 0xFFE5E7EB}, {ItemKind::drinkFridge, 1, 1, 20, 0xFF1F2937},
        {ItemKind::plant, 1, 1, 4, 0xFF7C4A2D}, {ItemKind::bin, 1, 1, 5, 0xFF64748B},
        {ItemKind::ledStrip, 3, 1, 2, 0xFF1F2937}, {ItemKind::neon, 1, 1, 2, 0xFF11141B},
        {ItemKind::cashier, 2, 2, 30, 0xFF14201A}, {ItemKind::office, 2, 2, 35, 0xFF241B12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(name(c.kind).toStdString());
        const Prims p = prims(floorItem(1, c.kind, 0, 0, c.w, c.d), IsoStyle{});
        ASSERT_EQ(p.size(), c.count);
        // A zone gives no parts, so there is no first element to read.
        if (c.count) {
            EXPECT_EQ(p[0].color, c.firstColor);
        }
    }
    // The LED strip hangs at 0.62 of the wall height.
    EXPECT_NEAR(prims(floorItem(1, ItemKind::ledStrip, 0, 0, 3, 1), IsoStyle{IsoStyle::lowWall})[0].z, 0.279, 1e-12);
    // This strip runs along the other axis at the default height: 0.62 * 1.5 = 0.93.
    EXPECT_NEAR(prims(floorItem(1, ItemKind::ledStrip, 0, 0, 1, 3), IsoStyle{})[0].z, 0.93, 1e-12);
    // Bottles take (2j + k) mod 5 of their colours.
    const Prims fridge = prims(floorItem(1, ItemKind::drinkFridge, 0, 0, 1, 1), IsoStyle{});
    // Bottles start at index 3 with four to a shelf, so shelf j, bottle k is part 3 + 4j + k.
    // Index 7 takes colour 2 * 1 + 0 = 2, and index 13 takes (2 * 2 + 2) mod 5 = 1.
    EXPECT_EQ(fridge[3].color, 0xFFEF4444u);
    EXPECT_EQ(fridge[7].color, 0xFF22C55Eu); // shelf 1, bottle 0
    EXPECT_EQ(fridge[13].color, 0xFFF59E0Bu); // shelf 2, bottle 2
}

// Every kind in every size the editor can make stays inside its footprint at
// every rotation: turned kinds by their default size, thin kinds along either
// axis at lengths 1 to 40.
TEST(ItemPrims, StayInsideTheirFootprintAtEveryRotation)
{
    for (ItemKind kind : allItemKinds()) {
        std::vector<std::pair<int, int>> sizes;
        if (thin(kind)) {
            for (int n = 1; n <= 40; ++n) {
                sizes.emplace_back(n, 1);
                sizes.emplace_back(1, n);
            }
        } else if (fixedFootprint(kind)) {
            // The sides differ, so a footprint swapped by mistake would show up as parts outside
            // it.
            sizes.emplace_back(4, 3);
        } else {
            sizes.emplace_back(defaultW(kind), defaultD(kind));
        }
        // Wall-mounted kinds go through rot 0 to 15, so values beyond the four quarter turns are
        // covered for them too.
        const int rots = isWallMounted(kind) ? 16 : 4;
        for (const auto &[w, d] : sizes) {
            for (int rot = 0; rot < rots; ++rot) {
                for (double height : {IsoStyle::tallWall, IsoStyle::lowWall}) {
                    SCOPED_TRACE(name(kind).toStdString() + " " + std::to_string(w) + "x" + std::to_string(d) +
                                 " rot " + std::to_string(rot));
                    const FloorItem it = floorItem(1, kind, 7, 3, w, d, rot);
                    // The limits come from the item's own footprint rather than from w and d,
                    // which would be wrong for turned kinds. The origin (7, 3) exposes a part that
                    // is placed without the item's offset.
                    const auto [fw, fd] = it.footprint();
                    EXPECT_TRUE(inside(prims(it, IsoStyle{height}), 7, 3, fw, fd));
                }
            }
        }
    }
}
