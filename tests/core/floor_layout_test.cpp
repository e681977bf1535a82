// The first floor layout and the automatic placement of devices.
#include "floor_fixture.h"

#include "core/sql_error.h"

namespace {

using Lines = std::vector<std::string>;

// Builds on FloorTest, which supplies the store. The tests compare what a call returns with what
// is stored afterwards: the pieces, the cells of the devices and the floor3d.seeded mark, which
// outlives the pieces.
class FloorLayoutTest : public FloorTest
{
protected:
    // nullopt means the mark was never written. The tests rely on that difference, because a
    // skipped or refused layout leaves "1" here just as a successful one does.
    std::optional<QString> seeded() { return store->getMeta(QStringLiteral("floor3d.seeded")); }

    // Reads the device again on each call, so the pair shows the state after the latest change. A
    // device that is off the grid gives two nullopts.
    std::pair<std::optional<qint64>, std::optional<qint64>> cellOf(qint64 id)
    {
        const Device d = device(id);
        return {d.gx, d.gy};
    }
};

TEST_F(FloorLayoutTest, ANewGamenetGetsARoomWithItsFurniture)
{
    EXPECT_EQ(seeded(), std::nullopt);
    EXPECT_TRUE(store->seedFloor());
    EXPECT_EQ(seeded(), QStringLiteral("1"));
    // The frame is 17 wide and 14 high. The door takes column 17 / 2 = 8 of the bottom wall, which
    // splits that wall into two pieces of 8 cells. The side walls start at row 1 and are 12 high,
    // so they share no corner with the top or bottom wall.
    EXPECT_EQ(pieces(), (Lines{
                            "wall 0,0 17x1",
                            "wall 0,1 1x12",
                            "wall 16,1 1x12",
                            "wall 0,13 8x1",
                            "door 8,13 1x1",
                            "wall 9,13 8x1",
                            "counter 2,11 3x1",
                            "plant 15,12 1x1",
                            "plant 1,1 1x1",
                            "drinkFridge 1,11 1x1",
                            "bin 7,12 1x1",
                            "cashier 10,11 2x2",
                            "office 13,11 2x2",
                        }));
    // The last two arguments are inclusive corners: 0 to 17 gives 18 characters and 0 to 14 gives
    // 15 lines. The extra column and row show that nothing is laid outside the frame.
    EXPECT_EQ(grid(0, 0, 17, 14), (Lines{
                                      "#################.",
                                      "#o..............#.",
                                      "#...............#.",
                                      "#...............#.",
                                      "#...............#.",
                                      "#...............#.",
                                      "#...............#.",
                                      "#...............#.",
                                      "#...............#.",
                                      "#...............#.",
                                      "#...............#.",
                                      "#oooo.....oo.oo.#.",
                                      "#......o..oo.ooo#.",
                                      "########D########.",
                                      "..................",
                                  }));
}

TEST_F(FloorLayoutTest, TheLayoutIsTriedOnceForTheLifeOfTheDatabase)
{
    EXPECT_TRUE(store->seedFloor());
    EXPECT_FALSE(store->seedFloor());
    // Plain SQL empties the table without touching the mark. The next call then sees an empty
    // floor, and the mark alone must hold it back.
    store->db().exec("DELETE FROM floor_items");
    EXPECT_FALSE(store->seedFloor());
    EXPECT_EQ(itemCount(), 0);

    // Also across reopening.
    const QString path = store->path();
    // The path was copied out first, since reset() destroys the store. The store is closed before
    // the same file is opened again, so the mark can only come from the file.
    store.reset();
    store = BraxStore::openFile(path);
    EXPECT_FALSE(store->seedFloor());
    EXPECT_EQ(itemCount(), 0);
}

TEST_F(FloorLayoutTest, AFloorThatHoldsItemsIsNotLaidOutButStillCountsAsSeeded)
{
    store->addFloorItem(20, 20, ItemKind::plant);
    EXPECT_FALSE(store->seedFloor());
    EXPECT_EQ(seeded(), QStringLiteral("1"));
    // With the plant gone the floor looks new again. A false here shows that the earlier skipped
    // call used up the one attempt.
    store->db().exec("DELETE FROM floor_items");
    EXPECT_FALSE(store->seedFloor());
    EXPECT_EQ(itemCount(), 0);
}

TEST_F(FloorLayoutTest, ARefusedPieceRollsTheWholeLayoutBackForGood)
{
    // In the smallest hall the room starts at (0, 0) and its top wall runs
    // over the device there.
    store->resizeHall(12, 10);
    addDevice(u("PC-1"), {.gx = 0, .gy = 0});
    EXPECT_EQ(refusalOf([&] { store->seedFloor(); }), u("اینجا «PC-1» هست؛ روی دستگاه نمیشود چید"));
    // The throw undoes the pieces but not the mark, so the mark must be stored apart from the work
    // that is rolled back. Otherwise each later call would run into the same refusal again.
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(seeded(), QStringLiteral("1"));
    EXPECT_FALSE(store->seedFloor());
    EXPECT_EQ(itemCount(), 0);
}

TEST_F(FloorLayoutTest, TheRoomIsDrawnAroundThePlacedDevicesAndSkipsTakenSpots)
{
    // A PC in the bottom-left corner: the room is clamped to the hall's edge
    // and the drink fridge's spot lies on the PC, so it is left out.
    addDevice(u("PC-1"), {.gx = 1, .gy = 18});
    addDevice(u("PC-2")); // not on the grid: no part of the room's frame
    EXPECT_TRUE(store->seedFloor());
    // The PC covers columns 1 to 2 and rows 18 to 19. Two cells of distance put the top wall on
    // row 16, while the left wall would fall on 1 - 2 = -1 and is held at 0. The frame is 6 wide,
    // so the door is at 6 / 2 = 3.
    EXPECT_EQ(pieces(), (Lines{
                            "wall 0,16 6x1",
                            "wall 0,17 1x4",
                            "wall 5,17 1x4",
                            "wall 0,21 3x1",
                            "door 3,21 1x1",
                            "wall 4,21 2x1",
                            "plant 4,20 1x1",
                            "plant 1,17 1x1",
                        }));
    EXPECT_EQ(grid(0, 16, 5, 21), (Lines{"######", "#o...#", "#@@..#", "#@@..#", "#...o#", "###D##"}));
}

TEST_F(FloorLayoutTest, OpeningTheViewPlacesTheDevicesThenLaysTheRoomAroundThem)
{
    std::vector<qint64> pcs;
    for (int i = 1; i <= 10; ++i)
        pcs.push_back(addDevice(u("PC-") + QString::number(i)));
    // The order matters: seedFloor() draws the frame around devices that already have cells.
    // Called first, it would draw the small room of an empty floor and could not be repeated.
    EXPECT_EQ(store->autoPlaceDevices(), 10);
    EXPECT_TRUE(store->seedFloor());
    // The PCs reach from column 2 to column 30, so the walls stand at 0 and 31 and the door at 32
    // / 2 = 16. The furniture follows the frame: the bin is one cell left of the door, the cashier
    // two cells right of it.
    EXPECT_EQ(grid(0, 0, 31, 8), (Lines{
                                     "################################",
                                     "#o.............................#",
                                     "#.@@.@@.@@.@@.@@.@@.@@.@@.@@.@@#",
                                     "#.@@.@@.@@.@@.@@.@@.@@.@@.@@.@@#",
                                     "#..............................#",
                                     "#oooo.............oo........oo.#",
                                     "#..............o..oo........ooo#",
                                     "################D###############",
                                     "................................",
                                 }));
}

TEST_F(FloorLayoutTest, DevicesWithoutACellTakeTheFirstFreeCellOfARowScan)
{
    std::vector<qint64> pcs;
    for (int i = 1; i <= 11; ++i)
        pcs.push_back(addDevice(u("PC-") + QString::number(i)));
    EXPECT_EQ(store->autoPlaceDevices(), 11);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // A PC is 2 wide and the scan steps by 3, which leaves one free column between neighbours.
        // The tenth starts at 2 + 3 * 9 = 29.
        EXPECT_EQ(cellOf(pcs[i]), (std::pair<std::optional<qint64>, std::optional<qint64>>{2 + 3 * i, 2}));
    }
    // Row 2 is used up after column 29, so the eleventh PC begins the next row of the scan, at 2 +
    // 3 = 5.
    EXPECT_EQ(cellOf(pcs[10]), (std::pair<std::optional<qint64>, std::optional<qint64>>{2, 5}));
    const Device first = device(pcs[0]);
    EXPECT_EQ(first.model, DeviceModel::pc);
    EXPECT_DOUBLE_EQ(first.x, 2.0 / 30);
    EXPECT_DOUBLE_EQ(first.y, 2.0 / 20);
    // Nothing left to place.
    EXPECT_EQ(store->autoPlaceDevices(), 0);
}

