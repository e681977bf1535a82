/*
 * Drives the hall view as an operator would and checks what it shows, what it stores and when it
 * rebuilds its scene. Content is put into the store first, then the view is opened and takes
 * presses, moves, wheel steps or resizes; results are read from state(), from scene entries by key
 * ("d:" for a device, "i:" for an item) and from the store. Rows written past floor() after
 * opening need a reload() or run() before the view learns of them. settle() and waitFor() give
 * delayed layout and painting time to happen; where a test reads without them, the result is
 * expected at once.
 */
#include "iso_view_fixture.h"

#include "features/hall/floor_page.h"
#include "features/iso/iso_view_toolbar.h"

namespace {

// Unknown text leaves a switch at its default. Animation and guests default to on and "0" turns
// them off, while "false" and "off" do not; pixel style defaults to off and "1" turns it on, while
// "true" does not.
TEST_F(IsoViewTest, TheSwitchesStartFromTheStoredValues)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    struct Case
    {
        const char *key;
        // With no value nothing is written, so the first case checks the defaults.
        std::optional<const char *> value;
        bool animate;
        bool guests;
        bool pixel;
    };
    const Case cases[] = {
        {"", std::nullopt, true, true, false},
        {"iso.anim", "false", true, true, false},
        {"iso.anim", "0", false, true, false},
        {"npc.on", "0", true, false, false},
        {"npc.on", "off", true, true, false},
        {"iso.pixel.v2", "true", true, true, false},
        {"iso.pixel.v2", "1", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.value_or("none"));
        // The cases share one store. Without this, the "0" left for iso.anim would make the later
        // npc.on cases start with animation off.
        store->db().exec("DELETE FROM meta WHERE k IN ('iso.anim', 'npc.on', 'iso.pixel.v2')");
        if (c.value)
            store->setMeta(QString::fromLatin1(c.key), QString::fromLatin1(*c.value));
        // The loop opens the view again after the values are written, so each round has to read
        // them afresh.
        open();
        EXPECT_EQ(state().animate, c.animate);
        EXPECT_EQ(state().guests, c.guests);
        EXPECT_EQ(state().pixel, c.pixel);
    }
}

TEST_F(IsoViewTest, TheFirstOpenPlacesTheDevicesAndLaysOutTheHallOnce)
{
    const qint64 a = store->saveDevice(QStringLiteral("PC 1"), DeviceKind::pc, std::nullopt);
    const qint64 b = store->saveDevice(QStringLiteral("PS 1"), DeviceKind::console, std::nullopt);
    // No cell was given when the devices were saved, so a gx found afterwards was set by this
    // open.
    open(true);
    EXPECT_TRUE(deviceOf(a).gx && deviceOf(b).gx);
    EXPECT_TRUE(entry(QStringLiteral("d:%1").arg(a)));
    EXPECT_TRUE(entry(QStringLiteral("d:%1").arg(b)));
    const std::size_t laidOut = store->floorItems().size();
    EXPECT_GT(laidOut, 0u);
    // The view holds as many items as the store, so the first layout is in the scene without a
    // second open.
    EXPECT_EQ(state().items.size(), laidOut);

    // Emptied by hand, the hall is not laid out again.
    store->db().exec("DELETE FROM floor_items");
    // With floor_items empty again, the table itself cannot tell a new hall from a cleared one.
    // That the layout was done has to be remembered elsewhere.
    open(true);
    EXPECT_TRUE(store->floorItems().empty());
    EXPECT_TRUE(state().items.empty());
}

// The view is built directly and its handlers are called by hand, so that input reaches it while
// it has no scene. A whole drag, a wheel step, an undo key and a fit must all leave it as it was.
TEST_F(IsoViewTest, NothingIsShownOrTakenBeforeTheFirstScene)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    IsoFloorView hidden(floor(), nullptr, {}, {});
    hidden.resize(1280, 800);
    EXPECT_FALSE(hidden.state().scene);
    // isHidden() tells a widget's own flag and not that of its ancestors, so the parent is asked
    // as well.
    EXPECT_TRUE(hidden.canvas()->isHidden() || hidden.canvas()->parentWidget()->isHidden());
    hidden.down(QPointF(400, 400), Qt::LeftButton);
    hidden.move(QPointF(500, 450));
    hidden.up(QPointF(500, 450));
    hidden.wheel(QPointF(400, 400), -100);
    EXPECT_FALSE(hidden.key(Qt::Key_Z, Qt::ControlModifier));
    hidden.fit();
    EXPECT_EQ(hidden.state().zoom, 1.0);
    EXPECT_EQ(hidden.state().pan, QPointF());
    EXPECT_FALSE(hidden.state().downPos);
    // The fit() above must not use up the pending first fit, or the hall would come up unfitted
    // once a scene arrives.
    EXPECT_TRUE(hidden.state().needsFit);
}

