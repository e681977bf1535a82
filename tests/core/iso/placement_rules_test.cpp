// The placement rules on a floor given as plain values, without a database.
#include "core/iso/placement_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The rules return these texts to the user, and the tests compare them whole, so a change of
// wording in the rules has to be made here too.
const QString kOutside = u("اینجا بیرون از محدودهٔ سالن است");
const QString kNeedsWall = u("ریسه و تابلو را باید روی دیوار بگذاری");
const QString kDoorNeedsWall = u("درب را باید روی دیوار بگذاری");
const QString kOtherDevice = u("اینجا دستگاه دیگری هست");
const QString kRoomTooSmall = u("اتاق باید حداقل ۳ در ۳ خانه باشد");

QString onDevice(const char *name)
{
    return u("اینجا «") + u(name) + u("» هست؛ روی دستگاه نمیشود چید");
}

// The longer text, which also asks the user to move the item first. doorErrorOn answers without
// that request, so its expected texts are spelled out in the cases.
QString inTheWay(ItemKind kind)
{
    return u("اینجا ") + label(kind) + u(" هست؛ اول آن را جابهجا کن");
}

// A w or d of 0 stands for the kind's default size. Id 0 is used for an item that is not on the
// floor yet.
FloorItem item(qint64 id, ItemKind kind, qint64 gx, qint64 gy, int w = 0, int d = 0)
{
    FloorItem it;
    it.id = id;
    it.kind = kind;
    it.gx = gx;
    it.gy = gy;
    it.w = w > 0 ? w : defaultW(kind);
    it.d = d > 0 ? d : defaultD(kind);
    return it;
}

// The position is optional per coordinate; a device counts as placed only when it has both.
Device device(qint64 id, const char *name, std::optional<qint64> gx, std::optional<qint64> gy)
{
    Device dev;
    dev.id = id;
    dev.name = u(name);
    dev.gx = gx;
    dev.gy = gy;
    return dev;
}

// A hall of 12 x 10:
//   row 0   ##########==    wall (0..9, 0), glass (10..11, 0), a painting on (0..1, 0)
//   row 2   ..tt......      table 5 on (2..3, 2)
//   rows 4-5  PP  QQ        PC-A (id 1) on (2..3, 4..5), PC-B (id 2) on (6..7, 4..5)
//   room floor 6 on (6..9, 7..9); device 3 has a column but no row (not placed)
FloorPlan hall()
{
    // Items and devices are listed in id order, which the case about the first device relies on.
    // The tests work out their cells from this plan, so moving anything here changes what several
    // cases hit.
    FloorPlan plan;
    plan.area = IsoArea(12, 10);
    plan.items = {item(1, ItemKind::wall, 0, 0, 10, 1), item(2, ItemKind::glass, 10, 0, 2, 1),
                  item(3, ItemKind::painting, 0, 0), item(5, ItemKind::table, 2, 2), item(6, ItemKind::zone, 6, 7)};
    plan.devices = {device(1, "PC-A", 2, 4), device(2, "PC-B", 6, 4), device(3, "loose", 4, std::nullopt)};
    return plan;
}

