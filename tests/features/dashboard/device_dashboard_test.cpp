// The device dashboard's frame: the modal dialog, the tabs and their two
// presentations, the header with its live figures, and the device leaving.
#include "dashboard_fixture.h"

#include "features/dashboard/dash_side_list.h"
#include "features/dashboard/dash_tab_body.h"
#include "features/dashboard/dash_tab_chips.h"
#include "features/dashboard/dash_tab_entry.h"
#include "features/dashboard/model_painter.h"
#include "features/common/pill.h"
#include "features/hall/floor_table.h"
#include "features/sessions/device_session_panel.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/text_view.h"

#include <QKeyEvent>

#include <algorithm>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Fixture for the dashboard's frame: each test starts with one hourly tariff, one PC that has no
// session and a floor already opened on both. A test changes the hall through the store or the
// floor, opens the dialog with open() and reads the result from dash(), header() and the panel.
class DeviceDashboardTest : public DeviceDashTest
{
protected:
    void SetUp() override
    {
        DeviceDashTest::SetUp();
        tariffId = hourly();
        pc = addDevice(u("PC ۱"));
        // The floor opens after the PC is stored, so it lists the PC at once. A device added later
        // needs floor->reload() before open(), which looks the id up in floor->devices().
        openFloor();
    }

    // The offered tabs as the shown presentation lists them.
    QStringList shownTabs() const
    {
        QStringList out;
        // Side list and chip bar are both looked up in the dialog, and isWide() picks the one to
        // read. The casts give the two branches of the conditional a common type.
        QWidget *nav = dash()->isWide() ? static_cast<QWidget *>(dialog->findChild<DashSideList *>())
                                        : static_cast<QWidget *>(dialog->findChild<DashTabChips *>());
        for (QWidget *w : nav->findChildren<QWidget *>()) {
            // isVisibleTo() leaves out entries that are hidden but still in the widget tree. The
            // names come in child order, so comparing the list also checks the order of the tabs.
            if (w->objectName().startsWith(QStringLiteral("tab-")) && w->isVisibleTo(dialog))
                out << w->objectName();
        }
        return out;
    }

    // Writes straight to the store, so the floor and an open dashboard learn of the session with
    // the next floor->reload(). The limit is in minutes: 30 shows as 00:30:00 on the header's
    // clock.
    qint64 startOn(qint64 device, std::optional<qint64> limit = std::nullopt)
    {
        return store->startSession(std::nullopt, device, limit, tariff(tariffId));
    }

    qint64 tariffId = 0;
    qint64 pc = 0;
};

} // namespace

TEST_F(DeviceDashboardTest, FillsThePanelWithinTheWindowAndOpensOnTheOverview)
{
    struct Case
    {
        QSize window;
        int width;
        int height;
    };
    // The panel stays 40 px smaller than the window both ways, up to a width of 1120. A 1280 x 800
    // window would leave 1240, so the cap gives 1120 x 760; 900 x 500 stays under it and gives 860
    // x 460.
    const Case cases[] = {{{1280, 800}, 1120, 760}, {{900, 500}, 860, 460}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        host.window.resize(c.window);
        ASSERT_TRUE(open(pc));
        GlassPanel *glass = dialog->panel();
        EXPECT_EQ(glass->width(), c.width);
        EXPECT_EQ(glass->height(), c.height);
        EXPECT_EQ(glass->geometry().center(), dialog->rect().center());
        EXPECT_EQ(dash()->state().tab(), DashTab::overview);
        // open() finds the dialog by its object name, so the old one is closed and its events are
        // run before the next round opens another.
        dialog->close();
        settle();
    }
}

TEST_F(DeviceDashboardTest, EscapeTheBarrierAndTheCloseButtonClose)
{
    ASSERT_TRUE(open(pc));
    // A tap inside the panel does not close it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->panel()->geometry().center());
    EXPECT_EQ(closes, 0);
    // A centred 1120 x 760 panel in a 1280 x 800 window starts at (80, 20), so (5, 5) is outside
    // it, on the barrier.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes, 1);
    // The dialog may be deleted by now or just hidden. The QPointer turns null on deletion, so
    // both outcomes can be tested without a dangling pointer.
    EXPECT_TRUE(dialog.isNull() || dialog->isHidden());

    // open() sets closes back to 0, so the 1 expected after each way of closing means exactly one
    // callback for that dialog.
    ASSERT_TRUE(open(pc));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);

    ASSERT_TRUE(open(pc));
    tap(dialog, QStringLiteral("dashClose"));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(dialog.isNull() || dialog->isHidden());

    // The hall going away takes the dialog with it.
    ASSERT_TRUE(open(pc));
    floor.reset();
    // Checked before settle(): the callback has to run while the floor is being torn down, not in
    // a later turn of the event loop.
    EXPECT_EQ(closes, 1);
    settle();
}

