/*
 * Checks the grid that guests move on: which cells are walkable, where guests enter, which spots
 * they visit, how many guests a hall gets and how cells are joined by paths. Layouts are placed in
 * a LayoutStore or written as raw rows, handed to NpcWorld::build, and the finished world is then
 * queried. Facings and activities are looked up by cellIndex, not by coordinates. The mixing
 * function mix31 is tested on its own, without a world.
 */
#include "core/iso/npc_world.h"

#include "iso_layout_fixture.h"

#include <gtest/gtest.h>

namespace {

NpcWorld worldOf(LayoutStore &ls)
{
    const HallLayout hall = ls.layout();
    return NpcWorld::build(hall.items, hall.devices, hall.area);
}

FloorItemOptions sized(int w, int d)
{
    FloorItemOptions o;
    o.w = w;
    o.d = d;
    return o;
}

} // namespace

TEST(Mix31, MixesInThirtyOneBits)
{
    for (std::int64_t v : {std::int64_t(0), std::int64_t(1), std::int64_t(-1), std::int64_t(123456789),
                           std::int64_t(INT64_MIN), std::int64_t(INT64_MAX)}) {
        SCOPED_TRACE(v);
        EXPECT_LT(mix31(v), 1u << 31);
        // Only the low 31 bits of the input matter (the sum wraps, as unsigned).
        const auto plus2pow31 = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) + (std::uint64_t(1) << 31));
        // Inputs that differ by 2^31 must mix alike, such as 0 and 2147483648. The sum is unsigned
        // because adding to INT64_MAX as a signed number would overflow.
        EXPECT_EQ(mix31(v), mix31(plus2pow31));
    }
    EXPECT_NE(mix31(0), mix31(1));
}

TEST(NpcWorld, WithoutDoorsEntersAtTheBottomRowNearestTheMiddle)
{
    LayoutStore ls;
    ls.store->resizeHall(20, 12);
    ASSERT_TRUE(ls.item(10, 11, ItemKind::plant));
    ASSERT_TRUE(ls.device(3, 3, DeviceModel::pc));
    const NpcWorld world = worldOf(ls);
    // The plant blocks column 10, the middle of the bottom row. Columns 9 and 11 are equally near,
    // and the right one is expected. An entry found this way has no approach cells.
    EXPECT_EQ(world.entry, (NpcCell{11, 11}));
    EXPECT_TRUE(world.approach.empty());
    EXPECT_TRUE(world.isWalkable(0, 0));
    EXPECT_TRUE(world.isWalkable(11, 11));
    EXPECT_FALSE(world.isWalkable(10, 11));
    EXPECT_FALSE(world.isWalkable(3, 3));
    EXPECT_TRUE(world.canWalk());
}

TEST(NpcWorld, DoorOnTheOuterRowOpensToTheOutsideOfTheHall)
{
    LayoutStore ls;
    const auto room = ls.room(5, 0, 8, 6);
    ls.store->setRoomDoor(room.front(), 0);
    ASSERT_TRUE(ls.item(7, 2, ItemKind::fridge));
    const NpcWorld world = worldOf(ls);
    EXPECT_EQ(world.entry, (NpcCell{9, 0}));
    // The door is in row 0, so the approach has negative rows, outside the grid. The farther cell
    // is listed first, in walking order towards the door.
    EXPECT_EQ(world.approach, (std::vector<NpcCell>{{9, -2}, {9, -1}}));
    // Only the room is walkable: the hall outside it is not reached.
    EXPECT_TRUE(world.isWalkable(9, 1));
    EXPECT_TRUE(world.isWalkable(9, 0));
    EXPECT_FALSE(world.isWalkable(20, 15));
    // The room covers x 5 to 12 and y 0 to 5 including its walls, so spots must stay within
    // columns 6 to 11 and above row 5.
    for (const NpcCell &s : world.spots) {
        EXPECT_GE(s.x, 6);
        EXPECT_LE(s.x, 11);
        EXPECT_LE(s.y, 4);
    }
    // Beside the fridge: drink spots, chosen first.
    ASSERT_FALSE(world.spots.empty());
    const int first = world.cellIndex(world.spots[0].x, world.spots[0].y);
    // Not every spot needs an activity, so the entry is confirmed before at() is called, which
    // throws for a missing key.
    ASSERT_TRUE(world.activities.count(first));
    EXPECT_EQ(world.activities.at(first), NpcActivity::drink);
}

