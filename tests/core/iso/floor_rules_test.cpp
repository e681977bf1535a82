// Floor editing and the placement rules: shapes, bounds, overlaps, wall
// mounts, doors cutting and joining walls, rooms and devices on the grid.
#include "floor_fixture.h"

#include "core/sql_error.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// The tests compare these texts character for character with the message of the StoreException, so
// a change of wording in the store has to be made here too. They say that a spot is outside the
// hall, that wall decor or a door needs a wall, and that another device is in the way.
const QString kOutside = u("اینجا بیرون از محدودهٔ سالن است");
const QString kNeedsWall = u("ریسه و تابلو را باید روی دیوار بگذاری");
const QString kDoorNeedsWall = u("درب را باید روی دیوار بگذاری");
const QString kOtherDevice = u("اینجا دستگاه دیگری هست");

// The refusal for an item laid over a device, with the device's name in it. A door spot on a
// device gets a shorter text without the second half, which DoorSpotRules spells out itself.
QString onDevice(const char *name)
{
    return u("اینجا «") + u(name) + u("» هست؛ روی دستگاه نمیشود چید");
}

// The kind is that of the item already lying there, not of the one being added: a sofa on a table
// is refused with the table's label.
QString inTheWay(ItemKind kind)
{
    return u("اینجا ") + label(kind) + u(" هست؛ اول آن را جابهجا کن");
}

// Runs table-driven cases against the floor that FloorTest sets up. Each test lays its own fixed
// scenery first, and the cases then probe it one by one.
class FloorRulesTest : public FloorTest
{
protected:
    // One add on the prepared floor. Options left out keep their defaults, so the expected spans
    // rest on each kind's default size, such as 2 x 1 for a sofa.
    struct AddCase
    {
        const char *what;
        qint64 gx, gy;
        ItemKind kind;
        FloorItemOptions options;
        QString refusal; // empty: accepted
    };

    // Runs each add on the same floor; an accepted item is deleted again so
    // that the cases do not see each other.
    void runAdds(const std::vector<AddCase> &cases)
    {
        // An add that throws leaves id empty, so the same check covers both outcomes: one more
        // row, or none. Accepted items are removed by plain SQL because deleteFloorItem would also
        // drop decor left hanging. That undoes only the new row, not a wall cut by a door, so an
        // accepted door on a wall does not belong in these cases.
        for (const AddCase &c : cases) {
            SCOPED_TRACE(c.what);
            const qint64 before = itemCount();
            std::optional<qint64> id;
            const QString refusal = refusalOf([&] { id = store->addFloorItem(c.gx, c.gy, c.kind, c.options); });
            EXPECT_EQ(refusal, c.refusal);
            if (id) {
                EXPECT_EQ(itemCount(), before + 1);
                store->db().exec("DELETE FROM floor_items WHERE id = ?", {*id});
            } else {
                EXPECT_EQ(itemCount(), before);
            }
        }
    }
};

// ---- shapes and bounds ----

TEST_F(FloorRulesTest, ShapeAndBoundsRulesRefuseInTheirOrder)
{
    // The texts say that a wall is one cell thick, that a size is at least one cell, that the
    // rotation is invalid and that the colour is invalid.
    const QString thinWall = label(ItemKind::wall) + u(" فقط یک خانه ضخامت دارد");
    const QString size = u("اندازه باید حداقل یک خانه باشد");
    const QString rotation = u("چرخش نامعتبر است");
    const QString color = u("رنگ نامعتبر است");
    // Wall decor needs a wall under it: one 32 long on row 0.
    store->addFloorItem(0, 0, ItemKind::wall, {.w = 32, .d = 1});
    // The hall is 32 x 22, so an item fits while its start plus its span is at most 32 or 22. A
    // sofa of 2 x 1 at x = 31 ends at 33 and is refused, but turned it is 1 wide and fits.
    // Counters and room floors keep their shape when turned: 29 + 3 = 32 fits, 30 + 3 does not.
    // Rotation goes up to 3 for a chair but up to 15 for wall decor, and colours run from 0 to 8.
    runAdds({
        {"wall 3 x 2", 5, 5, ItemKind::wall, {.w = 3, .d = 2}, thinWall},
        {"wall 3 x 2 with a bad rotation: thickness first", 5, 5, ItemKind::wall, {.w = 3, .d = 2, .rot = 9}, thinWall},
        {"glass 0 wide", 5, 5, ItemKind::glass, {.w = 0, .d = 1}, size},
        {"counter 0 deep", 5, 5, ItemKind::counter, {.w = 2, .d = 0}, size},
        {"chair rot 4", 5, 5, ItemKind::chair, {.rot = 4}, rotation},
        {"chair rot -1", 5, 5, ItemKind::chair, {.rot = -1}, rotation},
        {"painting rot 9", 3, 0, ItemKind::painting, {.rot = 9}, QString()},
        {"led strip rot 15", 3, 0, ItemKind::ledStrip, {.rot = 15}, QString()},
        {"painting rot 16", 3, 0, ItemKind::painting, {.rot = 16}, rotation},
        {"chair colour 9", 5, 5, ItemKind::chair, {.color = 9}, color},
        {"chair colour -1", 5, 5, ItemKind::chair, {.color = -1}, color},
        {"chair colour 8", 5, 5, ItemKind::chair, {.color = 8}, QString()},
        {"chair left of the hall", -1, 5, ItemKind::chair, {}, kOutside},
        {"chair above the hall", 5, -1, ItemKind::chair, {}, kOutside},
        {"chair on the last cell", 31, 21, ItemKind::chair, {}, QString()},
        {"sofa over the right edge", 31, 5, ItemKind::sofa, {}, kOutside},
        {"sofa turned fits the last column", 31, 5, ItemKind::sofa, {.rot = 1}, QString()},
        {"sofa turned over the bottom edge", 31, 21, ItemKind::sofa, {.rot = 1}, kOutside},
        {"counter turned stays 3 wide", 29, 5, ItemKind::counter, {.rot = 1}, QString()},
        {"counter turned over the edge", 30, 5, ItemKind::counter, {.rot = 1}, kOutside},
        {"room floor turned never turns", 28, 19, ItemKind::zone, {.rot = 1}, QString()},
        {"room floor over the edge", 29, 19, ItemKind::zone, {.rot = 1}, kOutside},
    });

    // A counter of 3 x 1 turned once still covers 3 x 1 cells.
    const qint64 counter = store->addFloorItem(10, 10, ItemKind::counter, {.rot = 1});
    // Both corners given to grid are included: columns 9 to 13 and rows 9 to 11.
    EXPECT_EQ(grid(9, 9, 13, 11), (Lines{".....", ".ooo.", "....."}));
    EXPECT_EQ(item(counter)->footprint(), (std::pair{3, 1}));
}

