#include "features/gate/app_flow.h"

#include "core/store.h"
#include "core/updater.h"
#include "features/gate/db_error.h"
#include "features/gate/gamenet_picker.h"
#include "features/gate/gamenet_tile.h"
#include "features/gate/login_screen.h"
#include "features/gate/must_update.h"
#include "features/gate/no_gamenets.h"
#include "features/shell/brax_shell.h"
#include "features/shell/top_bar.h"
#include "features/update/update_banner.h"
#include "tests/features/flow_fixture.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"
#include "ui/motion/progress_line.h"
#include "ui/title_bar/title_bar.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QPointer>

namespace {

using Screen = AppFlow::Screen;
const QString listRoute = QStringLiteral("/brax/gamenets");
const QString refreshRoute = QStringLiteral("/auth/refresh");
// Tests set this preference before makeApp to play a returning user, and read it back to see what
// a pick or a sign-out left there.
const QString savedKey = QStringLiteral("brax.gamenetId");

class AppFlowTest : public FlowTest
{
};

} // namespace

// A quick restore still shows the splash for its 700 ms; then the flow shows
// the screen the sign-in and the gate call for.
TEST_F(AppFlowTest, TheSplashHoldsItsTimeThenTheGateDecides)
{
    struct Case
    {
        const char *name;
        QString account; // whose refresh token is stored; empty: none
        QString saved;   // "brax.gamenetId"
        std::optional<HttpResponse> list;
        std::optional<HttpResponse> refresh;
        Screen screen;
        QString openId;
        bool offline;
    };
    // The saved id separates the two list failures: with none the flow can only show the picker
    // and its error, with "hall-approved" it opens that hall offline. A dropped connection and a
    // 503 at the refresh end alike for "one-hall": the shell opens and the gate counts as offline.
    const std::vector<Case> cases = {
        {"nothing stored: sign-in", {}, {}, {}, {}, Screen::signIn, {}, false},
        {"an account without gamenets", "none", {}, {}, {}, Screen::noGamenets, {}, false},
        {"one gamenet opens by itself", "one", {}, {}, {}, Screen::shell, "one-hall", false},
        {"three gamenets, none saved: the picker", "three", {}, {}, {}, Screen::picker, {}, false},
        {"the saved one of three opens", "three", "hall-rejected", {}, {}, Screen::shell, "hall-rejected", false},
        {"list failing at the first start: the picker with the error", "three", {},
         HttpResponse::html(500, "<h1>x</h1>"), {}, Screen::picker, {}, true},
        {"list failing with a saved gamenet: offline shell", "three", "hall-approved",
         HttpResponse::html(500, "<h1>x</h1>"), {}, Screen::shell, "hall-approved", true},
        {"no connection with a saved gamenet: offline shell", "one", "one-hall", {}, HttpResponse::dropConnection(),
         Screen::shell, "one-hall", true},
        {"server error at restore with a saved gamenet: offline shell", "one", "one-hall", {},
         HttpResponse::html(503, "<h1>x</h1>"), Screen::shell, "one-hall", true},
    };
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The window goes before the app, because the flow is its child and holds a reference to
        // the app. The other order would leave the flow pointing at a dead object.
        host.reset();
        app.reset();
        // SetUp runs once for the whole table, so scripted replies and the saved id must be
        // cleared by hand. Otherwise a 500 scripted for one case would also fail the list of the
        // next.
        standin.http().clearScripts();
        prefs->remove(savedKey);
        if (!c.saved.isEmpty())
            prefs->setString(savedKey, c.saved);
        // A count of -1 keeps the reply in force for repeated requests, so a retry inside the flow
        // meets the same failure.
        if (c.list)
            standin.http().script("GET", listRoute, *c.list, -1);
        if (c.refresh)
            standin.http().script("POST", refreshRoute, *c.refresh, -1);
        makeApp(c.account);
        // The first case keeps the real splash time.
        startFlow(first ? AppFlow::minSplashMs : 20);
        // Checked before the first wait: however quick the restore is, the flow begins on the
        // splash, even with the 20 ms of the later cases.
        EXPECT_EQ(flow->screen(), Screen::splash);
        ASSERT_TRUE(waitFor(c.screen));
        if (first) {
            // waitFor passes only once the flow is ready, so the time is final here. There is no
            // upper bound, since a slow machine may take longer.
            EXPECT_GE(flow->readyAfterMs(), AppFlow::minSplashMs);
        }
        first = false;
        // The expected id is empty where no shell opens, so for the picker these two lines also
        // prove that nothing was opened behind it.
        EXPECT_EQ(app->openGamenetId(), c.openId);
        EXPECT_EQ(flow->shellKey(), c.openId);
        EXPECT_EQ(app->gate().offline(), c.offline);
        // The title bar stands over every screen but the shell, which has its own.
        EXPECT_EQ(flow->titleBar()->isVisible(), c.screen != Screen::shell);
        if (c.screen == Screen::shell) {
            auto *shell = screenAs<BraxShell>();
            ASSERT_NE(shell, nullptr);
            EXPECT_EQ(shell->topBar()->findChild<QWidget *>(QStringLiteral("offline-pill"))->isVisible(), c.offline);
        }
        if (c.screen == Screen::picker) {
            auto *picker = screenAs<GamenetPicker>();
            ASSERT_NE(picker, nullptr);
            // In this table a scripted list is a failing one, so has_value() stands for "the error
            // shows": no tiles with it, three without. A picker case with a scripted list that
            // works would need its own expectation.
            EXPECT_EQ(picker->errorLine()->isVisible(), c.list.has_value());
            EXPECT_EQ(picker->tiles().size(), c.list ? 0u : 3u);
        }
    }
}

