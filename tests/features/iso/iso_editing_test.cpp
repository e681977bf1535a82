/*
 * Edits the hall through the view in edit mode with mouse and keyboard events, then compares the
 * rows in the store, the entries the view shows and the undo and redo stacks. A tool is armed from
 * the catalogue or the edit toolbar, the canvas gets the click or drag, and the change is either
 * stored or refused with a toast. Refused changes must leave the rows and the stacks as they were.
 * Rows stored before edit() are there when the view opens, while later ones need a controller
 * reload. Selection keys are a prefix and a row id, i: for items and d: for devices.
 */
#include "iso_view_fixture.h"

#include "features/iso/iso_catalogue.h"
#include "features/iso/iso_catalogue_tile.h"
#include "features/iso/iso_edit_toolbar.h"
#include "features/iso/iso_inspector.h"
#include "features/iso/iso_tool_button.h"
#include "support/pointer.h"

namespace {

class IsoEditTest : public IsoViewTest
{
protected:
    // Whatever a test stores before this call is in the view when it opens. The check is an EXPECT
    // because gtest's ASSERT macros return without a value and do not compile in a function that
    // returns one.
    IsoFloorView *edit()
    {
        open();
        click(view().editSwitch());
        settle();
        EXPECT_TRUE(state().edit);
        return &view();
    }

    void arm(const QString &label)
    {
        // A failed ASSERT here leaves this helper but does not stop the calling test.
        IsoCatalogueTile *tile = view().catalogue()->tile(label);
        ASSERT_TRUE(tile) << label.toStdString();
        // A tile scrolled out of sight cannot take the click, so the catalogue is scrolled to it
        // first.
        view().catalogue()->scrollArea()->ensureWidgetVisible(tile);
        click(tile);
        settle();
    }

    // Of the indexes used here, 1 draws walls, 2 glass and 4 rooms; 5 and 6 are undo and redo,
    // which a test clicks directly.
    void tool(int index)
    {
        click(view().editToolbar()->button(index));
        settle();
    }

    // Selects what stands on a cell with the select tool.
    void select(double x, double y)
    {
        // The canvas point is worked out afresh on each call, so it stays right after the view has
        // panned or turned. With a catalogue tile armed the same click would place an item, so the
        // tool has to be put down first.
        clickAt(at(x, y));
        settle();
    }