// ---- overlaps ----

TEST_F(FloorRulesTest, OverlapRulesBetweenItemsAndDevices)
{
    // ...................
    // .....tt...PP........    t table at (5,5), P PC-1 at (10,5)
    // ..........PP........
    // ##### (row 10)  with an LED strip on (0..2, 10)
    store->addFloorItem(5, 5, ItemKind::table);
    addDevice(u("PC-1"), {.gx = 10, .gy = 5});
    store->addFloorItem(0, 10, ItemKind::wall, {.w = 5, .d = 1});
    store->addFloorItem(0, 10, ItemKind::ledStrip);
    store->addFloorItem(20, 10, ItemKind::zone);
    // Adding a door asks for no wall: this one stands on open floor. Only doorError, and with it
    // moveDoor, demands a wall next to or under the door.
    store->addFloorItem(0, 14, ItemKind::door);

    // Which kinds clash depends on the pair. A chair may share cells with a table but not with a
    // door or a device; walls and glass may cross each other and a door; a room floor goes under
    // everything. Decor clashes only with its own kind here, so a painting may cover the strip.
    // The plant is tried at x = 3, just past the strip on 0..2, so that the wall is the only thing
    // in its way.
    runAdds({
        {"chair on a table", 5, 5, ItemKind::chair, {}, QString()},
        {"table on a table", 6, 5, ItemKind::table, {}, inTheWay(ItemKind::table)},
        {"sofa on a table", 4, 5, ItemKind::sofa, {}, inTheWay(ItemKind::table)},
        {"cashier over a table corner", 4, 4, ItemKind::cashier, {}, inTheWay(ItemKind::table)},
        {"sofa next to the table", 7, 5, ItemKind::sofa, {}, QString()},
        {"chair on a device", 11, 6, ItemKind::chair, {}, onDevice("PC-1")},
        {"sofa half on a device", 9, 5, ItemKind::sofa, {}, onDevice("PC-1")},
        {"wall over a device", 8, 6, ItemKind::wall, {.w = 5, .d = 1}, onDevice("PC-1")},
        {"wall over a wall", 2, 10, ItemKind::wall, {.w = 5, .d = 1}, QString()},
        {"glass over a wall", 0, 10, ItemKind::glass, {.w = 2, .d = 1}, QString()},
        {"plant on a wall", 3, 10, ItemKind::plant, {}, inTheWay(ItemKind::wall)},
        {"wall on a free cell", 0, 11, ItemKind::wall, {}, QString()},
        {"LED strip over an LED strip", 2, 10, ItemKind::ledStrip, {}, inTheWay(ItemKind::ledStrip)},
        {"painting over an LED strip", 1, 10, ItemKind::painting, {}, QString()},
        {"tv on a room floor", 20, 10, ItemKind::tv, {}, QString()},
        {"room floor over a device and a table", 4, 4, ItemKind::zone, {.w = 8, .d = 3}, QString()},
        {"door on a door", 0, 14, ItemKind::door, {}, inTheWay(ItemKind::door)},
        {"wall through a door", 0, 14, ItemKind::wall, {.w = 3, .d = 1}, QString()},
        {"chair on a door", 0, 14, ItemKind::chair, {}, inTheWay(ItemKind::door)},
    });
}

// ---- wall mounts ----

TEST_F(FloorRulesTest, WallDecorMustLieWhollyOnWallOrGlass)
{
    // #####===..#      wall (0..4, 0), glass (5..7, 0), wall (10, 0..3)
    // ..........#
    store->addFloorItem(0, 0, ItemKind::wall, {.w = 5, .d = 1});
    store->addFloorItem(5, 0, ItemKind::glass, {.w = 3, .d = 1});
    store->addFloorItem(10, 0, ItemKind::wall, {.w = 1, .d = 4});
    // Every cell under the decor must be wall or glass, in any mixture. The strip is 3 long: from
    // x = 3 it covers 3..5 and crosses onto the glass, from x = 6 it would need cell 8, which is
    // bare. A painting follows a vertical wall only when its size is given as 1 x 2.
    runAdds({
        {"painting on a wall", 0, 0, ItemKind::painting, {}, QString()},
        {"strip across wall and glass", 3, 0, ItemKind::ledStrip, {}, QString()},
        {"strip running off the glass", 6, 0, ItemKind::ledStrip, {}, kNeedsWall},
        {"painting on the floor", 0, 1, ItemKind::painting, {}, kNeedsWall},
        {"painting along a vertical wall", 10, 0, ItemKind::painting, {.w = 1, .d = 2}, QString()},
        {"painting running off a vertical wall", 10, 3, ItemKind::painting, {.w = 1, .d = 2}, kNeedsWall},
        {"painting across a vertical wall", 9, 1, ItemKind::painting, {}, kNeedsWall},
    });

    // Cells 0..7 are covered without a gap by wall and glass; a width of 9 adds the bare cell 8.
    EXPECT_EQ(store->wallMountError(0, 0, 8, 1), std::nullopt);
    EXPECT_EQ(store->wallMountError(0, 0, 9, 1), kNeedsWall);
    // The answer comes from the shape of the wall or glass at that cell, and is empty where there
    // is none.
    EXPECT_EQ(store->wallRunsHorizontally(1, 0), true);
    EXPECT_EQ(store->wallRunsHorizontally(6, 0), true);
    EXPECT_EQ(store->wallRunsHorizontally(10, 2), false);
    EXPECT_EQ(store->wallRunsHorizontally(1, 1), std::nullopt);
    store->addFloorItem(20, 20, ItemKind::wall);
    EXPECT_EQ(store->wallRunsHorizontally(20, 20), true); // 1 x 1 counts as horizontal
}