TEST_F(IsoViewTest, TheFirstLayoutWithASceneFitsOnce)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    open();
    EXPECT_FALSE(state().needsFit);
    const double fitted = state().zoom;
    // 1.0 is the zoom before any fit, so another value shows that the fit took place.
    EXPECT_NE(fitted, 1.0);
    wheelAt(QPoint(600, 400), 120);
    const double zoomed = state().zoom;
    // A later change of size keeps the operator's zoom.
    view().resize(1000, 700);
    settle();
    EXPECT_EQ(state().viewSize.width(), 1000);
    // Compared exactly, because the zoom must be left alone and not worked out again.
    EXPECT_EQ(state().zoom, zoomed);
}

// The floor page shows the view only once the first devices arrive: its first
// sizes are passing ones, and the hall fits the size it is finally given.
TEST_F(IsoViewTest, TheFirstFitFollowsTheSizeUntilTheViewIsMoved)
{
    FloorPage page(floor(), nullptr, TvInfo(), {}, &host.window);
    page.setGeometry(host.window.rect());
    page.show();
    settle();
    for (int i = 1; i <= 6; ++i)
        store->saveDevice(QStringLiteral("PC %1").arg(i), DeviceKind::pc, std::nullopt);
    // The devices were saved past floor(); this is what brings them to the page.
    floor().reload();
    IsoFloorView *shown = page.findChild<IsoFloorView *>();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitFor([&] { return shown->state().scene && !shown->state().needsFit; }));
    settle();
    // Tells whether the view is fitted by fitting it again and looking for a change in zoom or
    // pan. It therefore leaves the view fitted, whatever the answer.
    const auto fitted = [&] {
        const double zoom = shown->state().zoom;
        const QPointF pan = shown->state().pan;
        shown->fit();
        return std::abs(shown->state().zoom - zoom) < 1e-9 && QLineF(shown->state().pan, pan).length() < 1e-6;
    };
    EXPECT_TRUE(fitted());

    // Untouched, a new size fits again; once moved, the view stays as left.
    shown->resize(shown->width() - 300, shown->height());
    settle();
    EXPECT_TRUE(fitted());
    shown->zoomBy(1.25);
    const double zoomed = shown->state().zoom;
    shown->resize(shown->width() + 300, shown->height());
    settle();
    // The width is back to what it was before the shrink, yet the zoom of the operator stays.
    EXPECT_EQ(shown->state().zoom, zoomed);
}

TEST_F(IsoViewTest, ARenamedRoomShowsItsNewLabelAtOnce)
{
    const std::vector<qint64> room = store->addRoom(4, 4, 5, 4);
    open();
    const QString key = QStringLiteral("i:%1").arg(room.front());
    ASSERT_TRUE(entry(key));
    EXPECT_EQ(entry(key)->label, QStringLiteral("VIP"));
    const int builds = view().sceneBuilds();
    FloorItemEdit edit;
    edit.label = QStringLiteral("طلایی");
    ASSERT_EQ(floor().run([&] { store->updateFloorItem(room.front(), edit); }), std::nullopt);
    // Read without settle(): the scene has to be rebuilt by the time run() returns. Exactly one
    // build is allowed for the one change.
    EXPECT_EQ(entry(key)->label, QStringLiteral("طلایی"));
    EXPECT_EQ(view().sceneBuilds(), builds + 1);
}

TEST_F(IsoViewTest, ASessionChangeRepaintsTheSameScene)
{
    const qint64 pc = placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    hourly();
    open();
    const int builds = view().sceneBuilds();
    const int frames = canvas()->frames();
    ASSERT_EQ(floor().run([&] { session(pc, 60); }), std::nullopt);
    settle();
    // A session moves nothing in the hall, so the scene stays and the busy look arrives through
    // visual() and a new frame.
    EXPECT_EQ(view().sceneBuilds(), builds);
    EXPECT_GT(canvas()->frames(), frames);
    EXPECT_TRUE(view().visual(pc).busy);
}