// The picker lists the account's gamenets in the server's order, each status
// with its line; a pick opens that gamenet whatever its status.
TEST_F(AppFlowTest, SignInPickAndSwitchBuildANewShellPerGamenet)
{
    // Without an account no refresh token is stored, so the flow has to stop at the sign-in.
    makeApp();
    startFlow();
    ASSERT_TRUE(waitFor(Screen::signIn));
    auto *login = screenAs<LoginScreen>();
    login->identifierText()->setText(QString::fromLatin1(CloudStandin::threeGamenetsEmail));
    login->passwordText()->setText(QString::fromLatin1(CloudStandin::demoPassword));
    click(login->signInButton());
    ASSERT_TRUE(waitFor(Screen::picker));

    auto *picker = screenAs<GamenetPicker>();
    EXPECT_EQ(picker->introLine()->text(), GamenetPicker::introFor(QStringLiteral("مدیر سه سالن")));
    const auto tiles = picker->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    const QStringList ids = {tiles[0]->gamenet().id, tiles[1]->gamenet().id, tiles[2]->gamenet().id};
    EXPECT_EQ(ids, QStringList({"hall-approved", "hall-pending", "hall-rejected"}));
    // The approved gamenet has no status text; the pending and the rejected one each have their
    // own.
    EXPECT_EQ(GamenetTile::statusText(tiles[0]->gamenet().status), QString());
    EXPECT_EQ(GamenetTile::statusText(tiles[1]->gamenet().status), QStringLiteral("در انتظار تأیید تاورین"));
    EXPECT_EQ(GamenetTile::statusText(tiles[2]->gamenet().status), QStringLiteral("توسط تاورین رد شده"));

    click(tiles[1]);
    ASSERT_TRUE(waitFor(Screen::shell));
    // A QPointer turns null when its widget is destroyed, which the check after the second pick
    // relies on.
    QPointer<QWidget> firstShell = flow->current();
    EXPECT_EQ(flow->shellKey(), QStringLiteral("hall-pending"));
    EXPECT_EQ(prefs->getString(savedKey), QStringLiteral("hall-pending"));

    // Back to the picker from the shell, then another gamenet: a new shell.
    bool switched = false;
    // The switch reports its end through the callback. The flag is captured by reference, so the
    // test has to see it set before it goes on.
    app->gate().switchGamenet(nullptr, [&] { switched = true; });
    ASSERT_TRUE(spinUntil([&] { return switched; }));
    ASSERT_TRUE(waitFor(Screen::picker));
    click(screenAs<GamenetPicker>()->tiles()[2]);
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_EQ(flow->shellKey(), QStringLiteral("hall-rejected"));
    // deleteLater only posts an event, and processEvents may leave it waiting, so it is delivered
    // by hand. Without this the old shell could still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(firstShell);

    // Signing out from the picker leads to the sign-in screen.
    app->gate().switchGamenet(nullptr, {});
    ASSERT_TRUE(waitFor(Screen::picker));
    click(screenAs<GamenetPicker>()->logoutButton());
    ASSERT_TRUE(waitFor(Screen::signIn));
    EXPECT_FALSE(app->session().signedIn());
    // Signing out also forgets the saved gamenet, so the next sign-in does not start in the hall
    // of the previous account.
    EXPECT_FALSE(prefs->contains(savedKey));
}

