/*
 * Drives the shell in a host window: page changes by click and by callback, their animation, the
 * session count, toasts, updates, and overlays above the title bar. A test that needs a shell
 * calls makeShell after preparing any saved preference or scripted answer that the boot has to
 * meet. It then acts through clicks or direct calls and reads the outcome from the sidebar, top
 * bar, page area or toast. Page changes are animated and old pages are deleted later, so settle
 * comes before any check that needs the change finished. Store writes go through floor().run,
 * where std::nullopt means success.
 */
#include "features/shell/brax_shell.h"

#include "core/live_sync.h"
#include "core/site_booking.h"
#include "core/theme_controller.h"
#include "core/updater.h"
#include "core/usage_tracker.h"
#include "features/common/app_dialog.h"
#include "features/common/dialogs.h"
#include "features/common/pill.h"
#include "features/dashboard/device_dashboard.h"
#include "features/shell/nav_item.h"
#include "features/shell/page_stack.h"
#include "features/shell/shell_sidebar.h"
#include "features/shell/top_bar.h"
#include "tests/features/shell_fixture.h"
#include "ui/kit/text_view.h"
#include "ui/title_bar/caption_button.h"
#include "ui/title_bar/title_bar.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Adds a shell to the base fixture. The pointer is raw and is not cleared when a test deletes the
// shell to see what happens without it, so nothing may use it after that.
class BraxShellTest : public ShellTest
{
protected:
    // The order matters: bootOpen runs before app is dereferenced, and the window gets its size
    // before the shell copies the window's rect. A shell made first would keep the old geometry.
    void makeShell(QSize size = QSize(1280, 800))
    {
        bootOpen();
        host->window.resize(size);
        shell = new BraxShell(*app, &host->window);
        shell->setGeometry(host->window.rect());
        host->show();
    }

    // QTest delivers the click straight to the given widget without looking for what lies on top
    // of it. Processing events afterwards lets queued work finish before the caller checks
    // anything.
    static void click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    // Ends a running page change.
    void settle()
    {
        // Jumps the animation to its end instead of waiting for it in real time.
        if (shell->pageArea()->isChanging())
            shell->pageArea()->animation()->setCurrentTime(PageStack::slideMs);
        // Widgets released with deleteLater need this explicit call: processEvents does not
        // deliver deferred deletes posted at the same event loop level.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts a session on the n-th device of a fresh hall of three PCs.
    qint64 startOn(std::size_t n)
    {
        // Needs threePcs first, since the index is not checked. The check is an EXPECT because a
        // fatal assertion cannot be used in a function that returns a value; if the run fails
        // before a session starts, the id stays 0.
        qint64 id = 0;
        EXPECT_EQ(floor().run([&] {
            const Device d = floor().devices()[n];
            id = store().startSession(std::nullopt, d.id, std::nullopt, *floor().tariffFor(d));
        }),
                  std::nullopt);
        return id;
    }

    // The arguments are the number of PCs, their hourly price, the number of consoles and theirs,
    // so this makes three PCs at 50,000 and no console.
    void threePcs()
    {
        EXPECT_EQ(floor().run([&] { quickSetupHall(store(), 3, 50000, 0, 0); }), std::nullopt);
    }

    // Searches all descendants of the window and gives null when no dialog is there, which tests
    // use to show that nothing was asked.
    AppDialog *openDialog() const { return host->window.findChild<AppDialog *>(); }

    BraxShell *shell = nullptr;
};

} // namespace

// One click has to move four things together: the current page, the page widget, the top bar's
// label and the selected entry. The entry left behind must lose its selection.
TEST_F(BraxShellTest, StartsOnTheDashboardAndNavigatesByTheSidebar)
{
    makeShell();
    EXPECT_EQ(shell->page(), Page::dashboard);
    EXPECT_EQ(shell->currentPage()->objectName(), QStringLiteral("dashboard-page"));
    EXPECT_EQ(shell->topBar()->label()->text(), QStringLiteral("داشبورد"));
    EXPECT_TRUE(shell->sidebar()->item(Page::dashboard)->isSelected());

    click(shell->sidebar()->item(Page::devices));
    settle();
    EXPECT_EQ(shell->page(), Page::devices);
    EXPECT_EQ(shell->topBar()->label()->text(), QStringLiteral("دستگاه\u200cها"));
    EXPECT_TRUE(shell->sidebar()->item(Page::devices)->isSelected());
    EXPECT_FALSE(shell->sidebar()->item(Page::dashboard)->isSelected());

    // The current page again builds nothing new.
    QWidget *page = shell->currentPage();
    // Comparing the widget's address shows that the page was not rebuilt. There is no settle here,
    // so a needlessly started change would still be running at the check below.
    click(shell->sidebar()->item(Page::devices));
    EXPECT_EQ(shell->currentPage(), page);
    EXPECT_FALSE(shell->pageArea()->isChanging());
}