TEST(PlacementRules, ConflictOfTwoKindsDoesNotDependOnWhichCameFirst)
{
    struct Case
    {
        ItemKind a, b;
        bool conflict;
    };
    // Kinds that may share cells have false: a chair goes under a table, glass and doors into a
    // wall line, an LED strip over a painting. Two of the same kind can still clash, as two chairs
    // or two paintings do.
    const Case cases[] = {
        {ItemKind::wall, ItemKind::glass, false},  {ItemKind::wall, ItemKind::wall, false},
        {ItemKind::door, ItemKind::glass, false},  {ItemKind::door, ItemKind::door, true},
        {ItemKind::table, ItemKind::chair, false}, {ItemKind::chair, ItemKind::chair, true},
        {ItemKind::sofa, ItemKind::table, true},   {ItemKind::plant, ItemKind::wall, true},
        {ItemKind::door, ItemKind::chair, true},   {ItemKind::painting, ItemKind::ledStrip, false},
        {ItemKind::painting, ItemKind::painting, true}, {ItemKind::ledStrip, ItemKind::wall, false},
        {ItemKind::ledStrip, ItemKind::sofa, false}, {ItemKind::zone, ItemKind::zone, false},
        {ItemKind::zone, ItemKind::cashier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(name(c.a).toStdString() + " / " + name(c.b).toStdString());
        EXPECT_EQ(itemsConflict(c.a, c.b), c.conflict);
    }
    // The table gives each pair in one order only. This loop covers all pairs of kinds both ways,
    // also those the table leaves out, so a kind added later is checked for symmetry too.
    for (ItemKind a : allItemKinds()) {
        for (ItemKind b : allItemKinds()) {
            SCOPED_TRACE(name(a).toStdString() + " / " + name(b).toStdString());
            EXPECT_EQ(itemsConflict(a, b), itemsConflict(b, a));
        }
    }
}

TEST(PlacementRules, RulesJudgeTheFloorTheyAreGiven)
{
    const FloorPlan plan = hall();
    struct Case
    {
        const char *what;
        // Held as a function so that the rule runs inside the loop, under the trace that names its
        // case.
        std::function<std::optional<QString>()> rule;
        std::optional<QString> error;
    };
    // Rectangles are x, y, w, d. The counter {3, 5, 4, 1} covers columns 3 to 6 and touches both
    // PC-A and PC-B, and the lower id is named. The table moved to {3, 2, 2, 1} overlaps its old
    // place at column 3, so it passes only when id 5 is left out. Decor at {9, 0, 1, 2} fails
    // because (9, 1) has no wall, though (9, 0) has. The device at {0, 0, 2, 2} meets both the
    // wall and the painting, and the wall is named. The door at (7, 5) is also far from any wall,
    // but the device is reported first.
    const std::vector<Case> cases = {
        {"the hall's size is the plan's", [&] { return checkItemShape(plan.area, item(0, ItemKind::chair, 12, 0)); },
         kOutside},
        {"a device without a row is no obstacle",
         [&] { return placementError(plan, ItemKind::chair, {4, 3, 1, 1}); }, std::nullopt},
        {"the first device in id order is named",
         [&] { return placementError(plan, ItemKind::counter, {3, 5, 4, 1}); }, onDevice("PC-A")},
        {"an item is no obstacle to itself",
         [&] { return placementError(plan, ItemKind::table, {3, 2, 2, 1}, 5); }, std::nullopt},
        {"nor is it to the other items",
         [&] { return placementError(plan, ItemKind::table, {3, 2, 2, 1}); }, inTheWay(ItemKind::table)},
        {"a room floor goes over devices",
         [&] { return placementError(plan, ItemKind::zone, {0, 0, 12, 10}); }, std::nullopt},
        {"decor across wall and glass", [&] { return wallMountErrorOn(plan, {8, 0, 4, 1}); }, std::nullopt},
        {"decor one cell off the wall", [&] { return wallMountErrorOn(plan, {9, 0, 1, 2}); }, kNeedsWall},
        {"a device over its own cells", [&] { return deviceCellError(plan, {3, 4, 2, 2}, 1); }, std::nullopt},
        {"a device over another", [&] { return deviceCellError(plan, {3, 4, 2, 2}, 2); }, kOtherDevice},
        {"a device on a room floor", [&] { return deviceCellError(plan, {6, 8, 2, 2}, std::nullopt); },
         std::nullopt},
        {"a device on the wall", [&] { return deviceCellError(plan, {0, 0, 2, 2}, std::nullopt); },
         inTheWay(ItemKind::wall)},
        {"a device past the plan's hall", [&] { return deviceCellError(plan, {11, 8, 2, 2}, std::nullopt); },
         kOutside},
        {"a door beside the wall", [&] { return doorErrorOn(plan, 5, 1, std::nullopt); }, std::nullopt},
        {"a door one row further", [&] { return doorErrorOn(plan, 5, 2, std::nullopt); }, kDoorNeedsWall},
        {"a door on the painting", [&] { return doorErrorOn(plan, 1, 0, std::nullopt); },
         u("اینجا ") + label(ItemKind::painting) + u(" هست")},
        {"a door on a device", [&] { return doorErrorOn(plan, 7, 5, std::nullopt); }, u("اینجا «PC-B» هست")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.rule(), c.error);
    }
}

TEST(PlacementRules, ANewItemMeetsTheFirstRuleItBreaks)
{
    const FloorPlan plan = hall();
    struct Case
    {
        const char *what;
        FloorItem item;
        std::optional<QString> error;
    };
    // Some items break more than one rule, which fixes the order of the checks. The wall of 3 x 2
    // at (2, 4) is too thick and also lies on PC-A, and its shape is reported. The sofa at (1, 2)
    // reaches the table at column 2. A painting at (4, 1) is one row below the wall and fails,
    // while a door may stand there beside it. The door at (1, 0) gets the longer text here, unlike
    // from doorErrorOn.
    const std::vector<Case> cases = {
        {"shape before anything in the way", item(0, ItemKind::wall, 2, 4, 3, 2),
         label(ItemKind::wall) + u(" فقط یک خانه ضخامت دارد")},
        {"a device before an item", item(0, ItemKind::cashier, 2, 3), onDevice("PC-A")},
        {"an item in the way", item(0, ItemKind::sofa, 1, 2), inTheWay(ItemKind::table)},
        {"a painting off the wall", item(0, ItemKind::painting, 4, 1), kNeedsWall},
        {"a painting beside the other on the wall", item(0, ItemKind::painting, 2, 0), std::nullopt},
        {"an LED strip over the painting", item(0, ItemKind::ledStrip, 0, 0), std::nullopt},
        {"a door on the painting", item(0, ItemKind::door, 1, 0), inTheWay(ItemKind::painting)},
        {"a door on the bare wall", item(0, ItemKind::door, 4, 0), std::nullopt},
        {"a chair on the table", item(0, ItemKind::chair, 3, 2), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(newItemError(plan, c.item), c.error);
    }

    // The arguments after the area are x, y, w, d. The first room is both too narrow (2 of 3) and
    // past the edge (11 + 2 = 13 of 12), and its size is reported first. The second ends at 10 + 3
    // = 13; the third ends at exactly 12 and 10, which still fits.
    EXPECT_EQ(roomError(plan.area, 11, 9, 2, 5), kRoomTooSmall);
    EXPECT_EQ(roomError(plan.area, 10, 7, 3, 3), kOutside);
    EXPECT_EQ(roomError(plan.area, 9, 7, 3, 3), std::nullopt);
}

} // namespace