TEST_F(FloorLayoutTest, AutoPlacementStepsByFootprintAndGoesAroundObstacles)
{
    // A plant on (2, 2) and PC-0 already on (5..6, 2..3): the first console
    // (turned once: 2 x 3, steps of 3) lands on (8, 2).
    store->addFloorItem(2, 2, ItemKind::plant);
    addDevice(u("PC-0"), {.gx = 5, .gy = 2});
    const qint64 console = addDevice(u("PS5-1"), {.rot = 1, .kind = QStringLiteral("console")});
    const qint64 sim = addDevice(u("SIM-1"), {.model = QStringLiteral("sim")});
    const qint64 old = addDevice(u("old"), {.archived = true});

    // The count covers newly placed devices only: the console and the simulator. PC-0 has its cell
    // already, and the archived device is passed over.
    EXPECT_EQ(store->autoPlaceDevices(), 2);
    EXPECT_EQ(cellOf(console), (std::pair<std::optional<qint64>, std::optional<qint64>>{8, 2}));
    EXPECT_EQ(device(console).rot, 1);
    EXPECT_EQ(device(console).model, DeviceModel::ps5);
    // The simulator (3 x 3, steps of 4): 2 and 6 are taken, 10 is free.
    EXPECT_EQ(cellOf(sim), (std::pair<std::optional<qint64>, std::optional<qint64>>{10, 2}));
    EXPECT_EQ(device(old).gx, std::nullopt);
}