// Needs no shell, as the page list is static data. The comparison works both ways: a plural
// without the joiner fails, and so does a joiner in a label that is not a plural.
TEST_F(BraxShellTest, PageLabelsJoinTheirPluralWithANonJoiner)
{
    const QString zwnj(QChar(0x200C));
    for (const PageEntry &entry : shellPages()) {
        const bool plural = entry.label.endsWith(QStringLiteral("ها"));
        EXPECT_EQ(entry.label.contains(zwnj), plural) << entry.label.toStdString();
        if (plural) {
            EXPECT_TRUE(entry.label.endsWith(zwnj + QStringLiteral("ها")));
        }
    }
    // Positions in this list are the numbers navigate takes, so moving an entry changes where
    // callers land: 7 has to stay the devices page, which the dashboard's welcome view asks for by
    // that number.
    EXPECT_EQ(shellPages().size(), 10u);
    EXPECT_EQ(shellPages()[4].page, Page::register_);
    EXPECT_EQ(shellPages()[7].page, Page::devices);
}

TEST_F(BraxShellTest, TheNavigationCallbacksOpenTheirPages)
{
    makeShell();
    struct Case
    {
        std::function<void()> go;
        Page expected;
    };
    // The cases run in order on one shell. With ten pages the valid indexes are 0 to 9; 42 and -1
    // come after the return to the dashboard and must end there too, without reading past the
    // list.
    const Case cases[] = {
        {[&] { shell->navigate(1); }, Page::floor},
        {[&] { shell->navigate(7); }, Page::devices},
        {[&] { shell->floorNavigate(QStringLiteral("register")); }, Page::register_},
        {[&] { shell->floorNavigate(QStringLiteral("management")); }, Page::settings},
        {[&] { shell->navigate(0); }, Page::dashboard},
        {[&] { shell->navigate(42); }, Page::dashboard},
        {[&] { shell->navigate(-1); }, Page::dashboard},
    };
    for (const Case &c : cases) {
        c.go();
        settle();
        EXPECT_EQ(shell->page(), c.expected);
        EXPECT_EQ(shell->topBar()->page(), c.expected);
    }
}