TEST_F(FloorRulesTest, DeletingAWallDropsOnlyTheDecorItLeavesHanging)
{
    // ###===     wall (0..2, 0), glass (3..5, 0); painting on (0..1),
    //            LED strip on (2..4): across the wall and the glass
    const qint64 wall = store->addFloorItem(0, 0, ItemKind::wall, {.w = 3, .d = 1});
    const qint64 glass = store->addFloorItem(3, 0, ItemKind::glass, {.w = 3, .d = 1});
    const qint64 painting = store->addFloorItem(0, 0, ItemKind::painting);
    const qint64 strip = store->addFloorItem(2, 0, ItemKind::ledStrip);
    // Cell 5 lies just past the strip on 2..4; a door under the strip would be refused. The glass
    // keeps cells 3 and 4 and its id, so the delete below still finds it.
    const qint64 door = store->addFloorItem(5, 0, ItemKind::door); // cuts the glass

    // The strip loses cells 3 and 4 and goes, although cell 2 still has wall behind it. The
    // painting lies on the wall alone and stays.
    store->deleteFloorItem(glass);
    EXPECT_TRUE(item(painting));
    EXPECT_FALSE(item(strip));
    EXPECT_TRUE(item(door)); // doors on a deleted wall stay

    // A plant is no wall: deleting it touches no decor.
    const qint64 plant = store->addFloorItem(8, 8, ItemKind::plant);
    // This painting hangs on nothing, which addFloorItem would refuse, hence the plain SQL. If the
    // delete of the plant swept up loose decor, it would vanish and the count would be 3: wall,
    // first painting and door.
    store->db().exec("INSERT INTO floor_items(kind, gx, gy, w, d, created_at) VALUES('painting', 8, 9, 2, 1, 0)");
    store->deleteFloorItem(plant);
    EXPECT_EQ(itemCount(), 4);

    store->deleteFloorItem(wall);
    EXPECT_FALSE(item(painting));
    // Deleting an id that does not exist is quietly ignored.
    EXPECT_NO_THROW(store->deleteFloorItem(12345));
}

// ---- doors ----

