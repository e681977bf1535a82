/*
 * Drives the floor view's toolbar, wheel and edit switch with simulated input, then checks the
 * view state, the stored settings and the look of the devices. Tests mostly store devices, items
 * and sessions first and call open() afterwards, so the view starts from that data. Later writes
 * reach an open view through a controller reload, a run() or a tick of the held clock. Direct SQL
 * on the store forces rows and failures that the view must cope with.
 */
#include "iso_view_fixture.h"

#include "features/common/text_format.h"
#include "features/iso/iso_tool_button.h"
#include "features/iso/iso_view_toolbar.h"
#include "ui/kit/palette_scope.h"

namespace {

class IsoControlsTest : public IsoViewTest
{
protected:
    // Buttons are found by position: 0 and 1 turn the view, 2 and 3 zoom out and in, 5 changes the
    // wall mode, and 7, 8 and 9 switch guests, pixel and animate. A button inserted among them
    // shifts the indexes used in these tests.
    IsoToolButton *toolbar(int index) { return view().viewToolbar()->button(index); }

    // The hall's four corners on the canvas.
    std::vector<QPointF> hallCorners()
    {
        // Corner 2 is the one at x + w, y + d, which the fit test relies on. The corners depend on
        // the current zoom and origin, so they have to be taken again after a fit.
        const IsoRect r = state().scene->hallRect();
        std::vector<QPointF> out;
        for (const QPointF &c : {QPointF(r.x, r.y), QPointF(r.x + r.w, r.y), QPointF(r.x + r.w, r.y + r.d),
                                 QPointF(r.x, r.y + r.d)})
            out.push_back(view().viewOrigin() + isoProject(c.x(), c.y(), 0) * state().zoom);
        return out;
    }
};

TEST_F(IsoControlsTest, FitShowsTheHallAndInEditModeKeepsThePanelsClear)
{
    open();
    // An empty hall fits its floor.
    for (const QPointF &c : hallCorners())
        EXPECT_TRUE(QRectF(0, 0, 1280, 800).contains(c)) << c.x() << "," << c.y();

    // From here the fit has a device to frame. It stands at cell 0,0, so closing in on it pushes
    // the opposite corner, index 2, out of the 1280 by 800 view.
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 0, 0);
    floor().reload();
    view().fit();
    // The devices alone: the far corner of the hall is off the view.
    const std::vector<QPointF> corners = hallCorners();
    EXPECT_FALSE(QRectF(0, 0, 1280, 800).contains(corners[2]));

    click(view().editSwitch());
    settle();
    for (const QPointF &c : hallCorners()) {
        // Edit mode frames the whole hall again although a device is placed, and keeps it inside
        // the strips left for the panels, with one pixel of slack.
        EXPECT_GE(c.x(), IsoFloorView::editSide - 1);
        EXPECT_LE(c.x(), 1280 - IsoFloorView::editSide + 1);
        EXPECT_GE(c.y(), IsoFloorView::editTop - 1);
        EXPECT_LE(c.y(), 800 - IsoFloorView::editBottom + 1);
    }
}