TEST_F(BraxShellTest, AgentsPageShowsItsEmptyStateWithoutTheAgentLink)
{
    makeShell();
    ASSERT_NE(app->agents(), nullptr);
    shell->setPage(Page::agents);
    settle();
    // Takes the first TextView found in the page, or an empty string when there is none, so
    // front() is not called on an empty list.
    const auto emptyText = [](QWidget *page) {
        const auto texts = page->findChildren<TextView *>();
        return texts.isEmpty() ? QString() : texts.front()->text();
    };
    const QString text = QStringLiteral("ایجنتها در این حالت فعال نیست");
    EXPECT_NE(emptyText(shell->currentPage()), text);
    delete shell;

    // Without the link (no gamenet open) the page says so.
    bool done = false;
    // Logging out completes through a callback, so the test spins until it has run. The agent link
    // is gone after that, which is why the shell with its open agents page is deleted beforehand.
    app->logout(nullptr, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_EQ(app->agents(), nullptr);
    // With no gamenet open, the page gets a store and floor controller of its own. The page is
    // declared last and so destroyed first, before the controller and the store it was given.
    auto hall = BraxStore::openFile(home.filePath(QStringLiteral("other.db")));
    FloorController other(*hall);
    std::unique_ptr<QWidget> page(createPage(Page::agents, PageContext{*app, other, {}, {}, TvInfo()}));
    EXPECT_EQ(emptyText(page.get()), text);
}

// A page is built before the shell commits to it. If building fails, the page, the selection and
// the top bar must all stay on devices, and a toast tells the user.
TEST_F(BraxShellTest, APageThatFailsToBuildLeavesTheShellWhereItWas)
{
    makeShell();
    threePcs();
    click(shell->sidebar()->item(Page::devices));
    settle();
    // A QPointer turns null if the page is deleted, so the later comparison cannot match a stale
    // address.
    QPointer<QWidget> devices = shell->currentPage();
    // The dashboard's day figures read the sales table.
    store().db().exec("ALTER TABLE sales RENAME TO sales_away");
    click(shell->sidebar()->item(Page::dashboard));
    settle();
    EXPECT_EQ(shell->page(), Page::devices);
    EXPECT_EQ(shell->currentPage(), devices.data());
    EXPECT_FALSE(shell->pageArea()->isChanging());
    EXPECT_TRUE(shell->sidebar()->item(Page::devices)->isSelected());
    EXPECT_FALSE(shell->sidebar()->item(Page::dashboard)->isSelected());
    EXPECT_EQ(shell->topBar()->page(), Page::devices);
    EXPECT_EQ(toastText(), QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"));

    // Once the page can be built, the same entry opens it.
    store().db().exec("ALTER TABLE sales_away RENAME TO sales");
    // The failed attempt must not have marked the dashboard as current. A click on the current
    // page builds nothing, so this one would then be ignored.
    click(shell->sidebar()->item(Page::dashboard));
    settle();
    EXPECT_EQ(shell->page(), Page::dashboard);
    EXPECT_EQ(shell->currentPage()->objectName(), QStringLiteral("dashboard-page"));
    EXPECT_TRUE(shell->sidebar()->item(Page::dashboard)->isSelected());
    EXPECT_EQ(shell->topBar()->page(), Page::dashboard);
}

TEST_F(BraxShellTest, APageChangeShowsBothPagesThenDropsTheOldOne)
{
    makeShell();
    QPointer<QWidget> dashboard = shell->currentPage();
    shell->setPage(Page::settings);
    PageStack *area = shell->pageArea();
    ASSERT_TRUE(area->isChanging());
    EXPECT_EQ(area->outgoing(), dashboard.data());
    EXPECT_EQ(area->animation()->duration(), 260);

    // Setting the time by hand pins the animation to an exact frame, so the expected values do not
    // depend on how fast the test runs.
    area->animation()->setCurrentTime(0);
    // The new page starts lower by 1.5% of the area's height, for example 10.5 pixels in an area
    // 700 high, and fully transparent, while the old page is still opaque.
    const qreal shift = area->height() * 0.015;
    EXPECT_NEAR(area->look().inShift, shift, 0.01);
    EXPECT_NEAR(area->look().inOpacity, 0, 1e-6);
    EXPECT_NEAR(area->look().outOpacity, 1, 1e-6);

    // Halfway: the old page linear, the new one ahead on its ease-out curve.
    area->animation()->setCurrentTime(130);
    // 130 of 260 ms is half way. The old page has lost half its opacity and moved half the shift,
    // while the new page's eased opacity is already past 0.75.
    EXPECT_NEAR(area->look().outOpacity, 0.5, 0.01);
    EXPECT_NEAR(area->look().outShift, shift / 2, 0.01);
    EXPECT_GT(area->look().inOpacity, 0.75);

    settle();
    EXPECT_FALSE(area->isChanging());
    EXPECT_TRUE(dashboard.isNull());
    EXPECT_TRUE(shell->currentPage()->isVisible());
    EXPECT_EQ(shell->currentPage()->objectName(), QStringLiteral("settings-page"));
}

// Follows the count through a session's life: two started give 2, pausing one leaves 2, closing it
// gives 1. The loop at the end makes sure the number is not shown on any other entry.
TEST_F(BraxShellTest, TheFloorEntryCountsOpenSessionsAndNoOtherEntryHasACount)
{
    makeShell();
    threePcs();
    NavItem *floorItem = shell->sidebar()->item(Page::floor);
    EXPECT_EQ(floorItem->count(), 0);
    const qint64 first = startOn(0);
    startOn(1);
    EXPECT_EQ(floorItem->count(), 2);
    // Paused sessions count too.
    EXPECT_EQ(floor().run([&] { store().pauseSession(first); }), std::nullopt);
    EXPECT_EQ(floorItem->count(), 2);
    EXPECT_EQ(floor().run([&] {
        // The session is read inside the same run that closes it, so the cash part equals what it
        // owes at the fixture's present time.
        const SessionRow s = *store().session(first);
        store().closeSession(first, std::nullopt, 0, QString(), {PaymentPart{PayMethod::cash, s.amountAt(clock.now())}});
    }),
              std::nullopt);
    EXPECT_EQ(floorItem->count(), 1);
    for (const PageEntry &entry : shellPages())
        if (entry.page != Page::floor) {
            EXPECT_EQ(shell->sidebar()->item(entry.page)->count(), 0);
        }
}

TEST_F(BraxShellTest, SettingsStaysAtTheBottomOutsideTheScrollingList)
{
    // 500 pixels is lower than the real window allows, chosen so that the list overflows and has
    // something to scroll.
    makeShell(QSize(1040, 500));
    Sidebar *sidebar = shell->sidebar();
    NavItem *settings = sidebar->item(Page::settings);
    EXPECT_FALSE(sidebar->list()->isAncestorOf(settings));
    QScrollBar *bar = sidebar->list()->verticalScrollBar();
    // Without this guard a list that fits would have a maximum of 0, scrolling would do nothing,
    // and the position check below would pass without proving anything.
    ASSERT_GT(bar->maximum(), 0) << "the list should not fit";
    const int before = settings->mapTo(sidebar, QPoint()).y();
    bar->setValue(bar->maximum());
    EXPECT_EQ(settings->mapTo(sidebar, QPoint()).y(), before);
    // The entry's lower edge must lie within 20 pixels of the sidebar's bottom.
    EXPECT_GE(before + settings->height(), sidebar->height() - 20);
}

TEST_F(BraxShellTest, TheSidebarNamesTheOpenGamenet)
{
    makeShell();
    EXPECT_EQ(shell->sidebar()->gamenetName()->text(), QString::fromUtf8("گیم‌نت آرنا"));
    const TvInfo tv = shell->tvInfo();
    EXPECT_EQ(tv.gamenetId, QStringLiteral("g1"));
    EXPECT_EQ(tv.name, QString::fromUtf8("گیم‌نت آرنا"));
    EXPECT_EQ(tv.weather, app->weather());
}

TEST_F(BraxShellTest, TheOfflinePillFollowsTheGateOnEveryPage)
{
    // Has to be saved before makeShell, because the boot inside it is what looks for a gamenet to
    // fall back on.
    prefs->setString(QStringLiteral("brax.gamenetId"), QStringLiteral("g1"));
    // The list gets no answer: the gate runs on the saved gamenet.
    standin.http().script("GET", QStringLiteral("/brax/gamenets"), HttpResponse::dropConnection(), -1);
    makeShell();
    ASSERT_TRUE(app->gate().offline());
    for (Page page : {Page::dashboard, Page::tariffs, Page::settings}) {
        shell->setPage(page);
        settle();
        EXPECT_TRUE(shell->topBar()->offlinePill()->isVisible());
        EXPECT_EQ(shell->topBar()->offlinePill()->label(), QStringLiteral("حالت آفلاین"));
    }
    EXPECT_EQ(shell->tvInfo().gamenetId, QStringLiteral("g1"));
    // Only the id was saved, so with no answer from the list a general word stands in for the
    // gamenet's real name.
    EXPECT_EQ(shell->tvInfo().name, QStringLiteral("گیمنت"));

    // With the scripts gone the list answers again. Running the gate once more must hide the pill
    // on the page already open, with no page change to refresh it.
    standin.http().clearScripts();
    bool done = false;
    app->gate().start(nullptr, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(app->gate().offline());
    EXPECT_FALSE(shell->topBar()->offlinePill()->isVisible());
}

TEST_F(BraxShellTest, FloorNoticesBecomeToastsWhileTheShellExists)
{
    makeShell();
    struct Case
    {
        FloorNotice notice;
        ToastKind kind;
        QString icon;
    };
    // The flag in the notice chooses the look: true gives an error toast with the alarm icon,
    // false an information toast with the hourglass.
    const Case cases[] = {
        {{QStringLiteral("وقت تمام شد"), true}, ToastKind::error, QStringLiteral("alarm")},
        {{QStringLiteral("پنج دقیقه مانده"), false}, ToastKind::info, QStringLiteral("hourglass_bottom")},
    };
    for (const Case &c : cases) {
        floor().addNotice(c.notice);
        ASSERT_TRUE(spinUntil([&] { return toastText() == c.notice.text; }));
        EXPECT_EQ(Toast::current()->kind(), c.kind);
        EXPECT_EQ(Toast::current()->icon(), c.icon);
    }

    // Deleting the shell must end its link to the floor. The short wait gives a toast time to
    // appear if the link were still there, and the comparison is by text because the toast from
    // the loop may still be on screen.
    delete shell;
    floor().addNotice({QStringLiteral("بعد از شل"), true});
    QTest::qWait(20);
    EXPECT_NE(toastText(), QStringLiteral("بعد از شل"));
}

// Calls showBooking directly, without the live link, to check the wording alone. The seat count 3
// has to come out as a Persian digit.
TEST_F(BraxShellTest, ABookingToastNamesTheUserSeatsAndGroup)
{
    makeShell();
    SiteBooking booking;
    booking.user = QStringLiteral("رضا");
    booking.seats = 3;
    booking.group = QStringLiteral("VIP");
    shell->showBooking(booking);
    EXPECT_EQ(toastText(), QStringLiteral("رزرو تازه از سایت: رضا، ۳ دستگاه VIP"));
    EXPECT_EQ(Toast::current()->kind(), ToastKind::success);
    EXPECT_EQ(Toast::current()->icon(), QStringLiteral("event_available"));
}

// Having devices is not enough to be asked; open sessions are. With none, runUpdate opens no
// dialog, and with two the message starts with that number.
TEST_F(BraxShellTest, AnUpdateAsksFirstOnlyWhileSessionsAreOpen)
{
    makeShell();
    threePcs();
    shell->runUpdate();
    EXPECT_EQ(openDialog(), nullptr);

    startOn(0);
    startOn(2);
    shell->runUpdate();
    AppDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QString message;
    // The dialog holds several texts, so the message is picked by a phrase inside it. If none
    // matches, message stays empty and the check after the loop fails.
    for (TextView *t : dialog->findChildren<TextView *>())
        if (t->text().contains(QStringLiteral("نشست الان باز است")))
            message = t->text();
    EXPECT_TRUE(message.startsWith(QStringLiteral("۲ نشست الان باز است."))) << message.toStdString();
    dialog->pop(false);
}

// The open session makes the route visible: the confirm dialog belongs to the shell's update
// action, so its appearance shows that the banner's button went through that action.
TEST_F(BraxShellTest, TheUpdateBannerRunsTheShellsUpdateAction)
{
    makeShell();
    threePcs();
    startOn(0);
    Updater &updater = *app->updater();
    UpdateManifest manifest;
    manifest.version = QStringLiteral("1.14.0");
    updater.setManifest(manifest);
    updater.setStatus(UpdateStatus::available);
    auto *button = host->window.findChild<QWidget *>(QStringLiteral("update-now"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    click(button);
    // With a session open the shell's action asks before updating.
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->pop(false);
}

TEST_F(BraxShellTest, EntriesLightUpUnderThePointerWithTheHandCursor)
{
    makeShell();
    NavItem *item = shell->sidebar()->item(Page::buffet);
    EXPECT_EQ(item->cursor().shape(), Qt::PointingHandCursor);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The enter event is sent by hand, so the result does not depend on where the real pointer is.
    // The hovered flag changes at once, while the look still has to be below 1 to prove that it
    // fades in.
    QCoreApplication::sendEvent(item, &enter);
    EXPECT_TRUE(item->isHovered());
    EXPECT_LT(item->hoverLook(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->hoverLook() > 0.999; }, 2000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(item, &leave);
    EXPECT_FALSE(item->isHovered());

    // Selecting animates the fill in.
    shell->setPage(Page::buffet);
    // As with hovering, the state switches immediately and only the fill takes time.
    EXPECT_TRUE(item->isSelected());
    EXPECT_LT(item->selectedLook(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->selectedLook() > 0.999; }, 2000));
}

TEST_F(BraxShellTest, ANewSiteBookingShowsAsAToast)
{
    makeShell();
    LiveSync *live = app->liveSync();
    ASSERT_NE(live, nullptr);
    // Runs one refresh and waits for its callback. A failed assertion in here leaves only the
    // lambda, not the test.
    const auto poll = [&] {
        bool done = false;
        live->refreshBookings([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    };
    const nlohmann::json first{{"id", "b1"}, {"group", "VIP"}, {"seats", 1}, {"user", "نیما"}};
    standin.setBookings(QStringLiteral("g1"), nlohmann::json::array({first}));
    poll();
    // The first answer only sets the baseline: bookings already there when the app starts looking
    // are not announced.
    EXPECT_EQ(toastText(), QString());

    // The second answer repeats b1 next to b2, and the toast must be about b2, the one not seen
    // before.
    const nlohmann::json second{{"id", "b2"}, {"group", "PS5"}, {"seats", 2}, {"user", "سارا"}};
    standin.setBookings(QStringLiteral("g1"), nlohmann::json::array({first, second}));
    poll();
    EXPECT_EQ(toastText(), QStringLiteral("رزرو تازه از سایت: سارا، ۲ دستگاه PS5"));
}

TEST_F(BraxShellTest, TheUsageTrackerCountsMinutesOnlyWhileTheWindowShows)
{
    makeShell();
    UsageTracker &usage = app->usage();
    // The default of -1 keeps a missing key apart from a real count of 0.
    const auto minutes = [&] { return usage.reportBody(clock.now().date(), clock.now()).value("activeMinutes", -1); };
    ASSERT_EQ(minutes(), 0);
    usage.countMinute();
    EXPECT_EQ(minutes(), 1);
    host->window.hide();
    usage.countMinute();
    EXPECT_EQ(minutes(), 1);
    // The window is shown again before the shell goes, so the missing shell is the only reason
    // left for the minute not to count.
    host->window.show();
    delete shell;
    usage.countMinute();
    EXPECT_EQ(minutes(), 1);
}

TEST_F(BraxShellTest, PagesKeepClearOfTheAreasBleedUnlessTheyClaimIt)
{
    makeShell();
    PageStack *area = shell->pageArea();
    // Gives the page's rectangle in the area's own coordinates, so it can be compared with the
    // area's rect directly.
    const auto placed = [&] { return QRect(shell->currentPage()->mapTo(area, QPoint(0, 0)), shell->currentPage()->size()); };
    // The dashboard keeps its own padding and takes the whole area.
    EXPECT_EQ(placed(), area->rect());
    shell->setPage(Page::tariffs);
    settle();
    // Other pages are inset by the bleed on each side, so they end up twice that amount narrower
    // and lower than the area.
    const int b = PageStack::bleed;
    EXPECT_EQ(placed(), area->rect().adjusted(b, b, -b, -b));
}

// A dialog or a device's dashboard dims the whole window, the title bar too:
// a click on the title bar's theme button switches the theme and leaves the
// dialog or dashboard open, instead of being taken as a tap outside it.
TEST_F(BraxShellTest, TheTitleBarAnswersUnderAnOpenDialogOrDashboard)
{
    makeShell();
    threePcs();
    struct Case
    {
        const char *name;
        std::function<QWidget *()> open;
    };
    // Both overlays run through the same steps in one window, so the first must be closed before
    // the second opens.
    const Case cases[] = {
        {"confirm dialog",
         [&]() -> QWidget * {
             showConfirmDialog(shell, QStringLiteral("بستن صندوق؟"), QStringLiteral("پیام"),
                               QStringLiteral("ببند و ثبت کن"), [](bool) {});
             return openDialog();
         }},
        {"device dashboard",
         [&]() -> QWidget * {
             showDeviceDashboard(shell, floor(), floor().devices().front(), nullptr);
             return host->window.findChild<QWidget *>(QStringLiteral("deviceDashboard"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Closing may delete the overlay, and a QPointer then reads as null instead of dangling.
        QPointer<QWidget> overlay = c.open();
        ASSERT_TRUE(overlay);
        QCoreApplication::processEvents();
        CaptionButton *theme = shell->titleBar()->themeButton();
        const QPoint at = theme->mapTo(&host->window, theme->rect().center());
        // What the pointer meets there is the overlay's dimmed barrier.
        QWidget *top = host->window.childAt(at);
        ASSERT_TRUE(top);
        ASSERT_NE(top, theme);
        const ThemeId before = host->controller.id();
        // The click goes to the topmost widget at that point, as a real one would. Sending it to
        // the theme button itself would bypass the barrier whose behaviour is being tested.
        QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(&host->window, at));
        QCoreApplication::processEvents();
        EXPECT_NE(host->controller.id(), before);
        host->scope->blendAnimation()->setCurrentTime(PaletteScope::blendMs);
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->isVisible());
        // A tap elsewhere on the barrier still closes it.
        QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(&host->window, QPoint(640, 790)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleted and merely hidden both count as closed.
        EXPECT_TRUE(!overlay || !overlay->isVisible());
    }
}