TEST_F(FloorRulesTest, ADoorCutsTheWallUnderIt)
{
    struct Case
    {
        const char *what;
        qint64 wx, wy;
        int ww, wd;
        qint64 doorX, doorY;
        Lines pieces;
        Lines picture; // cells (0..8, 2..6)
    };
    // The pieces come in stored order. The existing row keeps the part before the door, a new row
    // takes the part after it, and the door is stored last. An end cell needs no second row, and a
    // wall of one cell disappears. In the last case the door stands three rows from the wall and
    // cuts nothing.
    const std::vector<Case> cases = {
        {"middle of a horizontal wall",
         2, 4, 5, 1, 4, 4,
         {"wall 2,4 2x1", "wall 5,4 2x1", "door 4,4 1x1"},
         {".........", ".........", "..##D##..", ".........", "........."}},
        {"first cell",
         2, 4, 5, 1, 2, 4,
         {"wall 3,4 4x1", "door 2,4 1x1"},
         {".........", ".........", "..D####..", ".........", "........."}},
        {"last cell",
         2, 4, 5, 1, 6, 4,
         {"wall 2,4 4x1", "door 6,4 1x1"},
         {".........", ".........", "..####D..", ".........", "........."}},
        {"middle of a vertical wall",
         4, 2, 1, 5, 4, 4,
         {"wall 4,2 1x2", "wall 4,5 1x2", "door 4,4 1x1"},
         {"....#....", "....#....", "....D....", "....#....", "....#...."}},
        {"a wall of one cell",
         4, 4, 1, 1, 4, 4,
         {"door 4,4 1x1"},
         {".........", ".........", "....D....", ".........", "........."}},
        {"a free cell",
         4, 6, 3, 1, 4, 3,
         {"wall 4,6 3x1", "door 4,3 1x1"},
         {".........", "....D....", ".........", ".........", "....###.."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store->db().exec("DELETE FROM floor_items");
        store->addFloorItem(c.wx, c.wy, ItemKind::wall, {.w = c.ww, .d = c.wd});
        store->addFloorItem(c.doorX, c.doorY, ItemKind::door);
        EXPECT_EQ(pieces(), c.pieces);
        EXPECT_EQ(grid(0, 2, 8, 6), c.picture);
    }

    // The new piece keeps the wall's kind, colour, rotation and label.
    store->db().exec("DELETE FROM floor_items");
    // The wall covers 2..6. A door at 3 leaves one cell on the left and three from 4 on, and both
    // must carry the values given here.
    store->addFloorItem(2, 4, ItemKind::glass, {.w = 5, .d = 1, .rot = 2, .color = 5, .label = QStringLiteral("bar")});
    store->addFloorItem(3, 4, ItemKind::door);
    const std::vector<FloorItem> items = store->floorItems();
    ASSERT_EQ(items.size(), 3u);
    for (const FloorItem &piece : {items[0], items[1]}) {
        EXPECT_EQ(piece.kind, ItemKind::glass);
        EXPECT_EQ(piece.rot, 2);
        EXPECT_EQ(piece.color, 5);
        EXPECT_EQ(piece.label, QStringLiteral("bar"));
    }
    EXPECT_EQ(pieces(), (Lines{"glass 2,4 1x1", "glass 4,4 3x1", "door 3,4 1x1"}));
}

TEST_F(FloorRulesTest, ADoorIsNotPutOnWallDecorAndItsCutAndInsertAreOneChange)
{
    store->addFloorItem(2, 4, ItemKind::wall, {.w = 5, .d = 1});
    store->addFloorItem(2, 4, ItemKind::ledStrip);
    // The strip covers 2..4, so a cut at 3 would take the wall from behind it. The refusal comes
    // before any cutting, so the wall is still 5 long.
    EXPECT_EQ(refusalOf([&] { store->addFloorItem(3, 4, ItemKind::door); }), inTheWay(ItemKind::ledStrip));
    EXPECT_EQ(pieces(), (Lines{"wall 2,4 5x1", "ledStrip 2,4 3x1"}));

    // When the insert fails after the cut, the cut is undone too.
    store->db().exec("CREATE TRIGGER no_doors BEFORE INSERT ON floor_items WHEN NEW.kind = 'door' "
                     "BEGIN SELECT RAISE(ABORT, 'no doors'); END");
    // Cell 6 is clear of the strip, so the rules accept the door and the trigger is what stops it.
    // The failure arrives as SqlError, not as a StoreException with a text for the user.
    EXPECT_THROW(store->addFloorItem(6, 4, ItemKind::door), SqlError);
    EXPECT_EQ(pieces(), (Lines{"wall 2,4 5x1", "ledStrip 2,4 3x1"}));
}

TEST_F(FloorRulesTest, DoorSpotRules)
{
    // row 4:  ..##D##.....   wall (2..6, 4) cut by door D at (4, 4)
    // PC-1 on (10..11, 10..11), a table on (20..21, 4), a room floor on
    // (14..17, 14..16)
    store->addFloorItem(2, 4, ItemKind::wall, {.w = 5, .d = 1});
    const qint64 door = store->addFloorItem(4, 4, ItemKind::door);
    addDevice(u("PC-1"), {.gx = 10, .gy = 10});
    store->addFloorItem(20, 4, ItemKind::table);
    store->addFloorItem(14, 14, ItemKind::zone);

    // ignore is the id of a door to be treated as absent, for testing where that door could move.
    struct Case
    {
        const char *what;
        qint64 x, y;
        std::optional<qint64> ignore;
        std::optional<QString> error;
    };
    // Bounds and occupied cells are tested before the need for a wall. A wall, glass or door
    // counts as support on the cell itself or on one of its four sides, not diagonally. The
    // ignored door must drop out in both roles: it does not occupy its own cell, and at (4, 3) it
    // no longer supports the spot above it, otherwise a door could lean on itself and wander off
    // its wall.
    const std::vector<Case> cases = {
        {"left of the hall", -1, 0, {}, kOutside},
        {"right of the hall", 32, 0, {}, kOutside},
        {"below the hall", 0, 22, {}, kOutside},
        {"on a device", 11, 11, {}, u("اینجا «PC-1» هست")},
        {"on a table", 21, 4, {}, u("اینجا ") + label(ItemKind::table) + u(" هست")},
        {"on another door", 4, 4, {}, u("اینجا ") + label(ItemKind::door) + u(" هست")},
        {"on the moving door itself", 4, 4, door, std::nullopt},
        {"on a wall", 3, 4, {}, std::nullopt},
        {"beside a wall", 1, 4, {}, std::nullopt},
        {"above a wall", 2, 3, {}, std::nullopt},
        {"diagonal to a wall", 1, 3, {}, kDoorNeedsWall},
        {"on a room floor away from walls", 15, 15, {}, kDoorNeedsWall},
        {"beside a door", 4, 3, {}, std::nullopt},
        {"beside the moving door only", 4, 3, door, kDoorNeedsWall},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store->doorError(c.x, c.y, c.ignore), c.error);
    }
}

TEST_F(FloorRulesTest, MovingADoorRejoinsTheWallItLeavesAndCutsTheOneItReaches)
{
    store->addFloorItem(2, 4, ItemKind::wall, {.w = 5, .d = 1});
    const qint64 door = store->addFloorItem(4, 4, ItemKind::door);
    ASSERT_EQ(grid(0, 4, 8, 4), (Lines{"..##D##.."}));

    // The gap at 4 is filled first, which makes the wall 2..6 whole again, and then cell 5 is cut
    // out. The joined wall is listed after the door although the old left piece came before it: it
    // is a new row, so a wall's id may not outlive a door move.
    store->moveDoor(door, 5, 4);
    EXPECT_EQ(pieces(), (Lines{"door 5,4 1x1", "wall 2,4 3x1", "wall 6,4 1x1"}));
    EXPECT_EQ(grid(0, 4, 8, 4), (Lines{"..###D#.."}));

    // Already there: nothing changes.
    store->moveDoor(door, 5, 4);
    EXPECT_EQ(pieces(), (Lines{"door 5,4 1x1", "wall 2,4 3x1", "wall 6,4 1x1"}));

    // A refused move changes nothing.
    const Lines before = pieces();
    EXPECT_EQ(refusalOf([&] { store->moveDoor(door, 5, 8); }), kDoorNeedsWall);
    EXPECT_EQ(pieces(), before);
    EXPECT_EQ(refusalOf([&] { store->moveDoor(999, 3, 4); }), u("این درب پیدا نشد"));
    // After the moves, index 1 is a piece of wall, so its id exists but belongs to the wrong kind.
    EXPECT_EQ(refusalOf([&] { store->moveDoor(store->floorItems()[1].id, 3, 4); }), u("این یک درب نیست"));
}

TEST_F(FloorRulesTest, AGapIsJoinedOnlyWithAPieceOfTheSameKindAndColour)
{
    store->addFloorItem(2, 4, ItemKind::wall, {.w = 5, .d = 1});
    store->addFloorItem(2, 8, ItemKind::wall, {.w = 5, .d = 1});
    const qint64 door = store->addFloorItem(4, 4, ItemKind::door);
    // Paint the right piece.
    const qint64 right = store->floorItems()[2].id;
    // Confirms that index 2 is the piece right of the door, as the choice relies on the stored
    // order: two walls, then the piece cut off, then the door.
    ASSERT_EQ(item(right)->gx, 5);
    store->updateFloorItem(right, {.color = 3});

    // The gap at 4 joins the unpainted left piece, giving 2..4, while the painted piece keeps 5..6
    // and its colour. The picture alone would look the same if all of it were merged, hence the
    // check of the pieces.
    store->moveDoor(door, 4, 8);
    EXPECT_EQ(grid(0, 4, 8, 4), (Lines{"..#####.."}));
    EXPECT_EQ(pieces(), (Lines{"wall 2,8 2x1", "wall 5,4 2x1", "door 4,8 1x1", "wall 2,4 3x1", "wall 5,8 2x1"}));
    EXPECT_EQ(item(right)->color, 3);
}

TEST_F(FloorRulesTest, AGapBesideACrossingWallLeavesTheCrossingWallWhole)
{
    // .#....     a wall down column 1 and one along row 2 that meets it:
    // .#....     a door right at the junction, then moved along the row.
    // .#D###
    // .#....
    // .#....
    store->addFloorItem(1, 0, ItemKind::wall, {.w = 1, .d = 5});
    store->addFloorItem(2, 2, ItemKind::wall, {.w = 4, .d = 1});
    const qint64 door = store->addFloorItem(2, 2, ItemKind::door);
    ASSERT_EQ(grid(0, 0, 5, 4), (Lines{".#....", ".#....", ".#D###", ".#....", ".#...."}));

    // The gap at (2, 2) touches the column on its left and the row on its right. It must join only
    // the row, which becomes 2..5 and is then cut at 4. Merging it with the column would break the
    // 1 x 5 wall.
    store->moveDoor(door, 4, 2);
    EXPECT_EQ(grid(0, 0, 5, 4), (Lines{".#....", ".#....", ".###D#", ".#....", ".#...."}));
    EXPECT_EQ(pieces(), (Lines{"wall 1,0 1x5", "door 4,2 1x1", "wall 2,2 2x1", "wall 5,2 1x1"}));
}

// ---- rooms ----

TEST_F(FloorRulesTest, ARoomIsAFloorWithWallsAndADoorInTheBottomWall)
{
    // The ids come in the order of creation: floor, top wall, left and right sides, then the
    // bottom wall as left piece, door and right piece. The top and bottom walls own the corners,
    // so the sides are only d - 2 cells long.
    const std::vector<qint64> ids = store->addRoom(0, 0, 3, 3);
    ASSERT_EQ(ids.size(), 7u);
    EXPECT_EQ(pieces(), (Lines{"zone 0,0 3x3", "wall 0,0 3x1", "wall 0,1 1x1", "wall 2,1 1x1", "wall 0,2 1x1",
                               "door 1,2 1x1", "wall 2,2 1x1"}));
    EXPECT_EQ(grid(0, 0, 2, 2), (Lines{"###", "#:#", "#D#"}));
    const FloorItem floor = *item(ids[0]);
    EXPECT_EQ(floor.kind, ItemKind::zone);
    EXPECT_EQ(floor.color, 3);
    EXPECT_EQ(floor.label, QStringLiteral("VIP"));
    EXPECT_EQ(item(ids[5])->kind, ItemKind::door);

    // The door sits w / 2 cells from the left, rounded down: 3 / 2 = 1 above, 6 / 2 = 3 here,
    // which puts it at x = 8.
    store->addRoom(5, 2, 6, 4);
    EXPECT_EQ(grid(5, 2, 10, 5), (Lines{"######", "#::::#", "#::::#", "###D##"}));
}

TEST_F(FloorRulesTest, RoomRefusals)
{
    const QString tooSmall = u("اتاق باید حداقل ۳ در ۳ خانه باشد");
    addDevice(u("PC-1"), {.gx = 20, .gy = 10});
    store->addFloorItem(10, 15, ItemKind::sofa);
    store->addFloorItem(0, 15, ItemKind::wall, {.w = 8, .d = 1});
    const Lines before = pieces();

    struct Case
    {
        const char *what;
        qint64 gx, gy;
        int w, d;
        QString refusal;
    };
    // Only the outline has to be free; a device or a sofa may end up inside. The device covers
    // 20..21 by 10..11: a room at (18, 11) lays its top wall over it, one at (18, 8) of 6 x 6
    // encloses it. Likewise the sofa in row 15 is hit by the bottom wall of a room starting at row
    // 13 but lies in the middle row of one starting at 14.
    const std::vector<Case> cases = {
        {"2 x 5", 0, 0, 2, 5, tooSmall},
        {"5 x 2", 0, 0, 5, 2, tooSmall},
        {"past the right edge", 30, 0, 3, 3, kOutside},
        {"above the hall", 0, -1, 3, 3, kOutside},
        {"past the bottom", 0, 20, 3, 3, kOutside},
        {"a wall over a device", 18, 11, 5, 5, onDevice("PC-1")},
        {"a room around a device", 18, 8, 6, 6, QString()},
        {"a wall over a sofa", 9, 13, 4, 3, inTheWay(ItemKind::sofa)},
        {"a room around a sofa", 9, 14, 4, 3, QString()},
        {"a wall on a wall", 2, 13, 4, 3, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusalOf([&] { store->addRoom(c.gx, c.gy, c.w, c.d); }), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(pieces(), before); // nothing of the room stays
        }
        // Rebuilds the floor in the same order as at the start, since an accepted room has changed
        // it and the comparison with before depends on the order. The device is kept in another
        // table and stays.
        store->db().exec("DELETE FROM floor_items");
        store->addFloorItem(10, 15, ItemKind::sofa);
        store->addFloorItem(0, 15, ItemKind::wall, {.w = 8, .d = 1});
    }
}

TEST_F(FloorRulesTest, SetRoomDoorMovesTheDoorToTheMiddleOfASide)
{
    const qint64 room = store->addRoom(0, 0, 3, 3)[0];
    ASSERT_EQ(grid(0, 0, 2, 2), (Lines{"###", "#:#", "#D#"}));

    struct Step
    {
        int side;
        Lines picture;
    };
    // Sides are numbered 0 top, 1 right, 2 bottom and 3 left. Side 5 is 5 & 3 = 1, so the step
    // after it asks for the place where the door already is and must change nothing.
    const std::vector<Step> steps = {
        {3, {"###", "D:#", "###"}},
        {2, {"###", "#:#", "#D#"}},
        {0, {"#D#", "#:#", "###"}},
        {5, {"###", "#:D", "###"}}, // only the two low bits count
        {1, {"###", "#:D", "###"}},
        {2, {"###", "#:#", "#D#"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.side);
        store->setRoomDoor(room, s.side);
        EXPECT_EQ(grid(0, 0, 2, 2), s.picture);
    }
    // The room ends as it began: no wall was lost on the way.
    EXPECT_EQ(itemCount(), 7);

    EXPECT_EQ(refusalOf([&] { store->setRoomDoor(999, 0); }), u("این اتاق پیدا نشد"));
    // Index 0 is the room floor, so index 1 is one of its walls.
    EXPECT_EQ(refusalOf([&] { store->setRoomDoor(store->floorItems()[1].id, 0); }), u("این یک اتاق نیست"));

    // A room floor without a door gets one.
    const qint64 bare = store->addFloorItem(10, 10, ItemKind::zone);
    store->setRoomDoor(bare, 0);
    // The floor is 4 x 3, so the middle of the top side is 10 + 4 / 2 = 12. There are no walls
    // around it, and the door is put in all the same.
    EXPECT_EQ(pieces().back(), "door 12,10 1x1");
}

// ---- editing items ----

TEST_F(FloorRulesTest, UpdatingAnItemRunsTheRulesForWhatChanged)
{
    const qint64 sofa = store->addFloorItem(0, 0, ItemKind::sofa);
    store->addFloorItem(0, 1, ItemKind::chair);
    store->addFloorItem(5, 5, ItemKind::table);
    store->addFloorItem(10, 0, ItemKind::wall, {.w = 4, .d = 1});
    const qint64 painting = store->addFloorItem(10, 0, ItemKind::painting);

    struct Case
    {
        const char *what;
        qint64 id;
        FloorItemEdit edit;
        QString refusal;
    };
    // Each edit is tested as the item would be after it, with unset fields keeping their stored
    // values. The sofa on (0..1, 0) turned once would cover (0, 0) and (0, 1), where the chair is.
    // The wall ends at x = 13, so the painting of 2 cells can start at 12 but not at 13, and with
    // 5 cells from x = 10 it would reach 14.
    const std::vector<Case> cases = {
        {"unknown item", 999, {.gx = 1}, u("این شیء پیدا نشد")},
        {"rotation out of range", sofa, {.rot = 4}, u("چرخش نامعتبر است")},
        {"colour out of range", sofa, {.color = 9}, u("رنگ نامعتبر است")},
        {"moved off the hall", sofa, {.gx = 31}, kOutside},
        {"turned onto the chair", sofa, {.rot = 1}, inTheWay(ItemKind::chair)},
        {"moved onto the table", sofa, {.gx = 4, .gy = 5}, inTheWay(ItemKind::table)},
        {"painting moved off the wall", painting, {.gx = 13}, kNeedsWall},
        {"painting made longer than the wall", painting, {.w = 5}, kNeedsWall},
    };
    const Lines before = pieces();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusalOf([&] { store->updateFloorItem(c.id, c.edit); }), c.refusal);
        EXPECT_EQ(pieces(), before);
    }

    // Moving over its own old cells is no overlap.
    store->updateFloorItem(sofa, {.gx = 1});
    EXPECT_EQ(item(sofa)->gx, 1);
    store->updateFloorItem(painting, {.gx = 12, .rot = 9, .color = 2});
    EXPECT_EQ(item(painting)->gx, 12);
    EXPECT_EQ(item(painting)->rot, 9);

    // Labels are trimmed, cut to 30 characters and cleared.
    store->updateFloorItem(sofa, {.label = u("  مبل راحتی برای مهمانهای ویژهٔ سالن بزرگ ")});
    // Trimming comes before the cut: the two leading spaces must not use up any of the 30
    // characters.
    EXPECT_EQ(item(sofa)->label, u("مبل راحتی برای مهمانهای ویژهٔ سالن بزرگ").left(30));
    store->updateFloorItem(sofa, {.label = QStringLiteral("   ")});
    EXPECT_EQ(item(sofa)->label, std::nullopt);
    store->updateFloorItem(sofa, {.label = QStringLiteral("a")});
    // An edit without a label means "leave it alone", so clearing needs a flag of its own. A label
    // of spaces has the same effect and is stored as no label, not as an empty one.
    store->updateFloorItem(sofa, {.clearLabel = true});
    EXPECT_EQ(item(sofa)->label, std::nullopt);

    // A change of colour alone runs no placement test: a painting whose wall
    // is gone can still be recoloured.
    store->db().exec("DELETE FROM floor_items WHERE kind = 'wall'");
    // The plain SQL delete leaves the painting hanging, where deleteFloorItem would have dropped
    // it along with its wall.
    EXPECT_NO_THROW(store->updateFloorItem(painting, {.color = 4}));
}