TEST_F(FloorLayoutTest, ADeviceWithNoFreeCellStaysOffTheGrid)
{
    // The smallest hall has six cells of the scan for a PC: x 2, 5, 8 on the
    // rows 2 and 5.
    store->resizeHall(12, 10);
    std::vector<qint64> pcs;
    for (int i = 1; i <= 7; ++i)
        pcs.push_back(addDevice(u("PC-") + QString::number(i)));
    // Row 8 is not used although the hall has rows 8 and 9, because a PC there would touch the
    // last row. Three columns on two rows give 6 places, and the seventh PC is left out without an
    // error.
    EXPECT_EQ(store->autoPlaceDevices(), 6);
    EXPECT_EQ(cellOf(pcs[5]), (std::pair<std::optional<qint64>, std::optional<qint64>>{8, 5}));
    EXPECT_EQ(cellOf(pcs[6]), (std::pair<std::optional<qint64>, std::optional<qint64>>{std::nullopt, std::nullopt}));
}

TEST_F(FloorLayoutTest, AutoPlacementIsOneChange)
{
    const qint64 a = addDevice(u("PC-1"));
    const qint64 b = addDevice(u("PC-2"));
    addDevice(u("PC-3"));
    // The trigger makes the update of PC-3 alone fail. RAISE(ABORT) undoes just the failing
    // statement, so cells given to the other two by earlier statements disappear only if the whole
    // placement runs in one transaction.
    store->db().exec("CREATE TRIGGER no_third BEFORE UPDATE OF gx ON devices WHEN NEW.name = 'PC-3' "
                     "BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(store->autoPlaceDevices(), SqlError);
    EXPECT_EQ(device(a).gx, std::nullopt);
    EXPECT_EQ(device(b).gx, std::nullopt);
}

} // namespace