    std::size_t undoSize() { return state().undoStack.size(); }
    std::size_t redoSize() { return state().redoStack.size(); }
    // No selection reads as an empty string, so a test can compare keys without unwrapping the
    // optional.
    QString selected() { return state().selectedKey.value_or(QString()); }
};

// ---- placing ----

TEST_F(IsoEditTest, ThePlaceToolPutsAnItemDownWithItsSizeAndTurn)
{
    // The wall covers x 20 from y 2 to 9. The led strip placed at y 3 takes 3 to 5 and so lies
    // wholly on it.
    item(ItemKind::wall, 20, 2, 1, 8);
    struct Case
    {
        ItemKind kind;
        QPoint cell;
        int turns;
        // Empty means the placement must succeed and the size and turn below are compared. With a
        // text set, the loop checks the toast and skips them.
        std::optional<QString> refusal;
        int w, d, rot;
    };
    // The table stores its turn, while the counter and the zone end with rot 0 after one and two
    // turns. The door fails for want of a wall under it, and x 33 lies beyond the hall's last
    // column, 31.
    const Case cases[] = {
        {.kind = ItemKind::table, .cell = {4, 4}, .turns = 1, .w = 2, .d = 1, .rot = 1},
        {.kind = ItemKind::counter, .cell = {4, 8}, .turns = 1, .w = 3, .d = 1, .rot = 0},
        {.kind = ItemKind::zone, .cell = {4, 12}, .turns = 2, .w = 4, .d = 3, .rot = 0},
        // Wall decor follows the wall under it: this one runs along y.
        {.kind = ItemKind::ledStrip, .cell = {20, 3}, .turns = 0, .w = 1, .d = 3, .rot = 0},
        {.kind = ItemKind::door, .cell = {10, 10}, .turns = 0, .refusal = u("درب را باید روی دیوار بگذاری")},
        {.kind = ItemKind::plant, .cell = {33, 10}, .turns = 0, .refusal = u("اینجا بیرون از محدودهٔ سالن است")},
    };
    edit();
    for (const Case &c : cases) {
        SCOPED_TRACE(name(c.kind).toStdString());
        const std::size_t before = store->floorItems().size();
        const std::size_t undo = undoSize();
        arm(label(c.kind));
        ASSERT_EQ(state().tool, IsoFloorView::Tool::place);
        for (int i = 0; i < c.turns; ++i)
            key(Qt::Key_R);
        // Arming a tile starts the turn at 0 again: the counter reads 1 after its one key press,
        // although the table before it was also turned once.
        EXPECT_EQ(state().placeRot, c.turns);
        // On the bare hall, not on a panel.
        ASSERT_EQ(canvas()->childAt(at(c.cell.x(), c.cell.y())), nullptr);
        moveTo(at(c.cell.x(), c.cell.y()));
        clickAt(at(c.cell.x(), c.cell.y()));
        if (c.refusal) {
            EXPECT_EQ(toastText(), *c.refusal);
            EXPECT_EQ(store->floorItems().size(), before);
            EXPECT_EQ(undoSize(), undo);
            continue;
        }
        ASSERT_EQ(store->floorItems().size(), before + 1);
        const FloorItem made = store->floorItems().back();
        EXPECT_EQ(made.kind, c.kind);
        EXPECT_EQ(QPoint(int(made.gx), int(made.gy)), c.cell);
        EXPECT_EQ(made.w, c.w);
        EXPECT_EQ(made.d, c.d);
        EXPECT_EQ(made.rot, c.rot);
        EXPECT_EQ(selected(), QStringLiteral("i:%1").arg(made.id));
        EXPECT_EQ(undoSize(), undo + 1);
    }
}

TEST_F(IsoEditTest, APressThatTravelsPansAndPlacesNothing)
{
    edit();
    arm(label(ItemKind::plant));
    const QPointF pan = state().pan;
    // Five pixels of travel are enough to make the press a drag, so the view pans by exactly that
    // much. The click afterwards shows that the plant is still armed.
    drag(at(6, 6), at(6, 6) + QPoint(5, 0), 2);
    EXPECT_TRUE(store->floorItems().empty());
    EXPECT_EQ(state().pan, pan + QPointF(5, 0));
    clickAt(at(6, 6));
    EXPECT_EQ(store->floorItems().size(), 1u);
    // Esc puts the tool down.
    key(Qt::Key_Escape);
    EXPECT_EQ(state().tool, IsoFloorView::Tool::select);
    EXPECT_FALSE(state().spec);
}

TEST_F(IsoEditTest, ADoubleClickPlacesOnce)
{
    edit();
    arm(label(ItemKind::plant));
    moveTo(at(8, 8));
    // The pair of clicks must give one plant. The empty toast shows that the second click did not
    // try the same cell and get refused as taken.
    pointer::clicksAt(canvas(), at(8, 8), {0, 120});
    settle();
    EXPECT_EQ(store->floorItems().size(), 1u);
    EXPECT_EQ(toastText(), QString());
}

TEST_F(IsoEditTest, NewDevicesGetFreeNamesAndSimulatorsTheirGroup)
{
    const qint64 tariff = hourly();
    const qint64 pcs = store->saveGroup(QStringLiteral("PC"), DeviceKind::pc, tariff, 1);
    // Names are matched without regard to case: "PC 1" and "pc 2" take the numbers 1 and 2, so the
    // next one is "PC 3".
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 2, 2, 0, pcs);
    placed(QStringLiteral("pc 2"), DeviceModel::pc, 5, 2, 0, pcs);
    edit();
    // An undo entry first: creating a device empties the stacks.
    select(2.5, 2.5);
    key(Qt::Key_Down);
    ASSERT_EQ(undoSize(), 1u);

