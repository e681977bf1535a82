/*
 * Builds scenes from hall layouts and checks which entries come out, in what order, how high and
 * within which bounds. Most tests edit a LayoutStore, take its layout() and pass that to
 * IsoScene::build with a view rotation and, where it matters, a wall mode and city flag. Results
 * are then looked up by key, "i:" plus an item id or "d:" plus a device id, or by position in the
 * placed list. Rows the tests want damaged or loose are written by hand and handed to build
 * directly, without going through the store.
 */
#include "core/iso/iso_scene.h"

#include "core/iso/item_prims.h"
#include "iso_layout_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The size is counted in grid cells, w along x and d along y, before any turn. For a painting, rot
// carries the side of the wall it hangs on.
FloorItemOptions sized(int w, int d, int rot = 0)
{
    FloorItemOptions o;
    o.w = w;
    o.d = d;
    o.rot = rot;
    return o;
}

// Keeps the list's order, so an index in the result is the entry's place in the paint order.
std::vector<QString> keys(const std::vector<IsoPlaced> &list)
{
    std::vector<QString> out;
    for (const IsoPlaced &e : list)
        out.push_back(e.key);
    return out;
}

double bodyTop(const IsoPlaced &wall)
{
    double top = 0;
    for (const Prim &p : wall.prims)
        top = std::max(top, p.z + p.h);
    return top - 0.05; // the cap
}

} // namespace

TEST(IsoScene, EmptyHallHasTheHallAsBoundsAndACityAroundIt)
{
    const IsoArea area(32, 22);
    const IsoScene scene = IsoScene::build(area, {}, {}, 0);
    EXPECT_TRUE(scene.ground.empty());
    EXPECT_TRUE(scene.placed.empty());
    EXPECT_FALSE(scene.city);
    // With nothing placed, the bounds fall back to the hall's own rectangle.
    const IsoViewBounds b = scene.bounds();
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1, 32);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.y1, 22);

    const IsoScene withCity = IsoScene::build(area, {}, {}, 0, {WallMode::autoHeight, true});
    ASSERT_TRUE(withCity.city);
    const auto &lamps = withCity.city->lamps;
    // This has to be an ASSERT: with fewer than two lamps, size() - 2 would wrap round to a huge
    // index below.
    ASSERT_GE(lamps.size(), 2u);
    // The last two lamps stand 2 cells outside the hall's corners: x is -2 on one side and 32 + 2
    // = 34 on the other.
    EXPECT_EQ(lamps[lamps.size() - 2], (std::array<double, 2>{-2, -2}));
    EXPECT_EQ(lamps.back(), (std::array<double, 2>{34, -2}));
    // The hall has no items or devices, so the city's objects account for the whole placed list.
    EXPECT_EQ(withCity.placed.size(), withCity.city->objects.size());
    EXPECT_EQ(withCity.placed.front().isCity, true);
    // City objects do not widen the hall's bounds.
    EXPECT_EQ(withCity.bounds().x1, 32);
}

TEST(IsoScene, RotationsTurnTheGridAndTheHall)
{
    // Rotations wrap modulo 4, negative ones too: 5 becomes 1 and -2 becomes 2. An odd turn swaps
    // the 64 by 44 grid to 44 by 64.
    const IsoScene a = IsoScene::build(IsoArea(32, 22), {}, {}, 5);
    EXPECT_EQ(a.rot, 1);
    EXPECT_EQ(a.gridW, 44);
    EXPECT_EQ(a.gridH, 64);
    // The hall's depth of 22 becomes its width, and its y range 0–22 lands at x 22–44 of the
    // turned grid.
    EXPECT_EQ(a.hallRect(), (IsoRect{22, 0, 22, 32}));
    EXPECT_EQ(IsoScene::build(IsoArea(32, 22), {}, {}, -2).rot, 2);
    // A half turn keeps the size and moves the corner to 64 - 32 = 32 and 44 - 22 = 22.
    EXPECT_EQ(IsoScene::build(IsoArea(32, 22), {}, {}, 2).hallRect(), (IsoRect{32, 22, 32, 22}));
}