TEST_F(DeviceDashboardTest, OffersTheGamesTabOnlyToConsoles)
{
    struct Case
    {
        DeviceKind kind;
        QStringList tabs;
    };
    const QStringList six{"tab-overview", "tab-session", "tab-health", "tab-history", "tab-control", "tab-settings"};
    QStringList seven = six;
    // Index 2 puts the games tab between session and health.
    seven.insert(2, QStringLiteral("tab-games"));
    const Case cases[] = {{DeviceKind::pc, six}, {DeviceKind::console, seven}, {DeviceKind::other, six}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(label(c.kind).toStdString());
        const qint64 id = store->saveDevice(QStringLiteral("D%1").arg(++n), c.kind, std::nullopt);
        floor->reload();
        ASSERT_TRUE(open(id));
        EXPECT_EQ(shownTabs(), c.tabs);
        dialog->close();
        settle();
    }
}

TEST_F(DeviceDashboardTest, ShowsTheSideListFrom820PixelsAndTheChipBarBelow)
{
    struct Case
    {
        int available;
        bool wide;
    };
    for (const Case c : {Case{820, true}, Case{819, false}, Case{1120, true}, Case{600, false}}) {
        SCOPED_TRACE(c.available);
        // The 40 px are the window's margin around the panel: 860 leaves 820, the first wide
        // width, and 859 leaves 819, the last narrow one.
        host.window.resize(c.available + 40, 800);
        settle();
        ASSERT_TRUE(open(pc));
        ASSERT_EQ(dash()->width(), c.available);
        EXPECT_EQ(dash()->isWide(), c.wide);
        EXPECT_EQ(dialog->findChild<DashSideList *>()->isVisible(), c.wide);
        EXPECT_EQ(dialog->findChild<DashTabChips *>()->isVisible(), !c.wide);
        // Only the wide header offers the start button.
        EXPECT_EQ(header()->showsStart(), c.wide);
        // Either presentation switches tabs.
        goTo(DashTab::control);
        dialog->close();
        settle();
    }
}

TEST_F(DeviceDashboardTest, HeaderShowsTheStartButtonOnlyForAFreeDeviceOutOfRepair)
{
    const qint64 repair = addDevice(u("PC ۲"));
    store->setMaintenance(repair, true);
    floor->reload();

    ASSERT_TRUE(open(repair));
    // The window is still 1280 wide, so the wide header is in use and it is the repair state that
    // hides the button.
    EXPECT_FALSE(header()->showsStart());
    EXPECT_EQ(header()->deviceState(), DeviceState::maintenance);
    dialog->close();
    settle();

    ASSERT_TRUE(open(pc));
    EXPECT_TRUE(header()->showsStart());
    tap(dialog, QStringLiteral("headerStart"));
    settle();
    // The header's button just leads to the session tab. No session exists until startSession is
    // tapped in the panel there.
    EXPECT_EQ(dash()->state().tab(), DashTab::session);
    // The session tab holds the session panel, which starts a session.
    auto *panel = find<DeviceSessionPanel>(dialog, QString());
    if (!panel)
        panel = dialog->findChild<DeviceSessionPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->deviceId(), pc);
    EXPECT_TRUE(panel->isEmbedded());
    tap(panel, QStringLiteral("startSession"));
    settle();
    EXPECT_TRUE(floor->sessionOf(pc));
    EXPECT_FALSE(header()->showsStart());
    EXPECT_EQ(header()->customerText(), u("مهمان"));
}

// A header built again shows only its new pills, even in a paint that
// comes before the old ones' deferred delete.
TEST_F(DeviceDashboardTest, HeaderBuiltAgainShowsOnlyItsNewPills)
{
    ASSERT_TRUE(open(pc));
    const auto shown = [&] {
        int n = 0;
        for (Pill *pill : header()->findChildren<Pill *>())
            n += pill->isVisibleTo(header());
        return n;
    };
    const int once = shown();
    // With more than one pill, a leftover set from an earlier build would clearly change the
    // count.
    ASSERT_GT(once, 1);
    const auto it = std::find_if(floor->devices().begin(), floor->devices().end(),
                                 [&](const Device &d) { return d.id == pc; });
    ASSERT_NE(it, floor->devices().end());
    // A copy, so that the rebuilds below do not depend on the iterator into the floor's list.
    const Device device = *it;
    // Two rebuilds with no event processing between them or before the count, so pills waiting for
    // deferred deletion are still children of the header. A settle() here would remove the very
    // case under test.
    header()->rebuild(device, true);
    header()->rebuild(device, true);
    EXPECT_EQ(shown(), once);
}