    struct Case
    {
        DeviceModel model;
        QPoint cell;
        const char *name;
        DeviceKind kind;
    };
    // Each prefix counts from 1 on its own, and a simulator is stored with the kind pc.
    const Case cases[] = {
        {DeviceModel::pc, {2, 8}, "PC 3", DeviceKind::pc},
        {DeviceModel::xbox, {6, 8}, "Xbox 1", DeviceKind::console},
        {DeviceModel::sim, {10, 8}, "Sim 1", DeviceKind::pc},
        {DeviceModel::sim, {14, 8}, "Sim 2", DeviceKind::pc},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arm(label(c.model));
        moveTo(at(c.cell.x(), c.cell.y()));
        clickAt(at(c.cell.x(), c.cell.y()));
        const std::vector<Device> devices = store->devices();
        ASSERT_FALSE(devices.empty());
        const Device &made = devices.back();
        EXPECT_EQ(made.name, QString::fromUtf8(c.name));
        EXPECT_EQ(made.kind, c.kind);
        EXPECT_EQ(made.model, c.model);
        EXPECT_EQ(QPoint(int(*made.gx), int(*made.gy)), c.cell);
        EXPECT_EQ(selected(), QStringLiteral("d:%1").arg(made.id));
        // The entry left by the nudge goes with the first device created, so undo cannot reach
        // back to a layout from before that device.
        EXPECT_EQ(undoSize(), 0u);
        EXPECT_EQ(redoSize(), 0u);
    }
    // Both simulators in one new group with the pc group's tariff.
    const std::vector<DeviceGroup> groups = store->groups();
    // Two groups in all means that the second simulator joined the group made for the first, and
    // that the Xbox made none.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.back().name, u("شبیهساز رانندگی"));
    EXPECT_EQ(groups.back().color, 2);
    EXPECT_EQ(groups.back().tariffId, tariff);
    EXPECT_EQ(store->devices().back().groupId, groups.back().id);
    EXPECT_EQ(store->devices()[store->devices().size() - 2].groupId, groups.back().id);
    // Asking for a name creates nothing, and VIP machines are numbered apart from the PCs.
    EXPECT_EQ(view().newDeviceName(DeviceModel::pcVip), QStringLiteral("VIP 1"));
}

// The quick set-up names devices in Persian digits: a new name must not read
// the same on screen as one of them.
TEST_F(IsoEditTest, NewNamesSkipNamesWrittenInOtherDigits)
{
    placed(u("PC ۱"), DeviceModel::pc, 2, 2);
    // This 2 is an Arabic-Indic digit, while the other names use Persian ones. Both scripts have
    // to count as numbers, or the next PC would be offered 2.
    placed(u("pc ٢"), DeviceModel::pc, 5, 2);
    placed(u("Xbox ۱"), DeviceModel::xbox, 8, 2);
    edit();
    EXPECT_EQ(view().newDeviceName(DeviceModel::pc), QStringLiteral("PC 3"));
    EXPECT_EQ(view().newDeviceName(DeviceModel::xbox), QStringLiteral("Xbox 2"));
    EXPECT_EQ(view().newDeviceName(DeviceModel::ps5), QStringLiteral("PS5 1"));
}

TEST_F(IsoEditTest, ARefusedNewDeviceLeavesNoDeviceNoGroupAndTheStacks)
{
    edit();
    item(ItemKind::plant, 20, 20);
    // The plant was stored after the view opened, so the controller has to read it before a click
    // can select it.
    floor().reload();
    select(20.5, 20.5);
    // The nudge leaves one undo entry. A device that is created would empty the stack, so the
    // entry still being there at the end shows that the failure was noticed before that.
    key(Qt::Key_Up);
    ASSERT_EQ(undoSize(), 1u);
    // The placement fails after the device and its group were written.
    store->db().exec("CREATE TRIGGER no_cells BEFORE UPDATE OF gx ON devices BEGIN SELECT RAISE(ABORT, 'full'); END");
    arm(label(DeviceModel::sim));
    moveTo(at(4, 4));
    clickAt(at(4, 4));
    EXPECT_EQ(toastText(), u("عملیات انجام نشد؛ دوباره تلاش کن"));
    // SQLite's ABORT backs out its own statement and keeps the earlier ones of a transaction.
    // Empty tables here mean that the whole creation was rolled back, the group included.
    EXPECT_TRUE(store->devices().empty());
    EXPECT_TRUE(store->groups().empty());
    EXPECT_EQ(undoSize(), 1u);
}