TEST_F(IsoViewTest, AHiddenViewWaitsAndCatchesUpWhenShown)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    open();
    view().hide();
    settle();
    const int builds = view().sceneBuilds();
    const qint64 plant = store->addFloorItem(12, 12, ItemKind::plant);
    // The plant was written past floor(), so an empty run gives the floor a change to pass on. The
    // hidden view must not build for it.
    ASSERT_EQ(floor().run([] {}), std::nullopt);
    EXPECT_EQ(view().sceneBuilds(), builds);
    const double time = state().time;
    QTest::qWait(60);
    // The animation clock stands still while hidden, hence the exact comparison.
    EXPECT_EQ(state().time, time);
    view().show();
    settle();
    EXPECT_TRUE(entry(QStringLiteral("i:%1").arg(plant)));
    EXPECT_TRUE(waitFor([&] { return state().time > time; }));
}

TEST_F(IsoViewTest, AHallChangeDuringAMoveKeepsTheMovedEntryAtItsPreview)
{
    const qint64 table = item(ItemKind::table, 6, 6);
    open();
    view().setEdit(true);
    settle();
    const QString key = QStringLiteral("i:%1").arg(table);
    press(at(6, 6));
    // Four steps of one cell take the table from x = 6 to x = 10 with the button still down.
    for (int i = 1; i <= 4; ++i)
        moveTo(at(6 + i, 6));
    ASSERT_EQ(state().movePreview, QPoint(10, 6));
    const qint64 plant = store->addFloorItem(2, 12, ItemKind::plant);
    floor().reload();
    EXPECT_TRUE(entry(QStringLiteral("i:%1").arg(plant)));
    ASSERT_TRUE(entry(key));
    // The store still has the table at 6, so a scene rebuilt during the drag must lay the preview
    // over the stored cell.
    EXPECT_EQ(entry(key)->gx, 10);
    release(at(10, 6));
    EXPECT_EQ(itemOf(table)->gx, 10);
}

TEST_F(IsoViewTest, CellAtFindsTheCellOfAnEntryInEveryRotation)
{
    const qint64 chair = item(ItemKind::chair, 7, 3);
    const qint64 plant = item(ItemKind::plant, 20, 15);
    open();
    // Both cells lie off the middle of the hall, so swapped or mirrored axes would give a wrong
    // cell in some rotation.
    for (int rot = 0; rot < 4; ++rot) {
        SCOPED_TRACE(rot);
        for (const auto &[id, cell] : {std::pair{chair, QPoint(7, 3)}, std::pair{plant, QPoint(20, 15)}}) {
            const IsoPlaced *e = entry(QStringLiteral("i:%1").arg(id));
            ASSERT_TRUE(e);
            // The way from hall to screen: the middle of the footprint at height 0 is projected,
            // scaled by the zoom and shifted by the origin. cellAt() must undo all of it and name
            // the unrotated cell, which is why the expected cell is the same for each rot.
            const QPointF centre = view().viewOrigin() +
                                   isoProject((e->x0 + e->x1) / 2, (e->y0 + e->y1) / 2, 0) * state().zoom;
            EXPECT_EQ(view().cellAt(centre), cell);
            EXPECT_EQ(view().hitTest(centre)->key, e->key);
        }
        view().rotateView(1);
    }
}

TEST_F(IsoViewTest, AClickOnADeviceOpensItsDashboardAndADeskItsPage)
{
    const qint64 pc = placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    item(ItemKind::cashier, 12, 4);
    item(ItemKind::office, 16, 4);
    open();
    const auto dashboards = [&] {
        return host.window.findChildren<QWidget *>(QStringLiteral("deviceDashboard")).size();
    };
    // A drag that starts on the device pans and opens nothing.
    const QPointF pan = state().pan;
    drag(at(4.5, 4.5), at(4.5, 4.5) + QPoint(40, 10));
    EXPECT_EQ(dashboards(), 0);
    EXPECT_NE(state().pan, pan);
    clickAt(at(4.5, 4.5));
    EXPECT_EQ(dashboards(), 1);
    // Removes the open dashboard so that later counts start from zero again.
    qDeleteAll(host.window.findChildren<QWidget *>(QStringLiteral("deviceDashboard")));
    clickAt(at(12.5, 4.5));
    clickAt(at(16.5, 4.5));
    EXPECT_EQ(navigated, (QStringList{QStringLiteral("register"), QStringLiteral("management")}));
    // The right button pans in view mode too, and opens nothing.
    clickAt(at(4.5, 4.5), Qt::RightButton);
    EXPECT_EQ(dashboards(), 0);

    // A device archived between press and release opens nothing.
    press(at(4.5, 4.5));
    ASSERT_EQ(floor().run([&] { store->archiveDevice(pc); }), std::nullopt);
    // The device was there at the press, so the release has to go by the hall as it is now.
    release(at(4.5, 4.5));
    EXPECT_EQ(dashboards(), 0);
}

} // namespace