TEST_F(IsoControlsTest, TheWheelZoomsAboutThePointerWithinItsRange)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 10, 10);
    open();
    const QPoint p(500, 420);
    // The grid point under the pointer is taken before any zoom. Each step has to leave it there,
    // so the pan must change along with the zoom.
    const QPointF under = view().canvasToGrid(p);
    const double before = state().zoom;
    wheelAt(p, -120);
    // A delta of -120 gives exp(-0.2), so the exponent is the delta divided by 600. The opposite
    // notch multiplies by exp(0.2) and cancels it.
    EXPECT_NEAR(state().zoom, before * std::exp(-0.2), 1e-9);
    EXPECT_NEAR(view().canvasToGrid(p).x(), under.x(), 1e-9);
    EXPECT_NEAR(view().canvasToGrid(p).y(), under.y(), 1e-9);
    wheelAt(p, 120);
    EXPECT_NEAR(state().zoom, before, 1e-9);

    // At that rate a delta of 960 multiplies by exp(1.6), about 4.95, so sixty of them run far
    // past the limit. The pan must stop together with the clamped zoom, or the point under the
    // pointer would drift.
    for (int i = 0; i < 60; ++i)
        wheelAt(p, 120 * 8);
    EXPECT_EQ(state().zoom, IsoFloorView::maxZoom);
    EXPECT_NEAR(view().canvasToGrid(p).x(), under.x(), 1e-9);
    for (int i = 0; i < 60; ++i)
        wheelAt(p, -120 * 8);
    EXPECT_EQ(state().zoom, IsoFloorView::minZoom);
    // This delta makes the exponent about -1.8 million, and exp() of that underflows to 0. The
    // zoom must still end on its lower bound.
    wheelAt(p, std::numeric_limits<int>::min() / 2);
    EXPECT_EQ(state().zoom, IsoFloorView::minZoom);

    // The buttons zoom about the middle.
    const QPointF middle(640, 400);
    const QPointF centre = view().canvasToGrid(middle);
    // The zoom stands at its minimum here, so button 3 has room for a full step of 1.25, and
    // button 2 divides by the same factor.
    click(toolbar(3));
    EXPECT_NEAR(state().zoom, IsoFloorView::minZoom * 1.25, 1e-9);
    click(toolbar(2));
    EXPECT_NEAR(state().zoom, IsoFloorView::minZoom, 1e-9);
    EXPECT_NEAR(view().canvasToGrid(middle).x(), centre.x(), 1e-9);
}

TEST_F(IsoControlsTest, TurningTheViewRefitsAndWallModesCycle)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 2, 2);
    item(ItemKind::plant, 28, 18);
    open();
    // Zooming by hand takes the view off its fitted state, so the turn has something to refit.
    wheelAt(QPoint(300, 300), 600);
    click(toolbar(0));
    settle();
    // Button 0 turns backwards and wraps from 0 to 3; button 1 later turns forwards from 3 to 0.
    EXPECT_EQ(state().rot, 3);
    EXPECT_EQ(state().scene->rot, 3);
    const double zoom = state().zoom;
    const QPointF pan = state().pan;
    // A further fit that changes neither zoom nor pan shows that the turn had already fitted the
    // view.
    view().fit();
    EXPECT_EQ(state().zoom, zoom);
    EXPECT_EQ(state().pan, pan);
    click(toolbar(1));
    EXPECT_EQ(state().rot, 0);

    const struct
    {
        WallMode mode;
        const char *icon;
        bool active;
    } cycle[] = {{WallMode::tall, "vertical_align_top", true},
                 {WallMode::low, "vertical_align_bottom", true},
                 {WallMode::autoHeight, "auto_awesome", false}};
    // The order matters: each click steps on from the mode the last one left, and the third
    // returns to autoHeight, the one mode that leaves the button inactive.
    for (const auto &c : cycle) {
        click(toolbar(5));
        settle();
        EXPECT_EQ(state().wallMode, c.mode);
        EXPECT_EQ(toolbar(5)->icon(), QString::fromLatin1(c.icon));
        EXPECT_EQ(toolbar(5)->isActive(), c.active);
        EXPECT_EQ(toolbar(5)->toolTip(),
                  u("دیوارها: ") + label(c.mode) + u(" (کلیک = تغییر بین هوشمند، بلند، کوتاه)"));
    }
}