// ---- moving ----

TEST_F(IsoEditTest, DraggingATableMovesItAndOutsideTheHallSnapsItBack)
{
    const qint64 table = item(ItemKind::table, 6, 6);
    edit();
    const QString key = QStringLiteral("i:%1").arg(table);
    press(at(6, 6));
    moveTo(at(6, 6) + QPoint(3, 0));
    // Within 4 px nothing moves yet.
    EXPECT_FALSE(state().movePreview);
    // Once past the threshold, the entry in the view follows the pointer cell by cell while the
    // store keeps 6. The release writes the last position once, as a single undo entry.
    for (int i = 1; i <= 3; ++i)
        moveTo(at(6 + i, 6));
    EXPECT_EQ(entry(key)->gx, 9);
    EXPECT_EQ(itemOf(table)->gx, 6);
    release(at(9, 6));
    EXPECT_EQ(itemOf(table)->gx, 9);
    EXPECT_EQ(selected(), key);
    EXPECT_EQ(undoSize(), 1u);

    // Dragged out of the hall: back where it was, nothing stored.
    drag(at(9, 6), at(9, 30));
    EXPECT_EQ(itemOf(table)->gy, 6);
    EXPECT_EQ(entry(key)->gy, 6);
    EXPECT_EQ(undoSize(), 1u);

    // Onto a device: the store's refusal, back in place.
    const qint64 pc = placed(QStringLiteral("PC 1"), DeviceModel::pc, 14, 6);
    floor().reload();
    drag(at(9, 6), at(14, 6));
    EXPECT_EQ(toastText(), u("اینجا «PC 1» هست؛ روی دستگاه نمیشود چید"));
    EXPECT_EQ(itemOf(table)->gx, 9);
    EXPECT_EQ(entry(key)->gx, 9);
    EXPECT_EQ(undoSize(), 1u);

    // A device moves the same way.
    drag(at(15, 7), at(19, 11));
    // The device is grabbed one cell in from its corner at 14,6 and dragged by 4,4, so it lands at
    // 18,10. The grip is kept; without that the corner would jump to the pointer at 19,11.
    EXPECT_EQ(deviceOf(pc).gx, 18);
    EXPECT_EQ(deviceOf(pc).gy, 10);
}

TEST_F(IsoEditTest, AMoveThatLosesThePointerSnapsBackAndStoresNothing)
{
    const qint64 table = item(ItemKind::table, 6, 6);
    edit();
    press(at(6, 6));
    for (int i = 1; i <= 4; ++i)
        moveTo(at(6 + i, 6));
    ASSERT_EQ(entry(QStringLiteral("i:%1").arg(table))->gx, 10);
    // Another window part takes the focus (a dialog, another program).
    QLineEdit other(&host.window);
    other.show();
    other.setFocus();
    settle();
    // Losing the focus with the button still down ends the move, and the entry goes back to the
    // stored position.
    EXPECT_FALSE(state().movingKey);
    EXPECT_EQ(entry(QStringLiteral("i:%1").arg(table))->gx, 6);
    // This release belongs to a move that was already dropped, so it must not store the table at
    // 10 after all.
    release(at(10, 6));
    EXPECT_EQ(itemOf(table)->gx, 6);
    EXPECT_EQ(undoSize(), 0u);
}

// ---- drawing ----