// A gamenet opened without the server gets its record once the server is
// back; the shell on screen (and whatever it has open) stays.
TEST_F(AppFlowTest, TheShellOfAnOfflineStartSurvivesTheRecordArriving)
{
    prefs->setString(savedKey, QStringLiteral("one-hall"));
    standin.http().script("POST", refreshRoute, HttpResponse::dropConnection(), -1);
    makeApp(QStringLiteral("one"));
    // Set before the flow starts, so that the first retry after the dropped refresh already uses
    // the 100 ms.
    app->session().setOfflineRetryInterval(100);
    startFlow();
    ASSERT_TRUE(waitFor(Screen::shell));
    // The shell runs on the saved id alone here; the gate has no record of the gamenet yet.
    EXPECT_FALSE(app->gate().selected().has_value());
    QPointer<QWidget> shell = flow->current();

    standin.http().clearScripts();
    ASSERT_TRUE(spinUntil([&] { return app->gate().selected().has_value(); }));
    EXPECT_FALSE(app->gate().offline());
    QCoreApplication::processEvents();
    // Delivers any pending deletion first, so a shell that had been replaced would be gone before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell);
    EXPECT_EQ(flow->current(), shell.data());
    EXPECT_EQ(flow->shellKey(), QStringLiteral("one-hall"));
}

// A data folder that cannot be made (a plain file stands where it belongs)
// shows the database error, whoever runs the program, and touches nothing; the
// retry opens the gamenet once the cause is gone.
TEST_F(AppFlowTest, ADatabaseThatWillNotOpenShowsTheErrorUntilARetryOpensIt)
{
    // Only the parent folder is made, because the file takes the last part of the path. A file in
    // the way stops an administrator too, which missing write permission would not.
    QDir().mkpath(QFileInfo(appData()).path());
    QFile blocker(appData());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    makeApp(QStringLiteral("one"));
    startFlow();
    ASSERT_TRUE(waitFor(Screen::dbError));
    // The gate has done its part by now: sign-in and choice are settled, and what failed is the
    // opening of the database. That is why there is no floor although the stage is active.
    EXPECT_EQ(app->gate().stage(), GateStage::active);
    EXPECT_EQ(app->floor(), nullptr);
    auto *error = screenAs<DbError>();

    // A retry while the cause stays: the error again, the file as it was.
    click(error->retryButton());
    // Busy ending marks the end of this try. The pointer is used again here because a failed retry
    // keeps the same error screen.
    ASSERT_TRUE(spinUntil([&] { return !error->retryButton()->isBusy(); }));
    EXPECT_EQ(flow->screen(), Screen::dbError);
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), QByteArray("not a folder"));
    blocker.close();

    ASSERT_TRUE(blocker.remove());
    click(screenAs<DbError>()->retryButton());
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_EQ(flow->shellKey(), QStringLiteral("one-hall"));
}

TEST_F(AppFlowTest, PickerRetriesAFailedListAndOpensTheSitesPages)
{
    BrowserCatcher browser;
    standin.http().script("GET", listRoute, HttpResponse::html(500, "<h1>x</h1>"), 1);
    makeApp(QStringLiteral("three"));
    startFlow();
    ASSERT_TRUE(waitFor(Screen::picker));
    auto *picker = screenAs<GamenetPicker>();
    EXPECT_TRUE(picker->errorLine()->isVisible());
    EXPECT_EQ(picker->errorLine()->text(), QStringLiteral("خطایی رخ داد؛ دوباره تلاش کن"));
    EXPECT_EQ(picker->retryButton()->label(), QStringLiteral("تلاش دوباره"));
    EXPECT_TRUE(picker->tiles().empty());

    click(picker->retryButton());
    ASSERT_TRUE(spinUntil([&] { return picker->tiles().size() == 3; }));
    EXPECT_FALSE(picker->errorLine()->isVisible());
    // The retry fills the picker that is already on screen, so pointers to it stay good.
    EXPECT_EQ(flow->current(), picker);

    click(picker->registerButton());
    // ASSERT rather than EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.front(), QUrl(siteBase + QStringLiteral("/gamenets/new")));
}

TEST_F(AppFlowTest, NoGamenetsRegistersOnTheSiteAndChecksAgain)
{
    BrowserCatcher browser;
    makeApp(QStringLiteral("none"));
    startFlow();
    ASSERT_TRUE(waitFor(Screen::noGamenets));
    auto *none = screenAs<NoGamenets>();
    EXPECT_EQ(none->findChild<TextView *>(QStringLiteral("gate-text"))->text(),
              NoGamenets::textFor(QStringLiteral("سارا محمدی")));
    click(none->registerButton());
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.front(), QUrl(siteBase + QStringLiteral("/gamenets/new")));

    // Registered meanwhile: the re-check opens it.
    standin.addGamenet(QStringLiteral("none"), {{"id", "new-hall"}, {"name", "تازه"}, {"status", "PENDING"}});
    // The account now has exactly one gamenet, so it opens without a picker in between, and its
    // PENDING status does not hold it back.
    click(none->recheckButton());
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_EQ(flow->shellKey(), QStringLiteral("new-hall"));
}