TEST_F(FloorRulesTest, MovingADoorThroughAnUpdateIsADoorMove)
{
    store->addFloorItem(2, 4, ItemKind::wall, {.w = 5, .d = 1});
    const qint64 door = store->addFloorItem(4, 4, ItemKind::door);

    // A size given with the move is not stored; colour and label are.
    store->updateFloorItem(door, {.gx = 5, .w = 2, .color = 6, .label = QStringLiteral(" exit ")});
    EXPECT_EQ(grid(0, 4, 8, 4), (Lines{"..###D#.."}));
    const FloorItem moved = *item(door);
    EXPECT_EQ(moved.w, 1);
    EXPECT_EQ(moved.color, 6);
    EXPECT_EQ(moved.label, QStringLiteral("exit"));

    // Cell (5, 10) is open floor without a wall beside it, so the update meets the rule for moving
    // a door and not the looser one for adding it.
    EXPECT_EQ(refusalOf([&] { store->updateFloorItem(door, {.gy = 10}); }), kDoorNeedsWall);
    EXPECT_EQ(item(door)->gy, 4);

    // When the label write fails after the move, the move is undone too.
    store->db().exec("CREATE TRIGGER no_labels BEFORE UPDATE OF label ON floor_items "
                     "BEGIN SELECT RAISE(ABORT, 'no labels'); END");
    // The trigger fires only on an UPDATE that names the label column, so the joining and cutting
    // of the move get through and the failure comes afterwards.
    const Lines before = pieces();
    EXPECT_THROW(store->updateFloorItem(door, {.gx = 3, .label = QStringLiteral("x")}), SqlError);
    EXPECT_EQ(pieces(), before);
}