TEST_F(IsoEditTest, TheDrawingToolsDrawLinesAndRooms)
{
    struct Case
    {
        int tool;
        QPoint from;
        QPoint to;
        std::optional<ItemKind> kind;
        QRect stored;
    };
    // The longer direction decides a line, both ends included: 5,5 to 8,6 gives a row of 4 and
    // 12,5 to 13,8 a column of 4. Equal travel, 16,5 to 18,7, goes along x. A room may be drawn
    // backwards: 10,14 to 8,12 is stored from 8,12 as 3 by 3, while 20,14 to 19,12 covers 2 by 3
    // and is too small.
    const Case cases[] = {
        {1, {5, 5}, {8, 6}, ItemKind::wall, QRect(5, 5, 4, 1)},
        {2, {12, 5}, {13, 8}, ItemKind::glass, QRect(12, 5, 1, 4)},
        {1, {16, 5}, {18, 7}, ItemKind::wall, QRect(16, 5, 3, 1)},
        {4, {10, 14}, {8, 12}, ItemKind::zone, QRect(8, 12, 3, 3)},
        {4, {20, 14}, {19, 12}, std::nullopt, QRect()},
    };
    edit();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        tool(c.tool);
        const std::size_t before = store->floorItems().size();
        drag(at(c.from.x(), c.from.y()), at(c.to.x(), c.to.y()));
        if (!c.kind) {
            EXPECT_EQ(toastText(), u("اتاق باید حداقل ۳ در ۳ خانه باشد؛ بیشتر بکش"));
            EXPECT_EQ(Toast::current()->kind(), ToastKind::info);
            EXPECT_EQ(store->floorItems().size(), before);
            continue;
        }
        ASSERT_GT(store->floorItems().size(), before);
        // The check above accepts more than one new item from a drag, so this takes the first of
        // them, which sits at the old count, rather than the last.
        const FloorItem first = store->floorItems()[before];
        EXPECT_EQ(first.kind, *c.kind);
        EXPECT_EQ(QRect(int(first.gx), int(first.gy), first.w, first.d), c.stored);
        EXPECT_EQ(selected(), QStringLiteral("i:%1").arg(first.id));
        EXPECT_FALSE(state().dragStart);
    }
}

// ---- nudging, turning, copying, deleting ----