TEST_F(DeviceDashboardTest, HeaderClockCountsDownAndShowsPlayedTimeInOvertime)
{
    startOn(pc, 30);
    floor->reload();
    ASSERT_TRUE(open(pc));
    EXPECT_EQ(header()->clockText(), u("۰۰:۳۰:۰۰"));
    const int builds = dash()->builds();

    // The clock follows the floor's tick without a rebuild of the dashboard.
    clock.advanceSeconds(65);
    // The test's clock moves without telling anyone; the tick makes the header read it again.
    floor->tick();
    settle();
    // 30 minutes are 1800 s; less 65 s that leaves 1735 s, or 28:55.
    EXPECT_EQ(header()->clockText(), u("۰۰:۲۸:۵۵"));
    EXPECT_EQ(dash()->builds(), builds);

    // Past the limit the clock shows the played time, not a negative rest.
    clock.advanceSeconds(40 * 60);
    floor->tick();
    settle();
    EXPECT_EQ(header()->deviceState(), DeviceState::overtime);
    // 65 s and 2400 s make 2465 s played, or 41:05, which is past the 1800 s limit.
    EXPECT_EQ(header()->clockText(), u("۰۰:۴۱:۰۵"));
    EXPECT_FALSE(header()->amountText().isEmpty());
}

TEST_F(DeviceDashboardTest, HeaderAgentPillByKindAndBinding)
{
    const qint64 console = addDevice(u("PS ۱"), DeviceKind::console);
    floor->reload();
    struct Case
    {
        qint64 device;
        std::optional<QString> agentPill;
    };
    const Case cases[] = {{pc, u("بدون ایجنت")}, {console, std::nullopt}};
    for (const Case &c : cases) {
        ASSERT_TRUE(open(c.device));
        const QStringList pills = header()->pillLabels();
        // Each of the three agent texts is checked, present or absent. An empty agentPill equals
        // none of them, so a console must show no agent pill at all.
        for (const QString &text : {u("بدون ایجنت"), u("ایجنت قطع"), u("ایجنت متصل")})
            EXPECT_EQ(pills.contains(text), c.agentPill == text) << text.toStdString();
        dialog->close();
        settle();
    }
    // A bound agent without an agent manager reads as disconnected.
    store->registerAgent(QStringLiteral("a1"), QStringLiteral("m1"), QStringLiteral("Box"), QStringLiteral("s"));
    store->bindAgent(QStringLiteral("a1"), pc);
    ASSERT_TRUE(open(pc));
    EXPECT_TRUE(header()->pillLabels().contains(u("ایجنت قطع")));
    // An alert of the device's PC shows as its own pill.
    floor->setDeviceAlerts({{pc, u("دمای بالا")}});
    floor->notifyChanged();
    settle();
    EXPECT_TRUE(header()->pillLabels().contains(u("دمای بالا")));
}

TEST_F(DeviceDashboardTest, ModelPreviewRepaintsOnlyForAnotherColourOrModel)
{
    ASSERT_TRUE(open(pc));
    auto *model = dialog->findChild<ModelPainter *>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->prims(), ModelPainter::primsOf(DeviceModel::pc));
    dialog->panel()->grab();
    // drawn() is a static count shared by all model painters, so the baseline is taken after a
    // first grab() has forced the initial drawing.
    const int drawn = ModelPainter::drawn();
    // Ticks and rebuilds hand the same list and colour: no new drawing.
    floor->tick();
    floor->reload();
    settle();
    dialog->panel()->grab();
    EXPECT_EQ(ModelPainter::drawn(), drawn);
    // A session turns the state's colour: one new drawing.
    startOn(pc);
    floor->reload();
    settle();
    dialog->panel()->grab();
    EXPECT_EQ(ModelPainter::drawn(), drawn + 1);
}

TEST_F(DeviceDashboardTest, ConsoleTurnedIntoAPcLeavesTheGamesTabForTheOverview)
{
    const qint64 console = addDevice(u("PS ۱"), DeviceKind::console);
    floor->reload();
    ASSERT_TRUE(open(console));
    goTo(DashTab::games);
    // The existing id goes along with the save, so the open device changes its kind instead of a
    // second one being added. floor->run() inside change() brings the change to the dashboard
    // without a reload.
    change([&] { store->saveDevice(u("PS ۱"), DeviceKind::pc, std::nullopt, {console, {}, {}}); });
    EXPECT_EQ(dash()->state().tab(), DashTab::overview);
    EXPECT_FALSE(shownTabs().contains(QStringLiteral("tab-games")));
}