TEST(IsoScene, PlacesDevicesByTheirCellAndModel)
{
    LayoutStore ls;
    const qint64 console = ls.store->saveDevice(QStringLiteral("PS"), DeviceKind::console, std::nullopt);
    ls.store->placeDevice(console, 4, 4);
    // This device is never given a cell, so only two of the three saved devices appear in the
    // scene.
    ls.store->saveDevice(QStringLiteral("Loose"), DeviceKind::pc, std::nullopt);
    const qint64 pc = *ls.device(10, 4, DeviceModel::pc, 1);
    HallLayout hall = ls.layout();
    // A console row without a model.
    for (Device &d : hall.devices) {
        // Only the copy in the layout loses its model; build must then fall back to ps5 for the
        // console.
        if (d.id == console)
            d.model.reset();
    }
    const IsoScene scene = IsoScene::build(hall.area, hall.devices, hall.items, 0);
    ASSERT_EQ(scene.placed.size(), 2u);
    const IsoPlaced *ps = scene.byKey(QStringLiteral("d:%1").arg(console));
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->model, DeviceModel::ps5);
    EXPECT_EQ(ps->prims.size(), 17u);
    EXPECT_EQ(ps->x1 - ps->x0, 3);
    const IsoPlaced *p = scene.byKey(QStringLiteral("d:%1").arg(pc));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->devRot, 1);
    EXPECT_EQ(p->deviceId, pc);
    EXPECT_FALSE(scene.byKey(QStringLiteral("x")));
    EXPECT_NEAR(p->height, 1.5, 1e-12); // the monitor's top
}

