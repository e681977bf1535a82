#include "features/shell/settings_page.h"

#include "core/app_version.h"
#include "core/live_sync.h"
#include "core/session.h"
#include "core/updater.h"
#include "features/common/app_dialog.h"
#include "tests/features/shell_fixture.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/kit/text_view.h"
#include "ui/motion/progress_line.h"
#include "ui/motion/spinner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

class SettingsTest : public ShellTest
{
protected:
    // Needs bootOpen() to have run, since it dereferences the app and the host. The window becomes
    // the page's parent; a second call overwrites the pointer, so tests that rebuild the page
    // delete the old one first.
    void makePage()
    {
        page = new SettingsPage(*app, &host->window);
        page->setGeometry(host->window.rect());
        page->show();
        host->show();
        QCoreApplication::processEvents();
    }

    static void click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    AppDialog *openDialog() const { return host->window.findChild<AppDialog *>(); }

    // Puts the updater into a given state directly, with no request. Without a version the
    // manifest is cleared. The status is set last, so whatever reacts to it finds the manifest and
    // the progress already in place.
    void updaterAt(UpdateStatus status, std::optional<QString> version, const QString &err = QString(),
                   double progress = 0)
    {
        Updater &u = *app->updater();
        std::optional<UpdateManifest> m;
        if (version) {
            m.emplace();
            m->version = *version;
        }
        u.setManifest(m);
        u.setProgress(progress);
        u.setStatus(status, err);
    }

    // Owned by the host's window unless a test deletes it sooner.
    SettingsPage *page = nullptr;
};

} // namespace

TEST_F(SettingsTest, AutostartShowsWhatTheSystemReportsAfterAChange)
{
    struct Case
    {
        bool blocked;
        bool on;
        QString toast;
    };
    const Case cases[] = {
        {false, true, QString()},
        // The autostart folder cannot be made: refused.
        {true, false, QStringLiteral("تغییر اجرای خودکار انجام نشد")},
    };
    bootOpen();
    // The fixture points XDG_CONFIG_HOME at this folder, so autostart entries land in the
    // temporary home and not in the user's own.
    const QString config = home.filePath(QStringLiteral("config"));
    for (const Case &c : cases) {
        // Drops what the previous case wrote, so each case starts with autostart off.
        QDir(config).removeRecursively();
        if (c.blocked) {
            QDir().mkpath(config);
            // A plain file takes the name the autostart folder needs, so creating the folder
            // fails. The file remains after this block closes it.
            QFile plain(config + QStringLiteral("/autostart"));
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        }
        makePage();
        ASSERT_EQ(page->autostart(), std::optional<bool>(false));
        EXPECT_TRUE(page->autostartSwitch()->isVisible());
        EXPECT_FALSE(page->autostartSpinner()->isVisible());

        click(page->autostartSwitch());
        // The change is finished by the time the click returns. In the refused case the switch has
        // to read off again, with a toast giving the reason, because it shows the reported state
        // and not the requested one.
        EXPECT_FALSE(page->isBusy());
        EXPECT_EQ(page->autostart(), std::optional<bool>(c.on));
        EXPECT_EQ(page->autostartSwitch()->isChecked(), c.on);
        EXPECT_TRUE(page->autostartSwitch()->isVisible());
        EXPECT_EQ(toastText(), c.toast);
        // Deleting the page takes it out of the window's children, so the host reset that follows
        // can't delete it again. The next case gets a fresh window.
        delete page;
        host.reset();
        host = std::make_unique<KitHost>(ThemeId::braxDark, QSize(1280, 800));
    }
}

TEST_F(SettingsTest, TheWindowSwitchesWriteTheirPreferences)
{
    bootOpen();
    makePage();
    // With nothing stored, both switches start on, so the first click on each one turns it off.
    EXPECT_TRUE(page->closeToTraySwitch()->isChecked());
    EXPECT_TRUE(page->startMinimizedSwitch()->isChecked());
    click(page->closeToTraySwitch());
    EXPECT_FALSE(app->closeToTray());
    // The fallback passed here is true, so a false result proves that the value was really stored.
    EXPECT_FALSE(prefs->getBool(QStringLiteral("brax.closeToTray"), true));
    EXPECT_FALSE(page->closeToTraySwitch()->isChecked());
    click(page->startMinimizedSwitch());
    EXPECT_FALSE(prefs->getBool(QStringLiteral("brax.startMinimized"), true));
    EXPECT_FALSE(page->startMinimizedSwitch()->isChecked());
    // A second click turns the setting back on, which shows that the switch works in both
    // directions.
    click(page->startMinimizedSwitch());
    EXPECT_TRUE(app->startMinimized());
    EXPECT_TRUE(page->startMinimizedSwitch()->isChecked());
}