// ---- devices on the grid ----

TEST_F(FloorRulesTest, DeviceSpotRules)
{
    // PC-1 on (10..11, 5..6), a table on (2..3, 10), a room floor, an LED
    // strip and a painting on a wall along row 0.
    const qint64 pc = addDevice(u("PC-1"), {.gx = 10, .gy = 5});
    store->addFloorItem(2, 10, ItemKind::table);
    store->addFloorItem(20, 10, ItemKind::zone);
    store->addFloorItem(0, 0, ItemKind::wall, {.w = 10, .d = 1});
    store->addFloorItem(0, 0, ItemKind::ledStrip);
    store->addFloorItem(5, 0, ItemKind::painting);

    // ignore is the id of the device being moved, so that it does not block its own cells.
    struct Case
    {
        const char *what;
        qint64 gx, gy;
        DeviceModel model;
        int rot;
        std::optional<qint64> ignore;
        std::optional<QString> error;
    };
    // A PC covers 2 x 2 cells and a console 3 x 2. At x = 30 the console would end at 33, but
    // turned it is 2 wide and ends at 32. Rotation 5 counts as 1. On the wall, the refusal names
    // the wall and not the strip on the same cells.
    const std::vector<Case> cases = {
        {"free floor", 15, 15, DeviceModel::pc, 0, {}, std::nullopt},
        {"left of the hall", -1, 15, DeviceModel::pc, 0, {}, kOutside},
        {"console over the right edge", 30, 15, DeviceModel::ps5, 0, {}, kOutside},
        {"console turned fits", 30, 15, DeviceModel::ps5, 1, {}, std::nullopt},
        {"console turned 5 times is turned once", 30, 15, DeviceModel::ps5, 5, {}, std::nullopt},
        {"simulator over the bottom", 0, 20, DeviceModel::sim, 0, {}, kOutside},
        {"on another device", 11, 6, DeviceModel::pc, 0, {}, kOtherDevice},
        {"on itself", 11, 6, DeviceModel::pc, 0, pc, std::nullopt},
        {"on a table", 1, 9, DeviceModel::pc, 0, {}, inTheWay(ItemKind::table)},
        {"on a room floor", 20, 10, DeviceModel::sim, 0, {}, std::nullopt},
        {"on a wall", 0, 0, DeviceModel::pc, 0, {}, inTheWay(ItemKind::wall)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store->deviceSpotError(c.gx, c.gy, c.model, c.rot, c.ignore), c.error);
    }
}