TEST(IsoScene, AutoWallsLowerInFrontOfContent)
{
    struct Case
    {
        const char *name;
        WallMode mode;
        qint64 tableY;
        // Compared with bodyTop, so this is the height without the cap.
        double wall;
    };
    // The wall stands at y 10, and larger y is nearer the viewer. A table at y 7 ends at y 8, 10 -
    // 8 = 2 cells behind, and lowers the wall; one at y 5 ends 4 cells behind and does not.
    const Case cases[] = {
        {"table ending 2 cells behind", WallMode::autoHeight, 7, 0.45},
        {"table 4 cells behind", WallMode::autoHeight, 5, 1.5},
        {"table in front of the wall", WallMode::autoHeight, 12, 1.5},
        {"tall whatever stands around", WallMode::tall, 7, 1.5},
        {"low whatever stands around", WallMode::low, 5, 0.45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case keeps the previous wall and table out of the layout.
        LayoutStore ls;
        const qint64 wall = *ls.item(2, 10, ItemKind::wall, sized(8, 1));
        ASSERT_TRUE(ls.item(4, c.tableY, ItemKind::table));
        const HallLayout hall = ls.layout();
        const IsoScene scene = IsoScene::build(hall.area, hall.devices, hall.items, 0, {c.mode, false});
        EXPECT_NEAR(bodyTop(*scene.byKey(QStringLiteral("i:%1").arg(wall))), c.wall, 1e-12);
    }
    // Judged in view space: a vertical wall east of a device lowers in view 0
    // and stays tall where a turn puts the device in front of it.
    LayoutStore ls;
    const qint64 wall = *ls.item(10, 2, ItemKind::wall, sized(1, 8));
    ASSERT_TRUE(ls.device(7, 4, DeviceModel::pc));
    const HallLayout hall = ls.layout();
    const QString key = QStringLiteral("i:%1").arg(wall);
    // The temporary scene lives until the end of the full expression, so bodyTop can still read
    // the entry. Keeping the pointer for a later statement would not be valid.
    EXPECT_NEAR(bodyTop(*IsoScene::build(hall.area, hall.devices, hall.items, 0).byKey(key)), 0.45, 1e-12);
    // After the half turn the wall's x range 10–11 becomes 53–54, while the device's edge at x 7
    // moves to 57, nearer the viewer than the wall.
    EXPECT_NEAR(bodyTop(*IsoScene::build(hall.area, hall.devices, hall.items, 2).byKey(key)), 1.5, 1e-12);
}

TEST(IsoScene, WallDecorTakesItsWallsHeightAndComesRightAfterIt)
{
    LayoutStore ls;
    const qint64 wall = *ls.item(2, 10, ItemKind::wall, sized(8, 1));
    const qint64 strip = *ls.item(2, 10, ItemKind::ledStrip, sized(3, 1));
    const qint64 picture = *ls.item(6, 10, ItemKind::painting, sized(2, 1));
    // This table stands close behind the wall, so automatic mode lowers it; the tall scene below
    // ignores the table.
    ASSERT_TRUE(ls.item(4, 8, ItemKind::table));
    const HallLayout hall = ls.layout();

    const IsoScene lowered = IsoScene::build(hall.area, hall.devices, hall.items, 0);
    EXPECT_NEAR(lowered.byKey(QStringLiteral("i:%1").arg(strip))->prims.front().z, 0.279, 1e-12);
    // A lowered wall leaves no room for the picture: its entry stays and can be found by key, but
    // has nothing to paint.
    EXPECT_TRUE(lowered.byKey(QStringLiteral("i:%1").arg(picture))->prims.empty());

    const IsoScene tall = IsoScene::build(hall.area, hall.devices, hall.items, 0, {WallMode::tall, false});
    const std::vector<QString> order = keys(tall.placed);
    // Gives the entry's index in the paint order; a missing key gives order.size() and does not
    // fail by itself.
    const auto at = [&](qint64 id) {
        return std::find(order.begin(), order.end(), QStringLiteral("i:%1").arg(id)) - order.begin();
    };
    EXPECT_EQ(at(strip), at(wall) + 1);
    EXPECT_EQ(at(picture), at(wall) + 2);
    EXPECT_FALSE(tall.byKey(QStringLiteral("i:%1").arg(picture))->prims.empty());

    // Decor on no wall (a hand-edited row) goes last.
    std::vector<FloorItem> items = hall.items;
    items.push_back(floorItem(99, ItemKind::painting, 20, 3, 2, 1));
    const IsoScene loose = IsoScene::build(hall.area, hall.devices, items, 0, {WallMode::tall, false});
    EXPECT_EQ(loose.placed.back().key, QStringLiteral("i:99"));
}

// A painting hangs on one face of its wall: painted after the wall where that
// face is turned to the viewer, right before it (and so hidden) where not.
TEST(IsoScene, PaintingsOnTheFarFaceGoBeforeTheirWall)
{
    struct Case
    {
        // The side is stored as the painting's rot, while rot here is the turn of the view.
        int side, rot;
        bool horizontal;
        // Paint index of the picture minus that of the wall: 1 is right after it, -1 right before
        // it.
        int offset;
    };
    // Side 0 of a wall along x acts as its +y face. It is seen at rot 0, a quarter turn moves it
    // to -x and a half turn to -y, both hidden, and rot 3 brings it to +x, seen again. Side 1
    // gives the opposite sign each time.
    const Case cases[] = {
        {0, 0, true, 1},   {0, 1, true, -1},  {0, 2, true, -1},  {0, 3, true, 1},
        {1, 0, true, -1},  {1, 1, true, 1},   {1, 2, true, 1},   {1, 3, true, -1},
        {0, 0, false, 1},  {0, 1, false, 1},  {0, 2, false, -1}, {0, 3, false, -1},
        {1, 1, false, -1}, {1, 3, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " rot " << c.rot << (c.horizontal ? " along x" : " along y"));
        LayoutStore ls;
        const qint64 wall = *ls.item(5, 5, ItemKind::wall, c.horizontal ? sized(6, 1) : sized(1, 6));
        const qint64 picture = *ls.item(c.horizontal ? 6 : 5, c.horizontal ? 5 : 6, ItemKind::painting,
                                        c.horizontal ? sized(2, 1, c.side) : sized(1, 2, c.side));
        const HallLayout hall = ls.layout();
        const IsoScene scene = IsoScene::build(hall.area, hall.devices, hall.items, c.rot, {WallMode::tall, false});
        const std::vector<QString> order = keys(scene.placed);
        const auto at = [&](qint64 id) {
            return std::find(order.begin(), order.end(), QStringLiteral("i:%1").arg(id)) - order.begin();
        };
        EXPECT_EQ(at(picture) - at(wall), c.offset);
    }
}

TEST(IsoScene, ZonesAreGroundAndBoundsAreHeldToTheGrid)
{
    LayoutStore ls;
    // The hall fills the whole 64 by 44 grid, so a margin around the content can run into the
    // grid's edge.
    ls.store->resizeHall(64, 44);
    const auto room = ls.room(10, 10, 6, 5);
    const qint64 wall = *ls.item(1, 30, ItemKind::wall, sized(62, 1));
    const HallLayout hall = ls.layout();
    const IsoScene scene = IsoScene::build(hall.area, hall.devices, hall.items, 0);
    ASSERT_EQ(scene.ground.size(), 1u);
    const IsoPlaced &zone = scene.ground.front();
    EXPECT_EQ(zone.key, QStringLiteral("i:%1").arg(room.front()));
    EXPECT_TRUE(zone.prims.empty());
    EXPECT_EQ(zone.label, QStringLiteral("VIP"));
    EXPECT_EQ(zone.color, 3);
    EXPECT_EQ(scene.byKey(QStringLiteral("i:%1").arg(wall))->x1, 63);
    // The bounds are the content plus 2 cells, cut at the grid. In x the wall's 1–63 would give
    // -1–65 and is held to 0–64; in y the room starts at 10 and the wall ends at 31, giving 8–33.
    const IsoViewBounds b = scene.bounds();
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1, 64);
    EXPECT_EQ(b.y0, 8);
    EXPECT_EQ(b.y1, 33);
    EXPECT_EQ(scene.all().size(), scene.ground.size() + scene.placed.size());
}