TEST_F(SettingsTest, TheGamenetSwitchShowsForSeveralGamenetsOnly)
{
    bootOpen();
    makePage();
    EXPECT_EQ(page->gamenetName()->text(), QString::fromUtf8("گیم‌نت آرنا"));
    EXPECT_FALSE(page->switchGamenetButton()->isVisible());

    // Adding a gamenet to the account changes nothing on the page by itself. The gate has to run
    // again to learn of it, and the page that is already open then shows the button.
    standin.addGamenet(owner, {{"id", "g2"}, {"name", "دوم"}, {"status", "APPROVED"}});
    bool done = false;
    app->gate().start(nullptr, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(page->switchGamenetButton()->isVisible());

    click(page->switchGamenetButton());
    // Switching returns the gate to the choice of a gamenet and closes the open one, so the floor
    // is gone while this page still exists.
    ASSERT_TRUE(spinUntil([&] { return app->gate().stage() == GateStage::needGamenet; }));
    EXPECT_EQ(app->floor(), nullptr);
}

TEST_F(SettingsTest, TheLiveSwitchReachesTheLiveLinkAndIsAbsentWithoutOne)
{
    bootOpen();
    ASSERT_NE(app->liveSync(), nullptr);
    makePage();
    ASSERT_TRUE(page->liveRow()->isVisible());
    EXPECT_TRUE(page->liveSwitch()->isChecked());
    click(page->liveSwitch());
    // Both the running link and the stored preference have to change: the first acts now, the
    // second holds for the next start.
    EXPECT_FALSE(app->liveSync()->enabled());
    EXPECT_FALSE(prefs->getBool(QStringLiteral("brax.liveSync"), true));
    EXPECT_FALSE(page->liveSwitch()->isChecked());
    // The page goes before sign-out removes the live link, and a new one is built afterwards to
    // show how it starts without a link.
    delete page;

    bool done = false;
    app->logout(nullptr, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_EQ(app->liveSync(), nullptr);
    makePage();
    // The row still exists without a link but is hidden, so callers can ask for it in either
    // state.
    EXPECT_FALSE(page->liveRow()->isVisible());
}

TEST_F(SettingsTest, TheVersionRowFollowsTheUpdater)
{
    bootOpen();
    makePage();
    struct Case
    {
        UpdateStatus status;
        std::optional<QString> version;
        QString label; // empty: the progress bar instead
    };
    // A known version leads to an install label only in the available state. After an error the
    // same version is still in the manifest, yet the button offers a check again.
    const Case cases[] = {
        {UpdateStatus::idle, std::nullopt, QStringLiteral("بررسی نسخهٔ تازه")},
        {UpdateStatus::available, QStringLiteral("1.14.0"), QStringLiteral("نصب نسخهٔ ۱.۱۴.۰")},
        {UpdateStatus::error, QStringLiteral("1.14.0"), QStringLiteral("بررسی نسخهٔ تازه")},
        {UpdateStatus::downloading, QStringLiteral("1.14.0"), QString()},
        {UpdateStatus::installing, QStringLiteral("1.14.0"), QString()},
    };
    for (const Case &c : cases) {
        // The same page goes through all states. Button and progress bar exclude each other: an
        // empty label expects the bar at 0.3, and any other label expects the button.
        updaterAt(c.status, c.version, QString(), 0.3);
        EXPECT_EQ(page->versionButton()->isVisible(), !c.label.isEmpty());
        EXPECT_EQ(page->versionProgress()->isVisible(), c.label.isEmpty());
        if (!c.label.isEmpty()) {
            EXPECT_EQ(page->versionButton()->label(), c.label);
        } else {
            EXPECT_DOUBLE_EQ(page->versionProgress()->value(), 0.3);
        }
    }
}

TEST_F(SettingsTest, TheBuildRowKeepsItsFiguresApart)
{
    bootOpen();
    makePage();
    // Found by object name, and its texts are gathered from every text view inside. The expected
    // line is a literal, so it has to change along with the build number or date.
    QWidget *row = page->findChild<QWidget *>(QStringLiteral("row-build"));
    ASSERT_TRUE(row);
    QStringList texts;
    for (const TextView *view : row->findChildren<TextView *>())
        texts << view->text();
    // A middle dot between the build number and the date reads as a zero.
    EXPECT_TRUE(texts.contains(QStringLiteral("بیلد ۱۹، ۲۵ آبان ۱۴۰۵"))) << texts.join(u'|').toStdString();
}

TEST_F(SettingsTest, AManualCheckToastsItsOutcome)
{
    bootOpen();
    makePage();
    // The updater asks the stand-in's manifest.
    struct Case
    {
        const char *name;
        std::optional<QString> offered; // none: the manifest answers a server error
        QString toast;
        ToastKind kind;
    };
    // The first case offers the running version itself, so it stays "up to date" after a version
    // change. The last is far above it. Both toasts are of the success kind, so the text tells
    // them apart.
    const Case cases[] = {
        {"this version", QString::fromLatin1(kAppVersion), QStringLiteral("نسخهٔ شما بهروز است"), ToastKind::success},
        {"server error", std::nullopt, QStringLiteral("بررسی انجام نشد"), ToastKind::error},
        {"a newer one", QStringLiteral("99.0.0"), QStringLiteral("نسخهٔ تازه پیدا شد"), ToastKind::success},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the scripted 500 of the second case could still answer the third.
        standin.http().clearScripts();
        if (c.offered)
            standin.offerUpdate(*c.offered, QByteArray("setup"));
        else
            standin.http().script("GET", QStringLiteral("/desktop/brax-latest.json"), HttpResponse::empty(500));
        // Clears the manifest and status left by the previous check, so the action starts a new
        // check and not an install.
        updaterAt(UpdateStatus::idle, std::nullopt);
        page->versionAction();
        ASSERT_TRUE(spinUntil([&] { return toastText() == c.toast; })) << toastText().toStdString();
        EXPECT_EQ(Toast::current()->kind(), c.kind);
    }
}

TEST_F(SettingsTest, SignOutAsksThenClosesTheGamenetAndForgetsTheSignIn)
{
    bootOpen();
    makePage();
    click(page->signOutButton());
    AppDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Closing with false is the refusal: the user has to stay signed in.
    dialog->pop(false);
    // Deferred deletes are sent explicitly, since ordinary event processing can leave them
    // waiting. Otherwise openDialog() could find the refused dialog in place of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app->session().signedIn());

    click(page->signOutButton());
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->pop(true);
    ASSERT_TRUE(spinUntil([&] { return !app->session().signedIn(); }));
    // Signing out also closes the gamenet, so the store is gone and the gate is back at its first
    // stage.
    EXPECT_EQ(app->store(), nullptr);
    EXPECT_EQ(app->gate().stage(), GateStage::checking);
}