TEST_F(FloorRulesTest, PlacingADeviceWritesItsCellModelRotationAndMapPosition)
{
    const qint64 pc = addDevice(u("PC-1"));
    const qint64 ps = addDevice(u("PS5-1"), {.kind = QStringLiteral("console")});
    const qint64 old = addDevice(u("old"), {.archived = true});

    // Without a model, one is chosen from the device's kind: a console becomes a PS5. Rotation 6
    // is stored as 6 & 3 = 2.
    store->placeDevice(ps, 10, 4, std::nullopt, 6);
    Device d = device(ps);
    EXPECT_EQ(d.gx, 10);
    EXPECT_EQ(d.gy, 4);
    EXPECT_EQ(d.rot, 2);
    EXPECT_EQ(d.model, DeviceModel::ps5);
    // The map position is the cell divided by the last cell at which the footprint still fits: 32
    // - 3 = 29 across and 22 - 2 = 20 down. Thus 0 and 1 stand for the two edges of the hall
    // whatever the device's size.
    EXPECT_DOUBLE_EQ(d.x, 10.0 / 29);
    EXPECT_DOUBLE_EQ(d.y, 4.0 / 20);

    // The console covers 10..12 by 4..5, so the PC would share cells with it. A refused placement
    // must leave the PC without a cell.
    EXPECT_EQ(refusalOf([&] { store->placeDevice(pc, 11, 5); }), kOtherDevice);
    EXPECT_EQ(device(pc).gx, std::nullopt);
    EXPECT_EQ(refusalOf([&] { store->placeDevice(pc, 31, 5); }), kOutside);
    EXPECT_EQ(refusalOf([&] { store->placeDevice(999, 1, 1); }), u("دستگاه پیدا نشد"));
    // An archived device is treated like an unknown one.
    EXPECT_EQ(refusalOf([&] { store->placeDevice(old, 1, 1); }), u("دستگاه پیدا نشد"));

    // A turned simulator in a resized hall.
    store->resizeHall(20, 12);
    // The turned simulator is 3 deep, so in a hall of 12 rows the last start is 9 and y becomes 9
    // / 9 = 1.
    store->placeDevice(pc, 0, 9, DeviceModel::sim, 1);
    d = device(pc);
    EXPECT_EQ(d.model, DeviceModel::sim);
    EXPECT_EQ(d.rot, 1);
    EXPECT_DOUBLE_EQ(d.x, 0.0);
    EXPECT_DOUBLE_EQ(d.y, 1.0);
}

