/*
 * Drives the hall page, whose isometric, flat map and table views share one state of mode, filter
 * and search, and checks what each view then shows. The view to open in is read from the store's
 * meta table, so tests write it before they build the page. Direct store writes reach an open page
 * through floor().reload(), and advance() moves the clock on without such a reload. Most tests
 * read widgets and state; the later ones also measure screen pixels, button lines, tile geometry
 * and the regions repainted by a tick.
 */
#include "features/hall/floor_page.h"

#include "features/common/app_dialog.h"
#include "features/common/editor_field.h"
#include "features/common/option_chip.h"
#include "features/dashboard/dashboard_dialog.h"
#include "features/dashboard/device_dashboard.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/hall/device_tile.h"
#include "features/hall/flat_map.h"
#include "features/hall/floor_table.h"
#include "features/hall/mode_button.h"
#include "features/sessions/device_session_panel.h"
#include "features/shell/page_stack.h"
#include "hall_page_fixture.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/app_text_style.h"

#include <QFontMetricsF>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Offers two ways to show the page: directly in the window with open(), or inside a PageStack with
// openInPageArea(). A test should keep to one of them, because each clears away just what it made
// itself before.
class FloorPageTest : public HallPageTest
{
protected:
    // Deletes the page of an earlier call first, so a test can reopen it and see what a fresh page
    // reads from the store. Devices and the stored view meant for the first build must be in place
    // before the call.
    FloorPage *open()
    {
        delete m_page;
        m_page = new FloorPage(floor(), nullptr, TvInfo(), {}, &host.window);
        m_page->setGeometry(0, 0, 1100, 720);
        m_page->show();
        QApplication::processEvents();
        return m_page;
    }

    // The names of the table's rows.
    QStringList tableNames() const
    {
        QStringList out;
        // Rows are taken in table order after chip and search have been applied, so comparing the
        // list checks the order as well as the filter.
        for (const FloorTable::Row &row : m_page->table()->rows())
            out << row.device.name;
        return out;
    }

    // The chips stand in a fixed order: 0 is all, 1 free, 2 playing, 3 near the end, 4 time over
    // and 5 under repair.
    QString chipText(std::size_t i) const { return m_page->chips()[i]->label(); }

    // Clears the field and then types the text, so an empty text just ends the search.
    void search(const QString &text)
    {
        KitLineEdit *input = m_page->searchField()->input();
        input->clear();
        type(input, text);
    }

    // Empty when the key has no row, which lets tests tell a view that was never written from a
    // stored one.
    std::optional<QString> storedView() { return store->getMeta(FloorPage::viewKey); }

    // The page as the shell brings it: into the page area in place of another
    // page, the area taking pictures of both for the change.
    FloorPage *openInPageArea()
    {
        // The area owns the page set into it, so deleting the area frees the page too, and m_page
        // is reset to avoid a dangling pointer.
        delete m_area;
        m_page = nullptr;
        m_area = new PageStack(&host.window);
        m_area->setGeometry(host.window.rect());
        m_area->show();
        // A plain widget goes in first because the change under test needs a page to slide away
        // from.
        m_area->setPage(new QWidget);
        QApplication::processEvents();
        m_page = new FloorPage(floor(), nullptr, TvInfo(), {}, nullptr);
        m_area->setPage(m_page);
        // Jumps the slide to its end instead of waiting for it in real time.
        m_area->animation()->setCurrentTime(PageStack::slideMs);
        QApplication::processEvents();
        return m_page;
    }

    // Sets the theme and moves the colour blend straight to its end, so that pixels read
    // afterwards have the final palette and not a mix of two.
    void switchTheme(ThemeId theme)
    {
        host.controller.setTheme(theme);
        host.scope->blendAnimation()->setCurrentTime(PaletteScope::blendMs);
        QApplication::processEvents();
    }

    // What the window shows.
    QImage shown() const { return host.window.screen()->grabWindow(host.window.winId()).toImage(); }