TEST(NpcWorld, TheEarlierOfTwoDoorsIntoOneRoomWins)
{
    LayoutStore ls;
    const auto room = ls.room(4, 4, 8, 6);
    const qint64 first = room.back() - 1; // the room's own door, bottom side
    ASSERT_TRUE(ls.item(4, 6, ItemKind::door));
    const NpcWorld world = worldOf(ls);
    const auto items = ls.store->floorItems();
    // The door is found by its id, so the expected entry follows from where the store put it.
    const auto door = std::find_if(items.begin(), items.end(), [&](const FloorItem &it) { return it.id == first; });
    ASSERT_NE(door, items.end());
    ASSERT_EQ(door->kind, ItemKind::door);
    EXPECT_EQ(world.entry, (NpcCell{static_cast<int>(door->gx), static_cast<int>(door->gy)}));
    EXPECT_EQ(world.approach, (std::vector<NpcCell>{{8, 11}, {8, 10}}));
}

TEST(NpcWorld, SpotsAreApartAndAtMostForty)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(::testing::Message() << "layout seed " << seed);
        LayoutStore ls;
        const HallLayout hall = randomHall(ls, seed);
        const NpcWorld world = NpcWorld::build(hall.items, hall.devices, hall.area);
        EXPECT_LE(world.spots.size(), 40u);
        for (std::size_t i = 0; i < world.spots.size(); ++i) {
            const NpcCell &a = world.spots[i];
            EXPECT_TRUE(world.isWalkable(a.x, a.y));
            EXPECT_FALSE(a == world.entry);
            EXPECT_TRUE(world.facing.count(world.cellIndex(a.x, a.y)));
            for (std::size_t j = i + 1; j < world.spots.size(); ++j) {
                const NpcCell &b = world.spots[j];
                // Distance is counted in steps along the axes: (3, 3) and (4, 4) are 2 apart and
                // too close, while (3, 3) and (5, 4) are 3 apart and allowed.
                EXPECT_GT(std::abs(a.x - b.x) + std::abs(a.y - b.y), 2);
            }
        }
    }
    // A big open hall with devices fills all forty.
    LayoutStore ls;
    ls.store->resizeHall(64, 44);
    // Ten rows of twelve places are tried, far more than are needed to reach the limit.
    for (int y = 2; y < 40; y += 4) {
        for (int x = 2; x < 60; x += 5)
            ls.device(x, y, DeviceModel::pc);
    }
    EXPECT_EQ(worldOf(ls).spots.size(), 40u);
}

TEST(NpcWorld, CountsGuestsByHallSizeAndSpots)
{
    struct Case
    {
        int w, h;
        std::size_t spots;
        int count;
    };
    // The hall size sets the number first, and 40x30 with ten spots gives 8. Fewer spots lower it,
    // so five spots allow five guests. With one spot or none there are no guests, since they need
    // two to walk between.
    const Case cases[] = {
        {20, 20, 10, 6}, {20, 14, 10, 4}, {40, 30, 10, 8}, {40, 30, 5, 5}, {40, 30, 1, 0}, {40, 30, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << c.spots);
        NpcWorld world;
        world.area = IsoArea(c.w, c.h);
        world.spots.assign(c.spots, NpcCell{});
        EXPECT_EQ(world.npcCount(), c.count);
        EXPECT_EQ(world.canWalk(), c.spots >= 2);
    }
}