TEST_F(IsoEditTest, TheArrowsNudgeByTheDirectionAsSeen)
{
    const qint64 chair = item(ItemKind::chair, 10, 10);
    edit();
    // The right arrow, in every view rotation.
    const QPoint expected[] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    // The four steps form a loop: 10,10 to 11,10, 11,9, 10,9 and back to 10,10. Four quarter turns
    // also bring the view back to rotation 0. The edge check after the loop needs both.
    for (int rot = 0; rot < 4; ++rot) {
        SCOPED_TRACE(rot);
        const FloorItem before = *itemOf(chair);
        // The chair has moved and the view has turned since the last pass, so the cell is taken
        // from the store again.
        select(double(before.gx), double(before.gy));
        ASSERT_EQ(selected(), QStringLiteral("i:%1").arg(chair));
        key(Qt::Key_Right);
        const FloorItem after = *itemOf(chair);
        EXPECT_EQ(QPoint(int(after.gx - before.gx), int(after.gy - before.gy)), expected[rot]);
        view().rotateView(1);
    }
    // Against the hall's edge: the store's refusal, nothing changes.
    select(10, 10);
    // Ten steps take the chair from y 10 to 0, and the eleventh is refused.
    for (int i = 0; i < 11; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(itemOf(chair)->gy, 0);
    EXPECT_EQ(toastText(), u("اینجا بیرون از محدودهٔ سالن است"));
}

TEST_F(IsoEditTest, RTurnsDevicesAndFurnitureButNotLinesOrRooms)
{
    const qint64 pc = placed(QStringLiteral("PC 1"), DeviceModel::ps5, 4, 4);
    const qint64 table = item(ItemKind::table, 12, 4);
    const qint64 wall = item(ItemKind::wall, 20, 4, 4, 1);
    edit();
    select(5, 5);
    key(Qt::Key_R);
    EXPECT_EQ(deviceOf(pc).rot, 1);
    select(12, 4);
    key(Qt::Key_R);
    EXPECT_EQ(itemOf(table)->rot, 1);
    const std::size_t undo = undoSize();
    select(21, 4);
    ASSERT_EQ(selected(), QStringLiteral("i:%1").arg(wall));
    // The key must add no undo entry here, since an entry without a change would make the next
    // undo appear to do nothing.
    key(Qt::Key_R);
    EXPECT_EQ(itemOf(wall)->rot, 0);
    EXPECT_EQ(undoSize(), undo);
}

TEST_F(IsoEditTest, CopyPutsTheCopyBesideTheOriginal)
{
    struct Case
    {
        ItemKind kind;
        QRect rect;
        QPoint copy;
        std::optional<QString> refusal;
    };
    // A copy shifts by a single cell, to the side of a line: the wall 1 wide goes to x + 1, the
    // wall 4 wide to y + 1. The table is 2 wide, so moving from 14 to 15 puts its copy on the
    // original and it is refused. The plant's copy stays on the plant itself.
    const Case cases[] = {
        {ItemKind::wall, QRect(4, 4, 1, 4), QPoint(5, 4)},
        {ItemKind::wall, QRect(8, 12, 4, 1), QPoint(8, 13)},
        {ItemKind::table, QRect(14, 4, 2, 1), QPoint(15, 4), u("اینجا میز هست؛ اول آن را جابهجا کن")},
        // In the last column the copy stays in that column; the store decides.
        {ItemKind::plant, QRect(31, 8, 1, 1), QPoint(31, 8), u("اینجا گلدان هست؛ اول آن را جابهجا کن")},
    };
    std::vector<qint64> ids;
    for (const Case &c : cases)
        ids.push_back(item(c.kind, c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height()));
    edit();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(i);
        // The inspector's button copies the selected item, and a finished copy becomes the
        // selection, so each case has to select its own original first.
        select(c.rect.x(), c.rect.y());
        ASSERT_EQ(selected(), QStringLiteral("i:%1").arg(ids[i]));
        const std::size_t before = store->floorItems().size();
        press(view().inspector(), "copy");
        settle();
        if (c.refusal) {
            EXPECT_EQ(toastText(), *c.refusal);
            EXPECT_EQ(store->floorItems().size(), before);
            continue;
        }
        ASSERT_EQ(store->floorItems().size(), before + 1);
        const FloorItem copy = store->floorItems().back();
        EXPECT_EQ(QRect(int(copy.gx), int(copy.gy), copy.w, copy.d), QRect(c.copy, c.rect.size()));
        EXPECT_EQ(selected(), QStringLiteral("i:%1").arg(copy.id));
    }
}

TEST_F(IsoEditTest, DeleteTakesAnItemAndAsksBeforeADevice)
{
    hourly();
    const qint64 plant = item(ItemKind::plant, 20, 4);
    const qint64 pc = placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    const qint64 busy = placed(QStringLiteral("PC 2"), DeviceModel::pc, 8, 4);
    session(busy, 60);
    edit();
    select(20, 4);
    key(Qt::Key_Delete);
    EXPECT_FALSE(itemOf(plant));
    EXPECT_EQ(selected(), QString());
    EXPECT_EQ(undoSize(), 1u);
    // Delete with nothing selected is not taken.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Sending the event by hand lets the test ask whether it was accepted. An ignored key goes on
    // to the parent widgets.
    QApplication::sendEvent(canvas(), &del);
    EXPECT_FALSE(del.isAccepted());

    // A device with an open session is not asked for.
    select(9, 5);
    key(Qt::Key_Backspace);
    EXPECT_EQ(toastText(), u("این دستگاه نشست باز دارد؛ اول نشست را ببند"));
    // The session is checked before the question, so there is a toast and no dialog.
    EXPECT_EQ(dialog(), nullptr);

    select(5, 5);
    key(Qt::Key_Delete);
    ASSERT_TRUE(dialog());
    click(dialog()->findChild<QWidget *>(QStringLiteral("cancel")));
    // The dialog goes on a later turn of the event loop, so the test waits for it before looking
    // at the result.
    EXPECT_TRUE(waitFor([&] { return dialog() == nullptr; }));
    EXPECT_TRUE(store->device(pc));
    EXPECT_EQ(undoSize(), 1u);

    // Cancelling left the device selected, so Delete asks again without another click.
    key(Qt::Key_Delete);
    ASSERT_TRUE(dialog());
    click(dialog()->findChild<QWidget *>(QStringLiteral("confirm")));
    settle();
    EXPECT_FALSE(store->device(pc));
    EXPECT_EQ(selected(), QString());
    // Removing a device empties the undo stack, and the plant deleted earlier can no longer be
    // brought back.
    EXPECT_EQ(undoSize(), 0u);
    EXPECT_FALSE(entry(QStringLiteral("d:%1").arg(pc)));
}