    // The pixels of the tile's place in shown tinted by the free state's
    // colour.
    int tintedPixels(const QImage &shown, const DeviceTile *tile) const
    {
        // The tile's rectangle in window coordinates, which match the pixels of the picture at a
        // scale factor of 1.
        const QRect at(tile->mapTo(&host.window, QPoint(0, 0)), tile->size());
        int n = 0;
        for (int y = at.top(); y <= at.bottom(); ++y) {
            for (int x = at.left(); x <= at.right(); ++x) {
                const QRgb c = shown.pixel(x, y);
                // Adds 1 for a pixel whose green exceeds its red by more than 30: with red 40,
                // green 71 counts and green 70 does not. Greys and near greys therefore stay out.
                n += qGreen(c) > qRed(c) + 30;
            }
        }
        return n;
    }

    // Owned by its Qt parent, the window or the page area, and replaced on each opening.
    FloorPage *m_page = nullptr;
    PageStack *m_area = nullptr;
};

} // namespace

TEST_F(FloorPageTest, EmptyHallShowsOnlyTheQuickSetUpUntilDevicesArrive)
{
    // A stored view must not bring up a table while there is nothing to list. It takes effect once
    // devices exist, as checked at the end.
    store->setMeta(FloorPage::viewKey, QStringLiteral("list"));
    FloorPage *page = open();
    EXPECT_TRUE(page->emptyHall()->isVisible());
    EXPECT_FALSE(page->toolbar()->isVisible());
    EXPECT_FALSE(page->currentView()->isVisible());

    // Closed without making anything: nothing changes.
    press(page, "quickSetup");
    ASSERT_TRUE(dialog());
    // Leaving the dialog by its close button must not count as agreeing to the set-up.
    click(dialog()->closeButton());
    EXPECT_TRUE(page->emptyHall()->isVisible());

    press(page, "quickSetup");
    press(dialog(), "quick-setup-make");
    EXPECT_FALSE(floor().devices().empty());
    EXPECT_FALSE(page->emptyHall()->isVisible());
    EXPECT_TRUE(page->toolbar()->isVisible());
    // The page goes to the stored list view as soon as devices arrive, without being reopened.
    EXPECT_EQ(page->state().mode, FloorMode::list);
    EXPECT_TRUE(page->table()->isVisible());
    EXPECT_EQ(page->table()->rows().size(), floor().devices().size());
}