TEST_F(IsoControlsTest, TheSwitchesAreStoredAndReadBack)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 2, 2);
    struct Case
    {
        int button;
        const char *key;
        // The value expected after the first click. It is the opposite of the default, so "0"
        // marks a switch that starts on.
        const char *stored;
        bool IsoFloorViewState::*field;
    };
    const Case cases[] = {
        {9, "iso.anim", "0", &IsoFloorViewState::animate},
        {8, "iso.pixel.v2", "1", &IsoFloorViewState::pixel},
        {7, "npc.on", "0", &IsoFloorViewState::guests},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Without stored rows the view starts from its defaults, whatever the case before wrote.
        // The last case stores npc.on alone, which is why iso.anim is still absent in the failure
        // check at the end.
        store->db().exec("DELETE FROM meta WHERE k IN ('iso.anim', 'npc.on', 'iso.pixel.v2')");
        open();
        const bool before = state().*c.field;
        click(toolbar(c.button));
        EXPECT_EQ(state().*c.field, !before);
        EXPECT_EQ(store->getMeta(QString::fromLatin1(c.key)), QString::fromLatin1(c.stored));
        open();
        EXPECT_EQ(state().*c.field, !before);
        click(toolbar(c.button));
        EXPECT_EQ(store->getMeta(QString::fromLatin1(c.key)), QString::fromLatin1(*c.stored == '0' ? "1" : "0"));
    }

    // A write that fails keeps the switch and says so.
    open();
    // Two triggers block the write whether it adds a row or changes one. RAISE(ABORT) makes the
    // statement fail, so the click must leave the switch on.
    store->db().exec("CREATE TRIGGER no_meta BEFORE INSERT ON meta BEGIN SELECT RAISE(ABORT, 'locked'); END");
    store->db().exec("CREATE TRIGGER no_meta_change BEFORE UPDATE ON meta BEGIN SELECT RAISE(ABORT, 'locked'); END");
    click(toolbar(9));
    EXPECT_TRUE(state().animate);
    EXPECT_EQ(toastText(), u("عملیات انجام نشد؛ دوباره تلاش کن"));
    EXPECT_EQ(store->getMeta(QStringLiteral("iso.anim")), std::nullopt);
}

TEST_F(IsoControlsTest, AnimationOffStopsTheTimeAndDisablesTheGuests)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 2, 2);
    open();
    ASSERT_TRUE(waitFor([&] { return state().time > 0; }));
    EXPECT_TRUE(toolbar(7)->isActive());
    click(toolbar(9));
    settle();
    const double stopped = state().time;
    // qWait keeps the event loop running, so a timer still driving the animation would show up as
    // a changed time.
    QTest::qWait(120);
    EXPECT_EQ(state().time, stopped);
    EXPECT_FALSE(toolbar(7)->isTappable());
    EXPECT_FALSE(toolbar(7)->isActive());
    EXPECT_FALSE(view().paintInput().director);
    // Guests stay on; the button only waits for the animation.
    EXPECT_TRUE(state().guests);
}

TEST_F(IsoControlsTest, SeatedPlayersFollowTheOpenSessions)
{
    StoreTariffFields pads;
    pads.controllerRates = {{2, 80000}, {3, 100000}};
    const qint64 tariff = store->saveTariff(u("کنسول"), TariffMode::hourly, 60000, 1, pads);
    const Tariff t = tariffOf(tariff);
    struct Case
    {
        DeviceModel model;
        int controllers;
        std::optional<int> changedTo;
        bool paused;
        int seated;
    };
    // A console seats one player per controller, held between 1 and 2: 3 gives 2 and 0 gives 1. A
    // later change replaces the starting number, the PC and the simulator seat one, and a paused
    // session seats nobody even with 2 controllers.
    const Case cases[] = {
        {DeviceModel::ps5, 3, std::nullopt, false, 2},
        {DeviceModel::xbox, 0, std::nullopt, false, 1},
        {DeviceModel::ps5, 1, 2, false, 2},
        {DeviceModel::pc, 1, std::nullopt, false, 1},
        {DeviceModel::sim, 1, std::nullopt, false, 1},
        {DeviceModel::ps5, 2, std::nullopt, true, 0},
    };
    std::vector<qint64> devices;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const qint64 d = placed(QStringLiteral("D %1").arg(i), c.model, 2 + 4 * qint64(i), 2);
        StoreStartSessionFields f;
        f.now = clock.now().addSecs(-600);
        const qint64 s = store->startSession(std::nullopt, d, std::nullopt, t, f);
        store->db().exec("UPDATE sessions SET controllers = ? WHERE id = ?", {c.controllers, s});
        if (c.changedTo)
            store->setControllers(s, *c.changedTo);
        if (c.paused)
            store->db().exec("UPDATE sessions SET status = 'paused', paused_at = ? WHERE id = ?", {clock.ms(), s});
        devices.push_back(d);
    }
    open();
    const QHash<qint64, std::vector<Person>> &people = view().people();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(int(people.value(devices[i]).size()), cases[i].seated);
    }
    // A session that ends takes its players at the next change.
    const SessionRow *first = floor().sessionOf(devices[0]);
    ASSERT_TRUE(first);
    // Run through the controller, the change reaches the open view without a reload; nullopt means
    // it succeeded.
    ASSERT_EQ(floor().run([&] { store->db().exec("UPDATE sessions SET status = 'closed' WHERE id = ?", {first->id}); }),
              std::nullopt);
    EXPECT_FALSE(view().people().contains(devices[0]));
}