// The must-update screen follows the updater; the update banner stands over
// the other gate screens once signed in, never over this one.
TEST_F(AppFlowTest, MustUpdateFollowsTheUpdater)
{
    // Three gamenets and no saved one hold the flow at the picker, a signed-in screen that may
    // carry the banner.
    makeApp(QStringLiteral("three"));
    startFlow();
    ASSERT_TRUE(waitFor(Screen::picker));
    Updater &updater = *app->updater();
    ASSERT_NE(flow->banner(), nullptr);
    updater.setManifest(UpdateManifest{QStringLiteral("1.14.0"), {}, {}, {}, 0, {}});
    updater.setStatus(UpdateStatus::available);
    EXPECT_TRUE(flow->banner()->isShowing());

    // The stage is set by hand, so no server answer is needed. The banner is gone afterwards, so a
    // pointer to it must not be kept across this change.
    app->gate().setStage(GateStage::mustUpdate);
    ASSERT_TRUE(waitFor(Screen::mustUpdate));
    EXPECT_EQ(flow->banner(), nullptr);
    auto *screen = screenAs<MustUpdate>();
    EXPECT_EQ(screen->actionButton()->label(), QStringLiteral("بهروزرسانی و راهاندازی دوباره"));

    // With no manifest there is no version to install, so the button offers a check instead. The
    // "503" of the error detail appears in Persian digits.
    updater.setManifest(std::nullopt);
    updater.setStatus(UpdateStatus::error, QStringLiteral("http 503"));
    EXPECT_EQ(screen->actionButton()->label(), QStringLiteral("بررسی نسخهٔ جدید"));
    EXPECT_TRUE(screen->errorLine()->isVisible());
    EXPECT_EQ(screen->errorLine()->text(), QStringLiteral("بهروزرسانی انجام نشد (http ۵۰۳)؛ دوباره تلاش کن."));
    // "uptodate" arrives as an error status but is no failure for the user, so its line stays
    // hidden.
    updater.setStatus(UpdateStatus::error, QStringLiteral("uptodate"));
    EXPECT_FALSE(screen->errorLine()->isVisible());

    updater.setManifest(UpdateManifest{QStringLiteral("1.14.0"), {}, {}, {}, 0, {}});
    updater.setStatus(UpdateStatus::downloading);
    updater.setProgress(0.4);
    EXPECT_TRUE(screen->progressLine()->isVisible());
    EXPECT_DOUBLE_EQ(screen->progressLine()->value(), 0.4);
    EXPECT_TRUE(screen->actionButton()->isBusy());
    updater.setStatus(UpdateStatus::available);
    EXPECT_FALSE(screen->progressLine()->isVisible());
    EXPECT_FALSE(screen->actionButton()->isBusy());
}

// Each tile shows its gamenet's logo, or the shop-front icon when there is no
// logo or it is not a picture; the pointer lights the tile up.
TEST_F(AppFlowTest, TilesShowTheirLogoOrTheIconAndLightUpUnderThePointer)
{
    makeApp(QStringLiteral("three"));
    startFlow();
    ASSERT_TRUE(waitFor(Screen::picker));
    const auto tiles = screenAs<GamenetPicker>()->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    // The first two tiles may still be loading their logos. The third has to be settled without a
    // wait of its own.
    ASSERT_TRUE(spinUntil([&] { return tiles[0]->logoSettled() && tiles[1]->logoSettled(); }));
    EXPECT_FALSE(tiles[0]->logo().isNull());
    EXPECT_TRUE(tiles[1]->logo().isNull());
    EXPECT_TRUE(tiles[2]->logo().isNull());
    EXPECT_TRUE(tiles[2]->logoSettled());
    EXPECT_EQ(tiles[0]->cursor().shape(), Qt::PointingHandCursor);

    // The events are sent straight to the tile, so the result does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(tiles[0], &enter);
    EXPECT_TRUE(tiles[0]->isHovered());
    // The highlight moves gradually between 0 and 1, so both ends are waited for rather than read
    // at once.
    ASSERT_TRUE(spinUntil([&] { return tiles[0]->hoverLook() >= 1.0; }, 1000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tiles[0], &leave);
    ASSERT_TRUE(spinUntil([&] { return tiles[0]->hoverLook() <= 0.0; }, 1000));
}