TEST_F(FloorPageTest, ChipsCountLiveStatesAndFilterTheTable)
{
    hourly();
    const qint64 free1 = device(QStringLiteral("PC 1"));
    const qint64 busy = device(QStringLiteral("PC 2"));
    const qint64 warn = device(QStringLiteral("PC 3"));
    const qint64 over = device(QStringLiteral("PC 4"));
    const qint64 paused = device(QStringLiteral("PS5"), DeviceKind::console);
    const qint64 repair = device(QStringLiteral("PC 5"));
    // One device for each state. The session arguments are the seconds already played and the
    // minutes booked: 57 of 60 minutes leaves 3, inside the five-minute warning, and 31 of 30 is
    // over time. Without a limit the session simply counts as playing.
    session(busy, 600);
    session(warn, 57 * 60, 60);
    session(over, 31 * 60, 30);
    store->pauseSession(session(paused, 300));
    store->setMaintenance(repair, true);
    Q_UNUSED(free1);
    store->setMeta(FloorPage::viewKey, QStringLiteral("list"));
    FloorPage *page = open();

    // The five state chips add up to 5 while the first says 6: the paused PS5 has no chip of its
    // own and is counted under all.
    const QStringList expected = {"همه: ۶", "آزاد: ۱", "در حال بازی: ۱", "رو به پایان: ۱", "زمان تمام شد: ۱",
                                  "تعمیر: ۱"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(chipText(i), expected[qsizetype(i)]);
    EXPECT_TRUE(page->chips()[0]->isSelected());

    struct Case
    {
        std::size_t chip;
        QStringList names;
    };
    // The last case returns from a filter to the full list, in the order in which the devices were
    // made, with the paused one included.
    const Case cases[] = {
        {1, {"PC 1"}}, {2, {"PC 2"}}, {3, {"PC 3"}}, {4, {"PC 4"}}, {5, {"PC 5"}},
        {0, {"PC 1", "PC 2", "PC 3", "PC 4", "PS5", "PC 5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        // Each click goes straight from one filter to the next, so the earlier chip has to give up
        // its selection without a tap of its own.
        click(page->chips()[c.chip]);
        EXPECT_EQ(tableNames(), c.names);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(page->chips()[i]->isSelected(), i == c.chip);
    }
    // A second tap on a selected chip clears the filter.
    click(page->chips()[1]);
    click(page->chips()[1]);
    EXPECT_FALSE(page->state().filter);
    EXPECT_EQ(tableNames().size(), 6);
}

TEST_F(FloorPageTest, RowsFollowTheClockWhileCountsWaitForTheNextRebuild)
{
    hourly();
    const qint64 pc = device(QStringLiteral("PC 1"));
    // 3600 - 310 is 3290 seconds, or 54:50 played, with 310 seconds left. That is just outside the
    // last five minutes, so the row is still busy.
    session(pc, 3600 - 310, 60, QStringLiteral("سارا"));
    device(QStringLiteral("PC 2"));
    store->setMeta(FloorPage::viewKey, QStringLiteral("list"));
    FloorPage *page = open();
    const FloorTable::Row *row = &page->table()->rows()[0];
    EXPECT_EQ(row->state, DeviceState::busy);
    EXPECT_EQ(row->customer, QStringLiteral("سارا"));
    EXPECT_EQ(row->time, QStringLiteral("۰۰:۵۴:۵۰"));
    EXPECT_EQ(row->amount, QStringLiteral("۶۰٬۰۰۰ تومان"));
    EXPECT_EQ(page->table()->rows()[1].customer, FloorTable::noSession);

    // 20 seconds more make 3310, or 55:10, and leave 290 seconds, which crosses the 300-second
    // limit of the warning.
    advance(20);
    // The rows are fetched again because a tick may replace them and leave the old pointer
    // dangling.
    row = &page->table()->rows()[0];
    EXPECT_EQ(row->state, DeviceState::warning);
    EXPECT_EQ(row->time, QStringLiteral("۰۰:۵۵:۱۰"));
    // The chips count as of the last rebuild.
    EXPECT_EQ(chipText(2), QStringLiteral("در حال بازی: ۱"));
    EXPECT_EQ(chipText(3), QStringLiteral("رو به پایان: ۰"));
    // Rebuilding moves the session from the playing count to the ending count, in line with what
    // the row has shown since the tick.
    floor().reload();
    EXPECT_EQ(chipText(2), QStringLiteral("در حال بازی: ۰"));
    EXPECT_EQ(chipText(3), QStringLiteral("رو به پایان: ۱"));
}

TEST_F(FloorPageTest, SearchIgnoresCaseBlanksAndDigitScripts)
{
    device(QStringLiteral("PC 12"));
    device(QStringLiteral("PC ۳"));
    device(QStringLiteral("کنسول VIP"), DeviceKind::console);
    store->setMeta(FloorPage::viewKey, QStringLiteral("list"));
    FloorPage *page = open();
    struct Case
    {
        QString typed;
        QStringList names;
    };
    // Folding applies to both sides: Persian and Arabic digits typed find a name with Latin 12,
    // and a Latin 3 finds the name with ۳. In "  Pc 1 " the outer blanks go but the inner one
    // counts, so it matches PC 12 and not PC ۳.
    const Case cases[] = {
        {"pc", {"PC 12", "PC ۳"}},
        {"  Pc 1 ", {"PC 12"}},
        {"۱۲", {"PC 12"}},
        {"١٢", {"PC 12"}},
        {"3", {"PC ۳"}},
        {"کنسول", {"کنسول VIP"}},
        {"vip", {"کنسول VIP"}},
        {"", {"PC 12", "PC ۳", "کنسول VIP"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        search(c.typed);
        // The state holds the text trimmed but otherwise as typed; case and digits are evened out
        // when names are compared.
        EXPECT_EQ(page->state().query, c.typed.trimmed());
        EXPECT_EQ(tableNames(), c.names);
    }
}

TEST_F(FloorPageTest, NoMatchShowsTheEmptyTableAndFadesEveryTile)
{
    device(QStringLiteral("PC 1"));
    const qint64 ps = device(QStringLiteral("PS5"), DeviceKind::console);
    hourly();
    session(ps, 60);
    store->setMeta(FloorPage::viewKey, QStringLiteral("list"));
    FloorPage *page = open();
    // Chip and search must both match. PC 1 is free but does not contain "ps", and PS5 contains it
    // but is in use, so no device is left.
    click(page->chips()[1]);
    search(QStringLiteral("ps"));
    EXPECT_TRUE(page->noMatch()->isVisible());
    EXPECT_TRUE(page->table()->rows().empty());

    // Filter and search carry over to the map, which fades tiles that do not match instead of
    // removing them.
    click(page->modeButton(FloorMode::map));
    for (const Device &d : floor().devices()) {
        EXPECT_EQ(page->map()->targetOpacity(d.id), FlatMap::dimOpacity);
        DeviceTile *tile = page->map()->tileOf(d.id);
        // The target opacity is set at once while the tile fades towards it, so the real value has
        // to be waited for.
        EXPECT_TRUE(waitFor([&] { return std::abs(tile->opacity() - FlatMap::dimOpacity) < 1e-6; }));
    }
    // Clearing the search brings the free one back at full opacity.
    search(QString());
    EXPECT_EQ(page->map()->targetOpacity(floor().devices()[0].id), 1.0);
    // The chip for free devices is still selected, so the one in use stays faded even without a
    // search.
    EXPECT_EQ(page->map()->targetOpacity(ps), FlatMap::dimOpacity);
}

TEST_F(FloorPageTest, TheViewIsStoredOnEveryTapAndReadBack)
{
    device(QStringLiteral("PC 1"));
    struct Case
    {
        std::optional<QString> stored;
        FloorMode shown;
    };
    // Stored names are matched exactly. A missing value, different case such as LIST, or an
    // unknown name falls back to the isometric view.
    const Case cases[] = {
        {std::nullopt, FloorMode::iso},
        {QStringLiteral("map"), FloorMode::map},
        {QStringLiteral("list"), FloorMode::list},
        {QStringLiteral("LIST"), FloorMode::iso},
        {QStringLiteral("grid"), FloorMode::iso},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("none")).toStdString());
        // Removes what the previous case stored, so that the case without a value really starts
        // with none.
        store->db().exec("DELETE FROM meta WHERE k = 'floor.view'");
        if (c.stored)
            store->setMeta(FloorPage::viewKey, *c.stored);
        FloorPage *page = open();
        EXPECT_EQ(page->state().mode, c.shown);
        for (const FloorMode m : {FloorMode::iso, FloorMode::map, FloorMode::list})
            EXPECT_EQ(page->modeButton(m)->isSelected(), m == c.shown);
        // Showing the page writes nothing.
        EXPECT_EQ(storedView(), c.stored);
    }
    FloorPage *page = open();
    click(page->modeButton(FloorMode::list));
    EXPECT_EQ(storedView(), QStringLiteral("list"));
    // With the row gone, a tap on the button already selected must write it again: the write does
    // not depend on a change of view.
    store->db().exec("DELETE FROM meta WHERE k = 'floor.view'");
    click(page->modeButton(FloorMode::list));
    EXPECT_EQ(storedView(), QStringLiteral("list"));
    // A new page reads back what the last tap stored.
    EXPECT_EQ(open()->state().mode, FloorMode::list);
}

TEST_F(FloorPageTest, AFailedWriteOfTheViewStillSwitchesIt)
{
    device(QStringLiteral("PC 1"));
    FloorPage *page = open();
    // Makes inserts into meta fail, as a locked database would. The page is opened first, so just
    // the tap meets the failure.
    store->db().exec("CREATE TRIGGER no_meta BEFORE INSERT ON meta BEGIN SELECT RAISE(ABORT, 'locked'); END");
    click(page->modeButton(FloorMode::list));
    // The view is switched for this page even though nothing could be stored for the next one.
    EXPECT_EQ(page->state().mode, FloorMode::list);
    EXPECT_TRUE(page->currentView()->isVisible());
    EXPECT_EQ(storedView(), std::nullopt);
}

TEST_F(FloorPageTest, TheIsometricPlaceShowsTheIsometricViewWithoutTheLayoutChip)
{
    device(QStringLiteral("PC 1"));
    FloorPage *page = open();
    EXPECT_EQ(page->state().mode, FloorMode::iso);
    // The page may have no isometric view at all, and the calls below go through this pointer, so
    // the test stops here if it is null.
    ASSERT_NE(page->isoView(), nullptr);
    EXPECT_EQ(page->currentView(), page->isoView());
    EXPECT_TRUE(page->isoView()->isVisible());
    EXPECT_FALSE(page->map()->isVisible());
    EXPECT_TRUE(page->modeButton(FloorMode::iso)->isSelected());
    EXPECT_FALSE(page->layoutChip()->isVisible());
    EXPECT_TRUE(page->tvButton()->isVisible());

    click(page->modeButton(FloorMode::map));
    EXPECT_TRUE(page->layoutChip()->isVisible());
    // The chip turns editing on in both places: the page's state and the map itself.
    click(page->layoutChip());
    EXPECT_TRUE(page->layoutChip()->isSelected());
    EXPECT_TRUE(page->map()->isEditing());
    EXPECT_TRUE(page->map()->editPill()->isVisible());
    // Editing lives on across other views, shown only in the map.
    click(page->modeButton(FloorMode::iso));
    EXPECT_FALSE(page->map()->isVisible());
    EXPECT_TRUE(page->isoView()->isVisible());
    click(page->modeButton(FloorMode::list));
    EXPECT_TRUE(page->tvButton()->isVisible());
    EXPECT_FALSE(page->layoutChip()->isVisible());
    click(page->modeButton(FloorMode::map));
    // The chip was hidden in the two other views but its setting was kept, so the map comes back
    // in editing mode.
    EXPECT_TRUE(page->state().editLayout);
    EXPECT_TRUE(page->map()->isEditing());
}

TEST_F(FloorPageTest, TapsOnRowsAndTilesOpenTheDevicesDashboard)
{
    device(QStringLiteral("PC 1"));
    device(QStringLiteral("PC 2"));
    FloorPage *page = open();
    // The devices whose dashboards are open.
    const auto dashboards = [&] {
        // Dialogs are found by object name and cast without a check, so the name must belong to
        // DashboardDialog alone. Hidden ones are skipped, because a closed dialog may still exist
        // as a widget.
        std::vector<qint64> open;
        for (QWidget *w : host.window.findChildren<QWidget *>(QStringLiteral("deviceDashboard"))) {
            if (w->isVisible())
                open.push_back(static_cast<DashboardDialog *>(w)->dashboard()->state().deviceId());
        }
        return open;
    };
    // Deletes the dialogs at once instead of closing them, so that the next check cannot see one
    // from the step before.
    const auto closeAll = [&] {
        for (QWidget *w : host.window.findChildren<QWidget *>(QStringLiteral("deviceDashboard")))
            delete w;
    };

    click(page->modeButton(FloorMode::list));
    const qint64 second = floor().devices()[1].id;
    // The table takes its mouse events on the viewport, and rowRect() is given in the same
    // coordinates. Row 1 is used so that opening the first device by mistake would fail.
    click(page->table()->viewport(), page->table()->rowRect(1).center());
    EXPECT_EQ(dashboards(), std::vector<qint64>{second});
    closeAll();

    click(page->modeButton(FloorMode::map));
    click(page->map()->tileOf(second));
    EXPECT_EQ(dashboards(), std::vector<qint64>{second});
    closeAll();
    // While the map is edited a tap opens nothing.
    click(page->layoutChip());
    click(page->map()->tileOf(second));
    EXPECT_TRUE(dashboards().empty());
}

TEST_F(FloorPageTest, TheMapDrawsItsTilesHoweverItIsFirstShown)
{
    // Enough devices that a map drawing just some of its tiles would be noticed.
    for (int i = 1; i <= 14; ++i)
        device(QStringLiteral("PC %1").arg(i));
    struct Case
    {
        const char *name;
        const char *stored;
        std::optional<ThemeId> themeBefore; // switched to before the map is shown
        bool pressMap;
        std::optional<ThemeId> themeAfter; // switched to while the map shows
    };
    // Each case reaches the map by another path: through the mode button or straight from the
    // stored view, and with a theme switch before, during or not at all.
    const Case cases[] = {
        {"opened in the table, then the map", "list", std::nullopt, true, std::nullopt},
        {"a theme switch in the table, then the map", "list", ThemeId::braxLight, true, std::nullopt},
        {"opened in the map (a restart)", "map", std::nullopt, false, std::nullopt},
        {"a theme switch on the map", "map", std::nullopt, false, ThemeId::braxLight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the dark theme, as two of the cases leave the light one behind.
        // It is set before the page exists, so the page is built with it.
        switchTheme(ThemeId::braxDark);
        store->setMeta(FloorPage::viewKey, QString::fromLatin1(c.stored));
        FloorPage *page = openInPageArea();
        if (c.themeBefore)
            switchTheme(*c.themeBefore);
        if (c.pressMap)
            click(page->modeButton(FloorMode::map));
        if (c.themeAfter)
            switchTheme(*c.themeAfter);
        ASSERT_TRUE(page->map()->isVisible());
        std::vector<const DeviceTile *> tiles;
        for (const Device &d : floor().devices())
            tiles.push_back(page->map()->tileOf(d.id));
        // Checks that each device has a tile before the pointers are used to read positions from
        // the screen.
        ASSERT_FALSE(std::count(tiles.begin(), tiles.end(), nullptr));
        // More than 200 tinted pixels count as drawn. A tile of 104 by 104 has 10816, so under two
        // percent is enough, while a few stray pixels are not.
        const auto drawn = [&](const QImage &image, const DeviceTile *tile) { return tintedPixels(image, tile) > 200; };
        // The result is left unchecked on purpose: when the wait runs out, the loop below names
        // each tile that is still missing.
        waitFor([&] {
            const QImage image = shown();
            return std::all_of(tiles.begin(), tiles.end(), [&](const DeviceTile *t) { return drawn(image, t); });
        });
        const QImage image = shown();
        for (const DeviceTile *tile : tiles)
            EXPECT_TRUE(drawn(image, tile)) << tile->device().name.toStdString();
    }
    switchTheme(ThemeId::braxDark);
}

TEST_F(FloorPageTest, ANotificationBetweenPressAndReleaseLosesNoTapOrDrag)
{
    device(QStringLiteral("PC 1"));
    const qint64 pc = device(QStringLiteral("PC 2"));
    // The map is stored as the view because the gestures below act on its tiles.
    store->setMeta(FloorPage::viewKey, QStringLiteral("map"));
    FloorPage *page = open();
    // Looks for the pressed device's dashboard in particular; one for another device does not
    // count.
    const auto dashboardOpen = [&] {
        for (QWidget *w : host.window.findChildren<QWidget *>(QStringLiteral("deviceDashboard"))) {
            if (w->isVisible() && static_cast<DashboardDialog *>(w)->dashboard()->state().deviceId() == pc)
                return true;
        }
        return false;
    };
    struct Case
    {
        const char *name;
        bool editing;
        QPoint move; // between press and release, the notification half way
    };
    const Case cases[] = {
        {"a tap", false, QPoint(0, 0)},
        {"a drag while editing", true, QPoint(160, 90)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The chip toggles, so it is pressed just when the current setting differs from what the
        // case needs.
        if (page->state().editLayout != c.editing)
            click(page->layoutChip());
        const Device before = *store->device(pc);
        DeviceTile *tile = page->map()->tileOf(pc);
        // The pointer is followed in global coordinates because the tile moves during a drag. Each
        // event converts the point to the tile's current place.
        QPoint global = tile->mapToGlobal(tile->rect().center());
        QTest::mousePress(tile, Qt::LeftButton, {}, tile->mapFromGlobal(global));
        const auto moveBy = [&](QPoint step) {
            global += step;
            // A move is caused by no button, hence NoButton, but reports the left one as held.
            // Without that the tile could not tell a drag from a hover.
            QMouseEvent move(QEvent::MouseMove, tile->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tile, &move);
        };
        moveBy(c.move / 2);
        // The rebuild falls in the middle of the gesture. The map must keep the pressed tile
        // instead of making a new one, as the release below goes to the same pointer.
        floor().reload();
        // The rest of the way rather than a second half, so the steps add up even for odd
        // distances. Here (160, 90) splits into (80, 45) twice.
        moveBy(c.move - c.move / 2);
        QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->mapFromGlobal(global));
        QApplication::processEvents();
        if (c.editing) {
            EXPECT_FALSE(dashboardOpen());
            // A stored cell shows that the drop was saved, and the larger x that it followed the
            // move to the right.
            EXPECT_TRUE(store->device(pc)->gx.has_value());
            EXPECT_GT(store->device(pc)->x, before.x);
        } else {
            EXPECT_TRUE(dashboardOpen());
            // Removes the tap's dashboard, since the drag case expects none to be open.
            for (QWidget *w : host.window.findChildren<QWidget *>(QStringLiteral("deviceDashboard")))
                delete w;
        }
    }
}
TEST_F(FloorPageTest, TheFourViewButtonsWrapTogether)
{
    device(QStringLiteral("PC 1"));
    FloorPage *page = open();
    // From the page in the smallest window to a wide one.
    for (int width = 600; width <= 1400; width += 6) {
        SCOPED_TRACE(width);
        page->resize(width, 700);
        // Lays the page out at once for the new width, so the positions read below are not those
        // of the previous one.
        page->layout()->activate();
        QApplication::processEvents();
        // Buttons on one line share their top edge. Wherever the first one lands, the other three
        // have to be level with it, so the group may wrap but not split.
        const int top = page->modeButton(FloorMode::iso)->mapTo(page, QPoint(0, 0)).y();
        for (QWidget *button : {static_cast<QWidget *>(page->modeButton(FloorMode::map)),
                                static_cast<QWidget *>(page->modeButton(FloorMode::list)),
                                static_cast<QWidget *>(page->tvButton())})
            ASSERT_EQ(button->mapTo(page, QPoint(0, 0)).y(), top);
    }
}


TEST_F(FloorPageTest, MapTilesKeepTheirSizeAndSpacingAtEveryWindowSize)
{
    // Four rows of six as new devices are placed.
    for (int i = 1; i <= 24; ++i)
        device(QStringLiteral("PC %1").arg(i));
    store->setMeta(FloorPage::viewKey, QStringLiteral("map"));
    FloorPage *page = open();
    // Turns on layout editing so that the hint pill shows, since the tiles have to keep clear of
    // it.
    click(page->layoutChip());
    // The page in the window at its least, its first and a large size.
    struct Case
    {
        const char *name;
        QSize page;
    };
    const Case cases[] = {
        {"1280 x 800", QSize(1014, 678)},
        {"1040 x 680", QSize(774, 558)},
        {"1920 x 1080", QSize(1654, 958)},
    };
    // Measures with the text style expected for the hint under a free tile, so the fit is checked
    // against real glyph widths.
    const QFontMetricsF idle(appTextStyle(11.5).font());
    std::optional<QSize> first;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page->resize(c.page);
        QApplication::processEvents();
        const QRect hint = page->map()->editPill()->geometry();
        ASSERT_TRUE(page->map()->editPill()->isVisible());
        std::vector<QRect> tiles;
        for (const Device &d : floor().devices()) {
            const DeviceTile *tile = page->map()->tileOf(d.id);
            tiles.push_back(tile->geometry());
            EXPECT_FALSE(tile->geometry().intersects(hint)) << d.name.toStdString();
        }
        if (!first)
            first = tiles.front().size();
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_NEAR(tiles[i].width(), first->width(), 3);
            EXPECT_NEAR(tiles[i].height(), first->height(), 1);
            // The muted line under a free tile fits between its paddings.
            EXPECT_LE(idle.horizontalAdvance(DeviceTile::startHint), tiles[i].width() - 2 * 12 - 4);
            // Starting at i + 1 compares each pair once, 276 pairs for 24 tiles. Growing one tile
            // by 2 pixels on each side demands a gap of at least 2 empty pixels: with a right edge
            // at 100, a neighbour in the row may start at 103.
            for (std::size_t j = i + 1; j < tiles.size(); ++j)
                EXPECT_FALSE(tiles[i].adjusted(-2, -2, 2, 2).intersects(tiles[j])) << i << " " << j;
        }
    }
}

TEST_F(FloorPageTest, ANewSecondRepaintsOnlyTheTimeCellsOfRunningRows)
{
    hourly();
    const qint64 pc = device(QStringLiteral("PC 1"));
    session(pc, 600, 60, QStringLiteral("سارا"));
    device(QStringLiteral("PC 2"));
    store->setMeta(FloorPage::viewKey, QStringLiteral("list"));
    FloorPage *page = open();
    FloorTable *table = page->table();
    ASSERT_TRUE(waitFor([&] { return table->viewport()->isVisible(); }));
    // Lets the first full paint finish before the log starts, so that the log holds just what the
    // ticks cause.
    QApplication::processEvents();
    PaintLog log(table->viewport());

    advance(1);
    ASSERT_TRUE(waitFor([&] { return !log.regions.empty(); }));
    QApplication::processEvents();
    EXPECT_EQ(table->rows()[0].time, QStringLiteral("۰۰:۱۰:۰۱"));
    // The running row's time cell (to a pixel of rounding), nothing of the
    // idle row below it.
    const QRect running = table->rowRect(0).adjusted(0, -1, 0, 1);
    const QRect idle = table->rowRect(1).adjusted(0, 2, 0, 0);
    const QRect painted = log.all().boundingRect();
    EXPECT_TRUE(running.contains(painted));
    // A wider region would mean that a neighbouring cell was painted too. The same limit is used
    // below to show that the amount has joined.
    EXPECT_LE(painted.width(), 112);
    EXPECT_FALSE(log.all().intersects(idle));

    // At a quarter hour's turn the amount moves on too: its cell joins.
    log.regions.clear();
    // 601 seconds become 901, one past the quarter hour at 900, so the amount changes. The session
    // still has about 45 minutes left, so its state does not change with it.
    advance(5 * 60);
    ASSERT_TRUE(waitFor([&] { return !log.regions.empty(); }));
    QApplication::processEvents();
    EXPECT_GT(log.all().boundingRect().width(), 112);
    // The wider repaint must still stay inside the running row.
    EXPECT_TRUE(running.contains(log.all().boundingRect()));
    EXPECT_FALSE(log.all().intersects(idle));
}