TEST_F(IsoEditTest, AConfirmAfterTheViewClosedDoesNothing)
{
    const qint64 pc = placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    edit();
    select(5, 5);
    key(Qt::Key_Delete);
    AppDialog *confirm = dialog();
    ASSERT_TRUE(confirm);
    // The button is looked up before the view closes, because the dialog outlives the view. Its
    // confirm then runs with no view behind it and must delete nothing.
    QWidget *button = confirm->findChild<QWidget *>(QStringLiteral("confirm"));
    closeView();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->device(pc));
}

// ---- undo and redo ----

TEST_F(IsoEditTest, UndoAndRedoWalkTheChangesBothWays)
{
    const qint64 chair = item(ItemKind::chair, 10, 10);
    edit();
    IsoToolButton *undo = view().editToolbar()->button(5);
    IsoToolButton *redo = view().editToolbar()->button(6);
    EXPECT_FALSE(undo->isTappable());
    EXPECT_FALSE(redo->isTappable());
    // Ctrl+Z with nothing to undo is still taken.
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    // Taking the key with an empty stack keeps it from passing on to the parent widgets.
    QApplication::sendEvent(canvas(), &z);
    EXPECT_TRUE(z.isAccepted());

    select(10, 10);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(itemOf(chair)->gx, 12);
    EXPECT_TRUE(undo->isTappable());
    // The shortcut and the toolbar button work on the same stack: the key takes the chair from 12
    // to 11 and the click from 11 to 10.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(itemOf(chair)->gx, 11);
    click(undo);
    settle();
    EXPECT_EQ(itemOf(chair)->gx, 10);
    EXPECT_FALSE(undo->isTappable());
    EXPECT_TRUE(redo->isTappable());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(itemOf(chair)->gx, 11);
    // One of the two undone steps has been redone; the one to 12 is still waiting until the next
    // nudge drops it.
    EXPECT_EQ(redoSize(), 1u);
    // A new change empties the redo stack.
    key(Qt::Key_Down);
    EXPECT_EQ(redoSize(), 0u);
    EXPECT_FALSE(redo->isTappable());

    // Undo that takes away the selected item clears the selection.
    const std::size_t before = store->floorItems().size();
    arm(label(ItemKind::plant));
    moveTo(at(20, 20));
    clickAt(at(20, 20));
    ASSERT_EQ(store->floorItems().size(), before + 1);
    ASSERT_TRUE(selected().startsWith(QStringLiteral("i:")));
    // With the plant tool still armed the next click would try to place another plant instead of
    // selecting this one.
    key(Qt::Key_Escape);
    select(20, 20);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store->floorItems().size(), before);
    EXPECT_EQ(selected(), QString());
}

TEST_F(IsoEditTest, TheUndoStackKeepsTheLastSixtyChanges)
{
    // The chair goes down to row 30, which lies outside the hall the other tests start with.
    store->resizeHall(64, 44);
    const qint64 chair = item(ItemKind::chair, 0, 0);
    edit();
    select(0, 0);
    for (int i = 0; i < 61; ++i)
        view().nudge(i % 2 == 0 ? 1 : 0, i % 2 == 0 ? 0 : 1);
    // 31 steps right and 30 down.
    EXPECT_EQ(QPoint(int(itemOf(chair)->gx), int(itemOf(chair)->gy)), QPoint(31, 30));
    // The 61st change pushes out the oldest entry, the one that held the chair at 0,0.
    EXPECT_EQ(undoSize(), 60u);
    // The last ten calls find an empty stack and must change neither the chair nor the redo count.
    for (int i = 0; i < 70; ++i)
        view().undoNow();
    // The first step is no longer undone.
    EXPECT_EQ(QPoint(int(itemOf(chair)->gx), int(itemOf(chair)->gy)), QPoint(1, 0));
    EXPECT_EQ(undoSize(), 0u);
    EXPECT_EQ(redoSize(), 60u);
}

