// Floor items and their kinds, the hall size, snapshots and the hall resize.
#include "floor_fixture.h"

#include "core/map_position.h"
#include "core/sql_error.h"

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own. Each TEST_F
// starts with a new, empty database.
class FloorItemsTest : public FloorTest
{
};

TEST(ItemKinds, EveryKindCarriesItsLabelCategorySizeAndShapeFlags)
{
    struct Row
    {
        const char *name;
        const char *label;
        ItemCategory category;
        int w, d;
        bool thin, fixed;
    };
    using C = ItemCategory;
    // The rows follow the order of the enum, because the loop below pairs row i with the kind
    // whose value is i.
    const Row rows[] = {
        {"wall", "دیوار", C::structure, 1, 1, true, false},
        {"glass", "پارتیشن شیشهای", C::structure, 1, 1, true, false},
        {"door", "درب", C::structure, 1, 1, false, false},
        {"zone", "کف و فرش اتاق", C::structure, 4, 3, false, true},
        {"table", "میز", C::furniture, 2, 1, false, false},
        {"chair", "صندلی", C::furniture, 1, 1, false, false},
        {"sofa", "مبل", C::furniture, 2, 1, false, false},
        {"counter", "پیشخوان", C::furniture, 3, 1, true, false},
        {"tv", "تلویزیون", C::furniture, 2, 1, false, false},
        {"fridge", "یخچال بوفه", C::furniture, 1, 1, false, false},
        {"drinkFridge", "یخچال نوشیدنی", C::furniture, 1, 1, false, false},
        {"plant", "گلدان", C::decor, 1, 1, false, false},
        {"bin", "سطل اشغال", C::decor, 1, 1, false, false},
        {"ledStrip", "ریسهٔ RGB", C::decor, 3, 1, true, false},
        {"painting", "تابلو", C::decor, 2, 1, true, false},
        {"neon", "چراغ نئونی", C::decor, 1, 1, false, false},
        {"cashier", "صندوق", C::staff, 2, 2, false, false},
        {"office", "مدیریت گیمنت", C::staff, 2, 2, false, false},
    };
    // An ASSERT, since the loop indexes allItemKinds() by row and must not start when the lengths
    // differ.
    ASSERT_EQ(std::size(rows), allItemKinds().size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        const ItemKind kind = allItemKinds()[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(static_cast<std::size_t>(kind), i);
        EXPECT_EQ(name(kind), QString::fromLatin1(r.name));
        // Together with the check above, this shows that name and itemKindByName undo each other
        // for every kind.
        EXPECT_EQ(itemKindByName(QString::fromLatin1(r.name)), kind);
        EXPECT_EQ(label(kind), u(r.label));
        EXPECT_EQ(category(kind), r.category);
        EXPECT_EQ(defaultW(kind), r.w);
        EXPECT_EQ(defaultD(kind), r.d);
        EXPECT_EQ(thin(kind), r.thin);
        EXPECT_EQ(fixedFootprint(kind), r.fixed);
        EXPECT_EQ(isWallMounted(kind), kind == ItemKind::ledStrip || kind == ItemKind::painting);
    }
    // Lookup is exact: case, spaces and underscores all count, and a miss gives nullopt rather
    // than some default kind.
    for (const char *bad : {"", "Wall", " door", "led_strip", "sofa "})
        EXPECT_EQ(itemKindByName(QString::fromLatin1(bad)), std::nullopt) << bad;

    EXPECT_EQ(label(ItemCategory::structure), u("ساختار"));
    EXPECT_EQ(label(ItemCategory::furniture), u("مبلمان"));
    EXPECT_EQ(label(ItemCategory::decor), u("دکور"));
    EXPECT_EQ(label(ItemCategory::staff), u("بخشهای گیمنت"));
}

TEST(FloorItems, FootprintTurnsOnlyKindsThatAreNeitherThinNorFixed)
{
    struct Case
    {
        ItemKind kind;
        int w, d, rot;
        std::pair<int, int> footprint;
    };
    // An odd rot swaps w and d, an even one leaves them. The painting has rot 9, which is odd, so
    // it would come out as 1 x 2 if being thin did not keep it from turning.
    const Case cases[] = {
        {ItemKind::zone, 4, 3, 1, {4, 3}},    // a room floor never turns
        {ItemKind::sofa, 2, 1, 1, {1, 2}},
        {ItemKind::sofa, 2, 1, 2, {2, 1}},
        {ItemKind::sofa, 2, 1, 3, {1, 2}},
        {ItemKind::counter, 3, 1, 1, {3, 1}}, // thin: keeps its direction
        {ItemKind::wall, 1, 5, 3, {1, 5}},
        {ItemKind::painting, 2, 1, 9, {2, 1}},
        {ItemKind::cashier, 2, 2, 1, {2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(name(c.kind).toStdString() + " rot " + std::to_string(c.rot));
        FloorItem item;
        item.kind = c.kind;
        item.w = c.w;
        item.d = c.d;
        item.rot = c.rot;
        EXPECT_EQ(item.footprint(), c.footprint);
    }

    FloorItem table;
    table.kind = ItemKind::table;
    table.gx = 10;
    table.gy = 5;
    table.w = 2;
    table.d = 1;
    table.rot = 1;
    // The 2 x 1 table turned once stands on 1 x 2 cells, (10, 5) and (10, 6). Unturned it would
    // cover (11, 5) instead of (10, 6).
    EXPECT_TRUE(table.covers(10, 5));
    EXPECT_TRUE(table.covers(10, 6));
    EXPECT_FALSE(table.covers(11, 5));
    EXPECT_FALSE(table.covers(10, 7));
    EXPECT_FALSE(table.covers(9, 5));
}

TEST(FloorItems, CopyWithReplacesOnlyTheGivenValues)
{
    FloorItem item;
    item.id = 7;
    item.kind = ItemKind::sofa;
    item.gx = 1;
    item.gy = 2;
    item.w = 2;
    item.d = 1;
    item.color = 4;
    item.label = QStringLiteral("VIP");

    // Only gx and rot are set here; the values left out must come from the item and not fall back
    // to defaults.
    FloorItem moved = item.copyWith({.gx = 5, .rot = 1});
    EXPECT_EQ(moved.id, 7);
    EXPECT_EQ(moved.kind, ItemKind::sofa);
    EXPECT_EQ(moved.gx, 5);
    EXPECT_EQ(moved.gy, 2);
    EXPECT_EQ(moved.rot, 1);
    EXPECT_EQ(moved.color, 4);
    EXPECT_EQ(moved.label, QStringLiteral("VIP"));

    // An unset label means keep the old one, so removing a label needs the separate clearLabel
    // flag.
    EXPECT_EQ(item.copyWith({.label = QStringLiteral("x")}).label, QStringLiteral("x"));
    // Clearing wins over a given label.
    EXPECT_EQ(item.copyWith({.label = QStringLiteral("x"), .clearLabel = true}).label, std::nullopt);
}

TEST(FloorItems, LabelsAreTrimmedEmptyAsNoneAndCutToThirtyCharacters)
{
    EXPECT_EQ(cleanFloorLabel(std::nullopt), std::nullopt);
    EXPECT_EQ(cleanFloorLabel(QStringLiteral("   ")), std::nullopt);
    // Only the ends are trimmed; the space between the two words stays.
    EXPECT_EQ(cleanFloorLabel(u("  اتاق VIP ")), u("اتاق VIP"));
    EXPECT_EQ(cleanFloorLabel(QString(40, QChar(u'ب'))), QString(30, QChar(u'ب')));
    // A character outside the basic plane is never split.
    const QString emoji = u("🎮");
    QString text;
    for (int i = 0; i < 31; ++i)
        text += emoji;
    // size() counts UTF-16 units and this emoji takes two. The 31 emoji are 62 units, and keeping
    // 30 characters leaves 60; a limit counted in units would have left 30.
    EXPECT_EQ(cleanFloorLabel(text)->size(), 60);
}

TEST_F(FloorItemsTest, RowsReadBackAndAMisspeltKindReadsAsATable)
{
    // Plain SQL gets the misspelt kind and the rot of 9 into the table, so the test sees how
    // reading alone treats them.
    store->db().exec("INSERT INTO floor_items(kind, gx, gy, w, d, rot, color, label, created_at) "
                     "VALUES('sofaa', 3, 4, 2, 1, 1, 2, NULL, 0), ('painting', 0, 0, 2, 1, 9, 8, 'x', 0)");
    const std::vector<FloorItem> items = store->floorItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, ItemKind::table);
    EXPECT_EQ(items[0].gx, 3);
    EXPECT_EQ(items[0].gy, 4);
    EXPECT_EQ(items[0].rot, 1);
    EXPECT_EQ(items[0].color, 2);
    EXPECT_EQ(items[0].label, std::nullopt);
    EXPECT_EQ(items[1].kind, ItemKind::painting);
    // rot comes back as stored, not reduced to 0..3.
    EXPECT_EQ(items[1].rot, 9);
    EXPECT_EQ(items[1].label, QStringLiteral("x"));
}

TEST(HallArea, MetaValuesAreReadTolerantlyAndHeldToTheRange)
{
    struct Case
    {
        std::optional<const char *> w, h;
        int expectW, expectH;
    };
    // Each side is read on its own. Text that is no whole number gives the default of 32 or 22, so
    // "12.5" becomes 22. A whole number is held to 12..64 or 10..44: "-7" becomes 12, and
    // "99999999999" becomes 64 although it does not fit in 32 bits.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 32, 22},
        {"abc", "", 32, 22},
        {"100", "100", 64, 44},
        {"5", "3", 12, 10},
        {"40", "30", 40, 30},
        {"-7", "12.5", 12, 22},
        {"99999999999", "25", 64, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.w.value_or("none")) + " x " + c.h.value_or("none"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("brax.db"));
        {
            auto store = BraxStore::openFile(path);
            if (c.w)
                store->setMeta(QStringLiteral("floor.w"), QString::fromLatin1(*c.w));
            if (c.h)
                store->setMeta(QStringLiteral("floor.h"), QString::fromLatin1(*c.h));
        }
        // A second store on the same file has no hall size cached, so floorArea has to read the
        // meta values written above.
        auto store = BraxStore::openFile(path);
        EXPECT_EQ(store->floorArea(), IsoArea(c.expectW, c.expectH));
    }
}

TEST_F(FloorItemsTest, TheHallSizeIsCachedAfterItsFirstRead)
{
    EXPECT_EQ(store->floorArea(), IsoArea(32, 22));
    // Writing the meta value directly does not touch the cached size, so a running store keeps its
    // old hall. A change that must take effect at once goes through resizeHall.
    store->setMeta(QStringLiteral("floor.w"), QStringLiteral("40"));
    EXPECT_EQ(store->floorArea(), IsoArea(32, 22));
}

TEST_F(FloorItemsTest, ResizeRefusesSizesOutOfRangeOrTooSmallForWhatStandsInTheHall)
{
    const QString range = u("اندازهٔ سالن باید بین 12×10 تا 64×44 خانه باشد");
    // Each pair breaks just one limit, and by one cell: width 11 and 65, then depth 9 and 45.
    for (auto [w, h] : {std::pair{11, 20}, {65, 20}, {20, 9}, {20, 45}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_EQ(refusalOf([&] { store->resizeHall(w, h); }), range);
    }

    // An empty floor takes the smallest hall.
    store->resizeHall(12, 10);
    // A resize that succeeds updates both the cached size and the two meta values.
    EXPECT_EQ(store->floorArea(), IsoArea(12, 10));
    EXPECT_EQ(store->getMeta(QStringLiteral("floor.w")), QStringLiteral("12"));
    EXPECT_EQ(store->getMeta(QStringLiteral("floor.h")), QStringLiteral("10"));
    // The wall added next is 20 long and would not fit a hall 12 wide.
    store->resizeHall(32, 22);

    // A wall 20 long: the depth 1 is raised to the minimum 10.
    store->addFloorItem(0, 0, ItemKind::wall, {.w = 20, .d = 1});
    // The wall runs from column 0 for 20 cells, so the needed width is 20, and 16 is refused.
    EXPECT_EQ(refusalOf([&] { store->resizeHall(16, 22); }),
              u("با این اندازه بعضی دستگاهها یا اشیاء بیرون سالن میافتند (حداقل 20×10 خانه لازم است)؛ اول آنها را "
                "جابهجا کن"));
    // The check comes before any lasting change: after a refusal both the cache and the meta value
    // are still the old ones.
    EXPECT_EQ(store->floorArea(), IsoArea(32, 22));
    EXPECT_EQ(store->getMeta(QStringLiteral("floor.w")), QStringLiteral("32"));

    // A sofa turned once needs its turned footprint; a console of 3 x 2
    // turned once at (25, 15) stands on 2 x 3 cells.
    store->addFloorItem(5, 18, ItemKind::sofa, {.rot = 1});
    addDevice(u("PS5-1"), {.gx = 25, .gy = 15, .rot = 1, .kind = QStringLiteral("console")});
    // The two sides of the minimum come from different things. The console ends at column 25 + 2 =
    // 27 and row 15 + 3 = 18; the turned sofa ends at row 18 + 2 = 20. That makes 27 x 20.
    EXPECT_EQ(refusalOf([&] { store->resizeHall(26, 22); }),
              u("با این اندازه بعضی دستگاهها یا اشیاء بیرون سالن میافتند (حداقل 27×20 خانه لازم است)؛ اول آنها را "
                "جابهجا کن"));
    // Archived devices are not in the way.
    addDevice(u("old"), {.gx = 40, .gy = 40, .archived = true});
    // The exact minimum is accepted. The archived device at (40, 40) would need more than 40
    // columns if it counted.
    EXPECT_NO_THROW(store->resizeHall(27, 20));
    EXPECT_EQ(store->floorArea(), IsoArea(27, 20));
}

TEST_F(FloorItemsTest, ResizeRecomputesTheMapPositionOfPlacedDevices)
{
    const qint64 placed = addDevice(u("PC-1"), {.gx = 10, .gy = 5});
    const qint64 loose = addDevice(u("PC-2"));
    store->resizeHall(42, 12);
    // For this device the position is the cell divided by the hall side less 2: 10 / (42 - 2) and
    // 5 / (12 - 2). It depends on the hall size, so a resize has to write it anew though the cell
    // stays the same.
    EXPECT_DOUBLE_EQ(device(placed).x, 10.0 / 40);
    EXPECT_DOUBLE_EQ(device(placed).y, 5.0 / 10);
    // Without a cell there is nothing to compute from, so the inserted 0.5 has to survive.
    EXPECT_DOUBLE_EQ(device(loose).x, 0.5);
    EXPECT_DOUBLE_EQ(device(loose).y, 0.5);
}

TEST_F(FloorItemsTest, AFailedResizeLeavesTheCachedSizeAndTheDatabaseAlone)
{
    addDevice(u("PC-1"), {.gx = 2, .gy = 2});
    // This read also fills the cache, so the test can later see whether the failed resize changed
    // it.
    EXPECT_EQ(store->floorArea(), IsoArea(32, 22));
    // The map positions are written after the size: make that write fail.
    store->db().exec("CREATE TRIGGER no_moves BEFORE UPDATE OF x ON devices BEGIN SELECT RAISE(ABORT, 'no'); END");
    // The failure comes from the database and not from a rule of the store, hence SqlError and not
    // a refusal message. The placed device matters: without it no position would be written and
    // the trigger would not fire.
    EXPECT_THROW(store->resizeHall(40, 30), SqlError);
    EXPECT_EQ(store->floorArea(), IsoArea(32, 22));
    // The key was never written before, so nullopt shows that the size written ahead of the
    // failing step was undone with it.
    EXPECT_EQ(store->getMeta(QStringLiteral("floor.w")), std::nullopt);
}

TEST_F(FloorItemsTest, ASnapshotRoundTripsItemsAndDevicePlacements)
{
    const qint64 pc = addDevice(u("PC-1"), {.gx = 2, .gy = 2});
    const qint64 ps = addDevice(u("PS5-1"), {.kind = QStringLiteral("console")});
    addDevice(u("old"), {.gx = 20, .gy = 2, .archived = true});
    store->addFloorItem(6, 0, ItemKind::wall, {.w = 5, .d = 1});
    // The wall covers columns 6 to 10. The door at 8 leaves pieces on 6..7 and 9..10, which with
    // the door and the sofa make four items.
    store->addFloorItem(8, 0, ItemKind::door);
    store->addFloorItem(1, 8, ItemKind::sofa, {.rot = 1, .color = 2, .label = QStringLiteral("  lounge ")});

    const FloorSnapshot before = store->floorSnapshot();
    ASSERT_EQ(before.items.size(), 4u); // the wall was cut in two by the door
    // The archived device has no entry, so two of the three devices are counted.
    EXPECT_EQ(before.placements.size(), 2u);
    EXPECT_EQ(before.placements.at(pc), (DevicePlacement{2, 2, 0, std::nullopt}));
    // A device off the grid still gets an entry with empty cells. That entry is what lets a
    // restore take it off the grid again.
    EXPECT_EQ(before.placements.at(ps), (DevicePlacement{std::nullopt, std::nullopt, 0, std::nullopt}));
    // The indexes used from here on rely on id order: both wall pieces, then the door, then the
    // sofa.
    EXPECT_EQ(before.items[2].kind, ItemKind::door);
    EXPECT_EQ(before.items[3].label, QStringLiteral("lounge"));

    // Change everything, then go back.
    store->placeDevice(pc, 10, 10, DeviceModel::pcVip, 1);
    store->placeDevice(ps, 14, 2);
    store->moveDoor(before.items[2].id, 9, 0);
    store->deleteFloorItem(before.items[3].id);
    store->addFloorItem(20, 15, ItemKind::plant);
    // Without a real difference here, the comparison after the restore would prove nothing.
    ASSERT_NE(store->floorSnapshot(), before);

    store->restoreFloorSnapshot(before);
    EXPECT_EQ(store->floorSnapshot(), before);
    // The console is back off the grid and keeps its last map position.
    const Device console = device(ps);
    EXPECT_EQ(console.gx, std::nullopt);
    EXPECT_EQ(console.model, std::nullopt);
    // Expected is the position that belongs to cell (14, 2), where the console stood before the
    // restore. Having no cell to go back to, it keeps its x and y.
    const QPointF last = cellToNormalized(14, 2, DeviceModel::ps5, 0);
    EXPECT_DOUBLE_EQ(console.x, last.x());
    EXPECT_DOUBLE_EQ(console.y, last.y());
    // The PC's map position follows its cell again.
    EXPECT_DOUBLE_EQ(device(pc).x, 2.0 / 30);

    // Ids are kept, so a newer snapshot restores onto the same ids.
    store->moveDoor(before.items[2].id, 7, 0);
    // Plays an undo followed by a redo. Moving the door by its old id works only because the first
    // restore brought the item back under that id.
    const FloorSnapshot after = store->floorSnapshot();
    store->restoreFloorSnapshot(before);
    store->restoreFloorSnapshot(after);
    EXPECT_EQ(store->floorSnapshot(), after);
}

TEST_F(FloorItemsTest, RestoreLeavesDevicesArchivedOrAddedSinceTheSnapshotAlone)
{
    const qint64 gone = addDevice(u("PC-1"), {.gx = 2, .gy = 2});
    // Holds the first device at (2, 2). It is then moved and archived, and the second device is
    // added, so each differs from the snapshot in its own way.
    const FloorSnapshot snapshot = store->floorSnapshot();
    store->placeDevice(gone, 6, 6);
    store->db().exec("UPDATE devices SET archived = 1 WHERE id = ?", {gone});
    const qint64 added = addDevice(u("PC-2"), {.gx = 12, .gy = 3});

    store->restoreFloorSnapshot(snapshot);
    // The snapshot says 2, but an archived device is skipped and stays at 6.
    EXPECT_EQ(device(gone).gx, 6);
    EXPECT_EQ(device(added).gx, 12);
    // Only the cell is left alone. The row was inserted with x = 0.5, so 12 / 30 shows that a
    // restore recomputes the map position of placed devices, even of one the snapshot does not
    // know.
    EXPECT_DOUBLE_EQ(device(added).x, 12.0 / 30);
}

TEST_F(FloorItemsTest, RestoreRefusesASnapshotThatNoLongerFitsTheHall)
{
    const QString refusal =
        u("این حالت نقشه در اندازهٔ فعلی سالن جا نمیشود؛ بعضی دستگاهها یا اشیاء بیرون سالن میافتند");
    const qint64 pc = addDevice(u("PC-1"), {.gx = 2, .gy = 2});
    const qint64 plant = store->addFloorItem(25, 2, ItemKind::plant);

    // An item beyond the new width.
    const FloorSnapshot wide = store->floorSnapshot();
    // The plant at column 25 has to go first, or the resize to 20 columns would be refused. The
    // snapshot still holds it.
    store->deleteFloorItem(plant);
    store->resizeHall(20, 22);
    const FloorSnapshot current = store->floorSnapshot();
    EXPECT_EQ(refusalOf([&] { store->restoreFloorSnapshot(wide); }), refusal);
    // A refused restore changes nothing, neither items nor placements.
    EXPECT_EQ(store->floorSnapshot(), current);

    // A device cell beyond the new depth; a pcVip of 2 x 2 at (2, 17) fits a
    // depth of 19 but not 18.
    store->placeDevice(pc, 2, 17, DeviceModel::pcVip);
    const FloorSnapshot deep = store->floorSnapshot();
    // Moves the PC out of the rows about to be cut off, since it ends at row 17 + 2 = 19 and the
    // resize to 18 would be refused.
    store->placeDevice(pc, 2, 2);
    store->resizeHall(20, 18);
    EXPECT_EQ(refusalOf([&] { store->restoreFloorSnapshot(deep); }), refusal);
    EXPECT_EQ(device(pc).gy, 2);
    // One more row is enough for the same snapshot to be accepted: what counts is the hall at the
    // time of the restore, not the one in which the snapshot was taken.
    store->resizeHall(20, 19);
    EXPECT_NO_THROW(store->restoreFloorSnapshot(deep));
    EXPECT_EQ(device(pc).gy, 17);
}

} // namespace