TEST_F(IsoControlsTest, ADeviceLooksAsItsSessionGoes)
{
    hourly();
    const PalettePtr palette = PaletteScope::of(&host.window);
    const qint64 limited = placed(QStringLiteral("PC 1"), DeviceModel::pc, 2, 2);
    const qint64 over = placed(QStringLiteral("PC 2"), DeviceModel::pc, 6, 2);
    const qint64 open_ = placed(QStringLiteral("PC 3"), DeviceModel::pc, 10, 2);
    const qint64 console = placed(QStringLiteral("PS 1"), DeviceModel::ps5, 14, 2);
    const qint64 repair = placed(QStringLiteral("PC 4"), DeviceModel::pc, 18, 2);
    const qint64 idle = placed(QStringLiteral("PC 5"), DeviceModel::pc, 22, 2);
    // The numbers are seconds played and, where given, a limit in minutes. Of 30 * 60 = 1800
    // seconds, 600 played leaves 1200, 1735 leaves 65, and 1900 is past the end.
    session(limited, 600, 30);
    session(over, 1900, 30);
    session(open_, 125);
    const qint64 game = session(console, 1735, 30);
    store->setSessionGame(game, QStringLiteral("FIFA 24"));
    store->db().exec("UPDATE devices SET maintenance = 1 WHERE id = ?", {repair});
    open();
    struct Case
    {
        qint64 device;
        std::optional<QString> tag;
        QColor color;
        bool busy;
        bool warning;
        bool screenOff;
    };
    // Within its limit a session shows the time left; past it, or without one, the time played. 65
    // seconds left already brings the warning, 1200 does not.
    const Case cases[] = {
        {limited, formatHms(1200), palette->accent, true, false, false},
        {over, formatHms(1900), palette->danger, true, true, false},
        {open_, formatHms(125), palette->accent, true, false, false},
        {console, u("FIFA 24: ") + formatHms(65), palette->warning, true, true, false},
        {repair, u("تعمیر"), palette->textMuted, false, false, true},
        {idle, std::nullopt, palette->success, false, false, false},
        {9999, std::nullopt, QColor::fromRgba(DeviceVisual::grey().color), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        const DeviceVisual look = view().visual(c.device);
        EXPECT_EQ(look.tag, c.tag);
        EXPECT_EQ(QColor::fromRgba(look.color), c.color);
        EXPECT_EQ(look.busy, c.busy);
        EXPECT_EQ(look.warning, c.warning);
        EXPECT_EQ(look.screenOff, c.screenOff);
        EXPECT_FALSE(look.alert);
    }
    EXPECT_EQ(view().visual(console).name, QStringLiteral("PS 1"));
    // The next second shows the next clock; a closed game leaves the clock alone.
    store->db().exec("UPDATE session_games SET to_sec = 1735 WHERE session_id = ?", {game});
    // The console now has 1800 - 1736 = 64 seconds left, and its tag drops the game's name.
    advance(1);
    EXPECT_EQ(view().visual(console).tag, formatHms(64));
    EXPECT_EQ(view().visual(open_).tag, formatHms(126));
}

} // namespace