TEST_F(DeviceDashboardTest, ADeviceThatLeavesTheHallLeavesANoteUntilItComesBack)
{
    ASSERT_TRUE(open(pc));
    change([&] { store->archiveDevice(pc); });
    EXPECT_TRUE(dash()->isGone());
    QWidget *note = find(dialog, QStringLiteral("goneNote"));
    ASSERT_TRUE(note);
    EXPECT_EQ(static_cast<TextView *>(note)->text(), u("این دستگاه دیگر در سالن نیست"));
    EXPECT_FALSE(find(dialog, QStringLiteral("dashHeader")));
    // The panel shrinks to fit the note and the dialog stays open, as the unchanged closes shows.
    EXPECT_EQ(dialog->panel()->height(), 160);
    EXPECT_EQ(closes, 0);

    // The row is put back by SQL but still through change(), so the floor hears of it as of other
    // store changes.
    change([&] { store->db().exec("UPDATE devices SET archived = 0 WHERE id = ?", {pc}); });
    EXPECT_FALSE(dash()->isGone());
    EXPECT_TRUE(find(dialog, QStringLiteral("dashHeader")));
    EXPECT_EQ(dialog->panel()->height(), 760);
}

TEST_F(DeviceDashboardTest, ANewTabStartsAtItsTopAndNotificationsBuildOncePerTurn)
{
    host.window.resize(1280, 420);
    settle();
    ASSERT_TRUE(open(pc));
    goTo(DashTab::session);
    QScrollBar *bar = dash()->scrollArea()->verticalScrollBar();
    // Without room to scroll, top and bottom would both be 0 and the position checks below would
    // prove nothing. The low window of 420 px provides the overflow.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // A rebuild of the same tab keeps the place.
    floor->reload();
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    goTo(DashTab::control);
    goTo(DashTab::session);
    // The bar is fetched again, so the check does not rely on the scroll area outliving the tab
    // switches.
    EXPECT_EQ(dash()->scrollArea()->verticalScrollBar()->value(), 0);

    const int builds = dash()->builds();
    for (int i = 0; i < 5; ++i) {
        floor->reload();
        floor->notifyChanged();
    }
    settle();
    // Ten calls without event processing between them are gathered into one build, which runs in
    // settle().
    EXPECT_EQ(dash()->builds(), builds + 1);
}

// A tap on a device row of the floor opens that device's dashboard.
TEST_F(DeviceDashboardTest, TheFloorOpensTheDashboardOfTheTappedDevice)
{
    const qint64 other = addDevice(u("PC ۲"));
    floor->reload();
    auto *table = new FloorTable(*floor, nullptr, &host.window);
    table->setDevices({pc, other});
    table->setGeometry(0, 0, 1000, 400);
    table->show();
    QApplication::processEvents();
    // Row 1 holds the second device of the list given to setDevices(). The click goes to the
    // viewport, whose coordinates rowRect() is used in.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->rowRect(1).center());
    settle();
    // open() was not used here, so dialog has to be set by hand before dash() and goTo() can work.
    // This dialog does not count into closes.
    dialog = find<DashboardDialog>(&host.window, QStringLiteral("deviceDashboard"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dash()->state().deviceId(), other);
    goTo(DashTab::session);
    auto *panel = dialog->findChild<DeviceSessionPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->deviceId(), other);
    tap(panel, QStringLiteral("startSession"));
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::running);
    table->refresh();
    EXPECT_TRUE(table->rows()[1].hasSession);
    // The first row staying free shows that the session went to the tapped device and not to the
    // first one.
    EXPECT_FALSE(table->rows()[0].hasSession);
}

// Escape closes the dashboard also while a field of a tab has the focus, and
// what was typed there stays in the dashboard's state across tab switches.
TEST_F(DeviceDashboardTest, EscapeFromAFieldClosesAndDraftsOutliveTabSwitches)
{
    ASSERT_TRUE(open(pc));
    goTo(DashTab::settings);
    QWidget *name = find(dialog, QStringLiteral("nameField"));
    ASSERT_TRUE(name);
    retype(name, u("PC تازه"));
    goTo(DashTab::history);
    goTo(DashTab::settings);
    // The field is looked up again, since the earlier pointer may belong to a tab body that the
    // switch replaced.
    EXPECT_EQ(lineOf(find(dialog, QStringLiteral("nameField")))->text(), u("PC تازه"));
    // The typed name is just a draft: the store keeps the old one.
    EXPECT_EQ(store->device(pc)->name, u("PC ۱"));
    QLineEdit *line = lineOf(find(dialog, QStringLiteral("nameField")));
    line->setFocus();
    // The key goes to the line edit and not to the dialog, so it has to get past the focused field
    // to close anything.
    QTest::keyClick(line, Qt::Key_Escape);
    settle();
    EXPECT_EQ(closes, 1);
}