TEST(IsoScene, DamagedRowsAreReadWithoutFailing)
{
    const std::vector<FloorItem> items = {
        floorItem(1, ItemKind::wall, 60, 5, 10, 1),   // reaches past the grid: left out
        floorItem(2, ItemKind::table, -1, 3, 2, 1),   // left out
        floorItem(3, ItemKind::table, 5, 5, 0, 1),    // no size: left out
        floorItem(4, ItemKind::table, 5, 5, 2, 1, -3), // turns as rot 1
        floorItem(5, ItemKind::painting, 2, 2, 2, 1, -1),
        floorItem(6, ItemKind::wall, 2, 2, 1000000000, 1), // huge run: left out
        floorItem(7, ItemKind::chair, 9, 9, 1, 1, 7, -4),
    };
    Device far;
    far.id = 1;
    // Column 63 is the last one, so a device wider than one cell would reach past the grid; d:1 is
    // expected to be left out.
    far.gx = 63;
    far.gy = 0;
    Device turned;
    turned.id = 2;
    turned.gx = 20;
    turned.gy = 20;
    turned.rot = -1;
    const IsoScene scene = IsoScene::build(IsoArea(64, 44), {far, turned}, items, 0, {WallMode::autoHeight, true});
    std::set<QString> hall;
    for (const IsoPlaced &e : scene.placed) {
        // City objects share the placed list and must be skipped before the hall's keys are
        // compared.
        if (!e.isCity)
            hall.insert(e.key);
    }
    EXPECT_EQ(hall, (std::set<QString>{"i:4", "i:5", "i:7", "d:2"}));
    const IsoPlaced *table = scene.byKey(QStringLiteral("i:4"));
    // A rot of -3 counts as 1, an odd turn, so the 2 by 1 table covers 1 by 2 cells.
    EXPECT_EQ(table->x1 - table->x0, 1);
    EXPECT_EQ(table->y1 - table->y0, 2);
    // The row's colour of -4 is out of range and is read as 0.
    EXPECT_EQ(scene.byKey(QStringLiteral("i:7"))->color, 0);
    const IsoPlaced *device = scene.byKey(QStringLiteral("d:2"));
    EXPECT_EQ(device->x1 - device->x0, 2);
}

// On random layouts made with the store: every wall or glass cell's centre
// lies inside one of its wall's primitives, in every view rotation.
TEST(IsoScene, WallsCoverEveryWallCellCentre)
{
    // The seed fixes the generator, but uniform_int_distribution may differ between standard
    // libraries, so a seed names the same hall only within one of them.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(::testing::Message() << "layout seed " << seed);
        LayoutStore ls;
        const HallLayout hall = randomHall(ls, seed);
        for (int rot = 0; rot < 4; ++rot) {
            const IsoScene scene = IsoScene::build(hall.area, hall.devices, hall.items, rot);
            for (const FloorItem &it : hall.items) {
                if (it.kind != ItemKind::wall && it.kind != ItemKind::glass)
                    continue;
                const IsoPlaced *e = scene.byKey(QStringLiteral("i:%1").arg(it.id));
                ASSERT_TRUE(e);
                for (int j = 0; j < it.w; ++j) {
                    for (int i = 0; i < it.d; ++i) {
                        // A rectangle of zero size stands for a point, here the cell's centre,
                        // turned into the same view as the scene.
                        const IsoRect c = toView(IsoRect{it.gx + j + 0.5, it.gy + i + 0.5, 0, 0}, rot);
                        const bool covered = std::any_of(e->prims.begin(), e->prims.end(), [&](const Prim &p) {
                            // The comparisons are strict, so a centre lying exactly on the seam
                            // between two primitives counts as uncovered. Height is not looked at,
                            // so lowered walls pass as well.
                            return p.x < c.x && c.x < p.x + p.w && p.y < c.y && c.y < p.y + p.d;
                        });
                        EXPECT_TRUE(covered) << "cell " << it.gx + j << "," << it.gy + i << " rot " << rot;
                    }
                }
            }
        }
    }
}