TEST(NpcWorld, BadLayoutsGiveAFallbackOrAnEmptyWorld)
{
    {
        // A full bottom row and no door: no entry at all.
        LayoutStore ls;
        ls.store->resizeHall(12, 10);
        // The wall covers all twelve columns of the bottom row, so the fallback entry finds no
        // free cell either.
        ASSERT_TRUE(ls.item(0, 9, ItemKind::wall, sized(12, 1)));
        const NpcWorld world = worldOf(ls);
        EXPECT_TRUE(world.spots.empty());
        EXPECT_TRUE(world.walkable.empty());
        EXPECT_EQ(world.npcCount(), 0);
        // The walkable grid is empty here, so a path query must report no path without reading
        // from it.
        EXPECT_FALSE(world.pathBetween({1, 1}, {2, 2}));
    }
    {
        // Rows a damaged file may hold: far-off and huge items, turned devices.
        std::vector<FloorItem> items(4);
        // The table starts far to the left but is wide enough to cross the whole hall in row 3, so
        // it has to be clipped rather than dropped.
        items[0].kind = ItemKind::table, items[0].gx = -100000, items[0].gy = 3, items[0].w = 1000000000;
        // Coordinates at the ends of the 64-bit range must be handled without narrowing them into
        // a cell inside the hall.
        items[1].kind = ItemKind::door, items[1].gx = INT64_MAX, items[1].gy = INT64_MIN;
        items[2].kind = ItemKind::sofa, items[2].gx = 5, items[2].gy = 5, items[2].w = 2, items[2].rot = -7;
        items[3].kind = ItemKind::door, items[3].gx = 30, items[3].gy = 30;
        Device d;
        d.gx = 60;
        d.gy = 40;
        d.rot = -1;
        const NpcWorld world = NpcWorld::build(items, {d}, IsoArea(32, 22));
        // Row 3 is blocked across the hall, the rest of the hall is open.
        EXPECT_FALSE(world.isWalkable(0, 3));
        EXPECT_TRUE(world.isWalkable(0, 10));
        // All doors lie outside the 32x22 hall, so the entry falls back to the middle of the
        // bottom row: column 16, row 21.
        EXPECT_EQ(world.entry, (NpcCell{16, 21}));
    }
}

TEST(NpcWorld, PathsRunOverWalkableCells)
{
    LayoutStore ls;
    ls.store->resizeHall(12, 10);
    ASSERT_TRUE(ls.item(5, 0, ItemKind::wall, sized(1, 8)));
    const NpcWorld world = worldOf(ls);
    const auto path = world.pathBetween({2, 2}, {8, 2});
    ASSERT_TRUE(path);
    EXPECT_EQ(path->front(), (NpcCell{2, 2}));
    EXPECT_EQ(path->back(), (NpcCell{8, 2}));
    // The wall fills rows 0 to 7, so the way round takes 6 steps down, 6 across and 6 up. The 18
    // steps visit 19 cells, because the start is counted too.
    EXPECT_EQ(path->size(), 19u); // down to row 8, across, up again
    for (std::size_t i = 1; i < path->size(); ++i) {
        const NpcCell a = (*path)[i - 1], b = (*path)[i];
        // Each step moves to a cell sharing a side, so a path cannot slip diagonally past a
        // corner.
        EXPECT_EQ(std::abs(a.x - b.x) + std::abs(a.y - b.y), 1);
        EXPECT_TRUE(world.isWalkable(b.x, b.y));
    }
    EXPECT_EQ(world.pathBetween({3, 3}, {3, 3}), (std::vector<NpcCell>{{3, 3}}));
    // The start is inside the wall here and outside the hall in the next check; neither gives a
    // path.
    EXPECT_FALSE(world.pathBetween({5, 3}, {3, 3}));
    EXPECT_FALSE(world.pathBetween({-1, 3}, {3, 3}));
}