TEST_F(FloorRulesTest, ADeviceDroppedOnTheMapSnapsToTheNearestFreeCell)
{
    const qint64 a = addDevice(u("PC-A"), {.gx = 10, .gy = 5});
    const qint64 b = addDevice(u("PC-B"), {.gx = 0, .gy = 0});

    // Dropped on a free spot: the cell under it.
    store->moveDevice2D(b, 20.0 / 30, 15.0 / 20);
    // The snap reverses the map formula: a PC can start at 0..30 across and 0..20 down, so 20 / 30
    // leads back to x = 20 and 15 / 20 to y = 15.
    EXPECT_EQ(device(b).gx, 20);
    EXPECT_EQ(device(b).gy, 15);

    // Dropped right on PC-A: ring 1 overlaps it everywhere; of ring 2 the
    // first of the nearest four cells in visiting order, (8, 5).
    store->moveDevice2D(b, 10.0 / 30, 5.0 / 20);
    Device moved = device(b);
    EXPECT_EQ(moved.gx, 8);
    EXPECT_EQ(moved.gy, 5);
    EXPECT_EQ(moved.model, DeviceModel::pc);
    // The map position is rewritten from the cell found, so it does not stay at the point of the
    // drop and both views agree.
    EXPECT_DOUBLE_EQ(moved.x, 8.0 / 30);
    EXPECT_DOUBLE_EQ(moved.y, 5.0 / 20);

    // With that cell taken, the next of them: (10, 3).
    store->moveDevice2D(b, 0, 0);
    // The chair sits in the lower right cell of the 2 x 2 block at (8, 5), which is enough to rule
    // that spot out. The device was first sent back to the corner so that it searches from the
    // same drop again.
    store->addFloorItem(9, 6, ItemKind::chair);
    store->moveDevice2D(b, 10.0 / 30, 5.0 / 20);
    EXPECT_EQ(device(b).gx, 10);
    EXPECT_EQ(device(b).gy, 3);

    // Positions are held to 0..1 before the snap.
    store->moveDevice2D(b, 1.7, -3);
    // 1.7 is held to 1, which is cell 30, and -3 to 0.
    EXPECT_EQ(device(b).gx, 30);
    EXPECT_EQ(device(b).gy, 0);
    EXPECT_EQ(device(a).gx, 10);

    // Unknown ids are ignored here, whereas placeDevice refuses them with a message.
    EXPECT_NO_THROW(store->snapDevice(999));
    EXPECT_NO_THROW(store->moveDevice2D(999, 0.5, 0.5));
}

TEST_F(FloorRulesTest, InAFullHallOnlyTheMapPositionMoves)
{
    store->resizeHall(12, 10);
    // One table over the whole hall (written directly: it is wider than any
    // table the editor makes).
    store->db().exec("INSERT INTO floor_items(kind, gx, gy, w, d, created_at) VALUES('table', 0, 0, 12, 10, 0)");
    const qint64 pc = addDevice(u("PC-1"), {.gx = 3, .gy = 3});
    store->moveDevice2D(pc, 0.9, 2.0);
    const Device d = device(pc);
    // No free cell exists, so the device keeps its old one, but the dropped position is still
    // stored, with 2.0 held to 1.0. Here the map position and the cell no longer match, and code
    // that reads both must allow for that.
    EXPECT_EQ(d.gx, 3);
    EXPECT_EQ(d.gy, 3);
    EXPECT_DOUBLE_EQ(d.x, 0.9);
    EXPECT_DOUBLE_EQ(d.y, 1.0);
}

TEST_F(FloorRulesTest, TheMapMoveAndItsSnapAreOneChange)
{
    addDevice(u("PC-A"), {.gx = 10, .gy = 5});
    const qint64 b = addDevice(u("PC-B"), {.gx = 0, .gy = 0});
    // The trigger fires only on an UPDATE that names gx, so writing x and y succeeds and the snap
    // fails. The old values can only come back if both steps share one transaction.
    store->db().exec("CREATE TRIGGER no_cells BEFORE UPDATE OF gx ON devices "
                     "BEGIN SELECT RAISE(ABORT, 'no cells'); END");
    // The fixture left x at 0.5: the move writes 0.75 before its snap fails.
    EXPECT_THROW(store->moveDevice2D(b, 0.75, 0.75), SqlError);
    EXPECT_DOUBLE_EQ(device(b).x, 0.5);
    EXPECT_DOUBLE_EQ(device(b).y, 0.5);
    EXPECT_EQ(device(b).gx, 0);
}

} // namespace