TEST_F(IsoEditTest, ARefusedRestoreKeepsItsEntryAndSaysWhy)
{
    const qint64 chair = item(ItemKind::chair, 28, 4);
    edit();
    select(28, 4);
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Left);
    // The four entries hold the chair at 28, 27, 26 and 25, with 25 the first to be undone.
    ASSERT_EQ(itemOf(chair)->gx, 24);
    ASSERT_EQ(undoSize(), 4u);
    // The hall shrinks below what the older entries hold (x 26 and more).
    view().resizeHall(26, 22);
    ASSERT_EQ(store->floorArea().w(), 26);
    EXPECT_EQ(undoSize(), 4u);
    key(Qt::Key_Z, Qt::ControlModifier);
    // A hall of 26 columns ends at x 25, so this restore just fits and the next one, to 26, does
    // not.
    ASSERT_EQ(itemOf(chair)->gx, 25);
    ASSERT_EQ(undoSize(), 3u);
    ASSERT_EQ(redoSize(), 1u);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(toastText(), u("این حالت نقشه در اندازهٔ فعلی سالن جا نمیشود؛ بعضی دستگاهها یا اشیاء بیرون سالن میافتند"));
    EXPECT_EQ(itemOf(chair)->gx, 25);
    // An entry may leave the stack only once its restore has gone through. Popped earlier, it
    // would be lost by the refusal, and redo would gain a step that did not happen.
    EXPECT_EQ(undoSize(), 3u);
    EXPECT_EQ(redoSize(), 1u);
    // Redo still works from there.
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(itemOf(chair)->gx, 24);
    EXPECT_EQ(undoSize(), 4u);
    EXPECT_EQ(redoSize(), 0u);
}

TEST_F(IsoEditTest, ARefusedChangeLeavesBothStacksAsTheyWere)
{
    const qint64 chair = item(ItemKind::chair, 1, 10);
    item(ItemKind::plant, 1, 11);
    edit();
    select(1, 10);
    // A step and its undo leave one redo entry, which an accepted change would have cleared. The
    // refused nudge below must not touch it.
    key(Qt::Key_Right);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(itemOf(chair)->gx, 1);
    ASSERT_EQ(undoSize(), 0u);
    ASSERT_EQ(redoSize(), 1u);
    // Onto the plant: refused.
    key(Qt::Key_Down);
    EXPECT_EQ(toastText(), u("اینجا گلدان هست؛ اول آن را جابهجا کن"));
    EXPECT_EQ(itemOf(chair)->gy, 10);
    EXPECT_EQ(undoSize(), 0u);
    EXPECT_EQ(redoSize(), 1u);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(itemOf(chair)->gx, 2);
}

TEST_F(IsoEditTest, ResizingTheHallKeepsBothStacks)
{
    const qint64 chair = item(ItemKind::chair, 4, 4);
    edit();
    select(4, 4);
    key(Qt::Key_Right);
    view().resizeHall(40, 30);
    // The one entry is still the nudge: a resize neither adds an entry nor drops those already
    // there.
    EXPECT_EQ(undoSize(), 1u);
    // Refused sizes: the store's text, the hall as it was.
    view().resizeHall(70, 30);
    EXPECT_EQ(toastText(), u("اندازهٔ سالن باید بین 12×10 تا 64×44 خانه باشد"));
    EXPECT_EQ(store->floorArea().w(), 40);
    key(Qt::Key_Z, Qt::ControlModifier);
    // An entry restores positions and not the hall's size, so the chair returns to 4 while the
    // width stays 40.
    EXPECT_EQ(itemOf(chair)->gx, 4);
    EXPECT_EQ(store->floorArea().w(), 40);
}

} // namespace
