#include "core/brax_app.h"

#include "core/agent_manager.h"
#include "core/api_client.h"
#include "core/app_data.h"
#include "core/endpoints.h"
#include "core/floor_controller.h"
#include "core/game_art_library.h"
#include "core/gamenet_gate.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/live_sync.h"
#include "core/site_accounts.h"
#include "core/store.h"
#include "core/wallet_coordinator.h"
#include "core/updater.h"
#include "core/usage_tracker.h"
#include "core/weather_service.h"
#include "core/xdg_autostart.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "tools/test_agent/test_agent.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString owner = QStringLiteral("owner");
const QString savedKey = QStringLiteral("brax.gamenetId");

// The reverse of the opening, so that nothing is stopped while a part built after it still runs.
// The full list also runs before an opening and after a failed one, whether or not the parts
// exist, so a stop has to cope with a missing part.
const QStringList stopOrder = {QStringLiteral("stop usage"),  QStringLiteral("stop weather"),
                               QStringLiteral("stop agents"), QStringLiteral("stop wallet"),
                               QStringLiteral("stop live sync"), QStringLiteral("stop floor"),
                               QStringLiteral("close store")};
// Agents are built in one step and started in a later one, after the weather is there. This is why
// there are eight steps here against seven stops.
const QStringList openOrder = {QStringLiteral("open store"),   QStringLiteral("open floor"),
                               QStringLiteral("open live sync"), QStringLiteral("open wallet"),
                               QStringLiteral("open agents"),  QStringLiteral("open weather"),
                               QStringLiteral("start agents"), QStringLiteral("start usage")};

class BraxAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        CloudStandin::Account account;
        account.id = owner;
        account.email = QStringLiteral("owner@example.ir");
        account.password = QStringLiteral("secret");
        account.displayName = QStringLiteral("صاحب سالن");
        standin.addAccount(account);
        // Set before an app exists, so that files looked up through these variables land in the
        // temporary folder and not in the user's own.
        qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv(Endpoints::apiEnvVar, standin.baseUrl().toUtf8());
        prefs = Preferences::openFile(home.filePath(QStringLiteral("prefs.ini")));
    }

    void TearDown() override
    {
        // Members declared after app, the step list among them, would be destroyed before it,
        // although the observer writes to them. Ending the app here also keeps the environment in
        // place until it is gone.
        app.reset();
        qunsetenv(Endpoints::apiEnvVar);
        qunsetenv("APPDATA");
        qunsetenv("XDG_CONFIG_HOME");
    }

    void addGamenet(const char *id, const char *name = "Hall")
    {
        standin.addGamenet(owner, {{"id", id}, {"name", name}, {"avatarUrl", "/uploads/logo.png"}});
    }

    // A new run of the program; `storedToken` is what the credential store holds.
    void makeApp(std::optional<QString> storedToken = std::nullopt)
    {
        auto store = std::make_unique<MemoryTokenStore>(std::move(storedToken));
        // The platform takes ownership below, so this plain pointer is what is left to inspect the
        // store with. It is valid until the app that owns the store is replaced or reset.
        tokens = store.get();
        BraxApp::Platform platform;
        platform.tokenStore = std::move(store);
        platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
        platform.agentPort = 0;
        platform.discoveryPort = 0;
        app = std::make_unique<BraxApp>(*prefs, std::move(platform));
        app->setLifecycleObserver([this](const QString &step) {
            steps.append(step);
            if (step == failAt)
                throw std::runtime_error("injected failure");
        });
    }

    // The answer tells whether a sign-in was restored, not whether a gamenet opened: it is true
    // even when the database cannot be opened. A callback that does not come in time fails the
    // test and counts as false.
    bool boot()
    {
        std::optional<bool> restored;
        QObject ctx;
        app->boot(&ctx, [&](bool ok) { restored = ok; });
        EXPECT_TRUE(spinUntil([&] { return restored.has_value(); }));
        return restored.value_or(false);
    }

    // For calls that report only their completion. When the wait runs out, the ASSERT leaves just
    // this helper, and the calling test carries on.
    void run(const std::function<void(QObject *, std::function<void()>)> &call)
    {
        bool done = false;
        QObject ctx;
        call(&ctx, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // The per-gamenet fields are all set or all empty.
    void expectOpen(const QString &id)
    {
        ASSERT_NE(app->store(), nullptr);
        EXPECT_TRUE(app->store()->isOpen());
        ASSERT_NE(app->floor(), nullptr);
        // The floor must work on this very object, not on a second store for the same file.
        EXPECT_EQ(&app->floor()->store(), app->store());
        EXPECT_FALSE(app->floor()->isDisposed());
        EXPECT_EQ(app->openGamenetId(), id);
        EXPECT_EQ(QFileInfo(app->store()->path()).canonicalFilePath(),
                  QFileInfo(BraxStore::pathFor(id)).canonicalFilePath());
        ASSERT_NE(app->wallet(), nullptr);
        EXPECT_FALSE(app->wallet()->isDisposed());
        ASSERT_NE(app->weather(), nullptr);
        EXPECT_EQ(app->weather()->gamenetId(), id);
        EXPECT_TRUE(app->weather()->persist());
        EXPECT_TRUE(app->weather()->timerActive());
        EXPECT_TRUE(app->usage().running());
        EXPECT_EQ(app->usage().gamenetId(), id);
        ASSERT_NE(app->liveSync(), nullptr);
        EXPECT_FALSE(app->liveSync()->isDisposed());
        EXPECT_EQ(app->liveSync()->gamenetId(), id);
        ASSERT_NE(app->agents(), nullptr);
        EXPECT_EQ(&app->agents()->floor(), app->floor());
        EXPECT_TRUE(app->agents()->isRunning());
        EXPECT_EQ(app->agents()->gamenetId(), id);
    }
    void expectNothingOpen()
    {
        EXPECT_EQ(app->store(), nullptr);
        EXPECT_EQ(app->floor(), nullptr);
        EXPECT_EQ(app->wallet(), nullptr);
        EXPECT_EQ(app->liveSync(), nullptr);
        EXPECT_EQ(app->agents(), nullptr);
        EXPECT_EQ(app->openGamenetId(), QString());
        EXPECT_EQ(app->weather(), nullptr);
        // The tracker is reached by reference and is there without a gamenet too, so it is checked
        // for being stopped, not for being null.
        EXPECT_FALSE(app->usage().running());
    }

    QTemporaryDir home;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    MemoryTokenStore *tokens = nullptr;
    std::unique_ptr<BraxApp> app;
    QStringList steps;
    QString failAt;
};

} // namespace

TEST_F(BraxAppTest, BootWithoutAStoredSignInOpensNothing)
{
    addGamenet("g1");
    makeApp();
    QSignalSpy changed(app.get(), &BraxApp::changed);
    EXPECT_FALSE(boot());
    EXPECT_FALSE(app->session().signedIn());
    // Without a sign-in the gate stays at this stage, although the account has a gamenet it could
    // open.
    EXPECT_EQ(app->gate().stage(), GateStage::checking);
    expectNothingOpen();
    EXPECT_GE(changed.count(), 1);
}

TEST_F(BraxAppTest, SignInByPasswordOpensTheOnlyGamenet)
{
    addGamenet("g1", "آرنا");
    makeApp();
    EXPECT_FALSE(boot());

    // Signing in takes three calls in this order: the login yields a token pair, setTokens puts it
    // into the session, and afterLogin takes the gate on to the gamenet.
    auto pair = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
        app->api().loginWithEmail(QStringLiteral("owner@example.ir"), QStringLiteral("secret"), ctx, done);
    });
    ASSERT_TRUE(pair.ok());
    run([&](QObject *ctx, auto done) { app->session().setTokens(pair.value(), true, ctx, done); });
    run([&](QObject *ctx, auto done) { app->afterLogin(ctx, done); });

    EXPECT_EQ(app->session().displayName(), QStringLiteral("صاحب سالن"));
    EXPECT_EQ(app->gate().stage(), GateStage::active);
    // With one gamenet there is nothing to choose: the gate takes it and saves its id, so a later
    // run can find it.
    EXPECT_EQ(app->gate().savedGamenetId(), QStringLiteral("g1"));
    expectOpen(QStringLiteral("g1"));
    EXPECT_EQ(tokens->token(), pair.value().refreshToken);
}

TEST_F(BraxAppTest, RestoredBootOpensTheSavedGamenetOnceInOrder)
{
    addGamenet("g1");
    addGamenet("g2");
    prefs->setString(savedKey, QStringLiteral("g2"));
    makeApp(standin.issueRefreshToken(owner));
    EXPECT_TRUE(boot());
    expectOpen(QStringLiteral("g2"));
    // Fifteen steps: one stop pass of seven, run although nothing was open, then eight opening
    // steps. A second opening would make the list longer.
    EXPECT_EQ(steps, stopOrder + openOrder);

    // The gate notifying active again with the same id changes nothing.
    steps.clear();
    QSignalSpy changed(app.get(), &BraxApp::changed);
    app->gate().setStage(GateStage::active);
    app->gate().setStage(GateStage::active);
    EXPECT_TRUE(steps.isEmpty());
    // Both calls still signal, so a listener must not take the signal as proof of a new gamenet.
    EXPECT_EQ(changed.count(), 2);
    expectOpen(QStringLiteral("g2"));
}

TEST_F(BraxAppTest, SwitchingStopsTheOldGamenetNewestFirstBeforeTheNewOneOpens)
{
    addGamenet("g1");
    addGamenet("g2");
    prefs->setString(savedKey, QStringLiteral("g1"));
    makeApp(standin.issueRefreshToken(owner));
    ASSERT_TRUE(boot());
    expectOpen(QStringLiteral("g1"));
    const QString firstFile = app->store()->path();

    steps.clear();
    run([&](QObject *ctx, auto done) { app->gate().switchGamenet(ctx, done); });
    EXPECT_EQ(app->gate().stage(), GateStage::needGamenet);
    EXPECT_EQ(steps, stopOrder);
    expectNothingOpen();
    EXPECT_EQ(app->gate().savedGamenetId(), QString());

    steps.clear();
    app->gate().select(app->gate().gamenets()[1]);
    // Selecting runs the stop pass once more, this time with nothing open, before the eight
    // opening steps.
    EXPECT_EQ(steps, stopOrder + openOrder);
    expectOpen(QStringLiteral("g2"));
    EXPECT_NE(app->store()->path(), firstFile);
}

TEST_F(BraxAppTest, ADatabaseThatCannotOpenLeavesNothingOpenUntilARetry)
{
    addGamenet("g1");
    makeApp(standin.issueRefreshToken(owner));
    // A folder where the database file should be.
    ASSERT_TRUE(QDir().mkpath(BraxStore::pathFor(QStringLiteral("g1"))));
    // Boot and the gate succeed all the same, as the sign-in and the chosen gamenet do not depend
    // on the database.
    EXPECT_TRUE(boot());
    EXPECT_EQ(app->gate().stage(), GateStage::active);
    expectNothingOpen();

    ASSERT_TRUE(QDir(BraxStore::pathFor(QStringLiteral("g1"))).removeRecursively());
    // The stage is active already. The retry still opens because no gamenet is open; with the same
    // id open, another notice of the active stage leads to no steps.
    run([&](QObject *ctx, auto done) { app->gate().start(ctx, done); });
    EXPECT_EQ(app->gate().stage(), GateStage::active);
    expectOpen(QStringLiteral("g1"));
}

TEST_F(BraxAppTest, AFailureLateInTheOpeningStopsWhatWasBuilt)
{
    addGamenet("g1");
    makeApp(standin.issueRefreshToken(owner));
    failAt = QStringLiteral("open weather");
    QPointer<FloorController> builtFloor;
    // Replaces the observer from makeApp, as the floor has to be caught midway: it is there by the
    // time live sync opens, and the app gives null again once boot has returned.
    app->setLifecycleObserver([&](const QString &step) {
        steps.append(step);
        if (step == QStringLiteral("open live sync"))
            builtFloor = app->floor();
        if (step == failAt)
            throw std::runtime_error("injected failure");
    });
    EXPECT_TRUE(boot());
    expectNothingOpen();
    // The floor controller built before the failure is disposed and goes away.
    ASSERT_TRUE(spinUntil([&] { return builtFloor.isNull(); }));
    const qsizetype failed = steps.indexOf(QStringLiteral("open weather"));
    ASSERT_GE(failed, 0);
    // The first pass has seven stops and the weather is the sixth opening step, so the failure
    // sits at index 12 and the cleanup starts at 13. All seven stops run, even the one for usage,
    // which had not started.
    EXPECT_EQ(steps.mid(failed + 1), stopOrder);
    // The database the failed opening had opened is closed again.
    EXPECT_TRUE(QFileInfo::exists(BraxStore::pathFor(QStringLiteral("g1"))));

    // The observer reads failAt by reference, so clearing it lets the same app get through on the
    // retry.
    failAt.clear();
    run([&](QObject *ctx, auto done) { app->gate().start(ctx, done); });
    expectOpen(QStringLiteral("g1"));
}

TEST_F(BraxAppTest, BootLoadsTheGameArtAndStartsTheUpdaterWithoutASignIn)
{
    standin.setGames(CloudStandin::demoGames());
    makeApp();
    // Constructing the app starts no updater timers; boot does, even when it finds no sign-in.
    EXPECT_FALSE(app->updater()->timersRunning());
    EXPECT_FALSE(boot());
    EXPECT_TRUE(app->updater()->timersRunning());
    EXPECT_EQ(app->updater()->settings().manifestUrl, standin.baseUrl() + QStringLiteral("/desktop/brax-latest.json"));
    ASSERT_TRUE(spinUntil([&] { return !app->art().games().empty(); }));
    EXPECT_EQ(app->art().games().size(), CloudStandin::demoGames().size());
    EXPECT_EQ(QDir(app->art().cacheDir()).absolutePath(), QDir(appDataDirectory() + QStringLiteral("/art")).absolutePath());
}

TEST_F(BraxAppTest, AFailureAfterTheWeatherServiceLeavesNoneRunning)
{
    standin.addGamenet(owner, {{"id", "g1"}, {"name", "Hall"}, {"lat", 35.7}, {"lon", 51.4}});
    makeApp(standin.issueRefreshToken(owner));
    QPointer<WeatherService> built;
    bool disposedWhenStopped = false;
    app->setLifecycleObserver([&](const QString &step) {
        if (step == QStringLiteral("start agents")) {
            built = app->weather();
            throw std::runtime_error("injected failure");
        }
        // Weather stops before agents, so by this step it must be disposed with its timer off. The
        // test of built skips the stop pass ahead of the opening, when there is no service yet.
        if (step == QStringLiteral("stop agents") && built)
            disposedWhenStopped = built->isDisposed() && !built->timerActive();
    });
    EXPECT_TRUE(boot());
    expectNothingOpen();
    // The observer refers to locals of this test, while the app lives on until TearDown, so it is
    // taken out before they go.
    app->setLifecycleObserver({});
    EXPECT_TRUE(disposedWhenStopped);
    ASSERT_TRUE(spinUntil([&] { return built.isNull(); }));
}

TEST_F(BraxAppTest, OfflineStartOpensTheSavedGamenetWithoutARecord)
{
    addGamenet("g1");
    addGamenet("g2");
    prefs->setString(savedKey, QStringLiteral("g2"));
    // The refresh gets no answer at all. The session has to take this as being offline, stay
    // signed in and keep the stored token.
    standin.http().script("POST", QStringLiteral("/auth/refresh"), HttpResponse::dropConnection(), -1);
    const QString stored = standin.issueRefreshToken(owner);
    makeApp(stored);
    EXPECT_TRUE(boot());
    EXPECT_TRUE(app->session().signedIn());
    EXPECT_TRUE(app->gate().offline());
    // The list of gamenets could not be fetched, so there is no record to select; the saved id
    // alone is enough to open the database.
    EXPECT_FALSE(app->gate().selected().has_value());
    expectOpen(QStringLiteral("g2"));
    EXPECT_EQ(tokens->token(), stored);
}

TEST_F(BraxAppTest, AnIdOutsideTheFileNameSetOpensItsOwnCleanedFile)
{
    addGamenet("g/../1 ب");
    makeApp(standin.issueRefreshToken(owner));
    ASSERT_TRUE(boot());
    ASSERT_NE(app->store(), nullptr);
    // Only g and 1 survive in the file name. Slashes, dots, the space and the Persian letter are
    // dropped, which keeps the file in the data folder, while the app goes on using the full id.
    EXPECT_EQ(QFileInfo(app->store()->path()).fileName(), QStringLiteral("brax-g1.db"));
    EXPECT_EQ(QFileInfo(app->store()->path()).absolutePath(), QFileInfo(appDataDirectory()).absoluteFilePath());
    EXPECT_EQ(app->openGamenetId(), QStringLiteral("g/../1 ب"));
}

TEST_F(BraxAppTest, LogoutClosesTheGamenetAndForgetsTheSignIn)
{
    addGamenet("g1");
    addGamenet("g2");
    prefs->setString(savedKey, QStringLiteral("g1"));
    makeApp(standin.issueRefreshToken(owner));
    ASSERT_TRUE(boot());
    expectOpen(QStringLiteral("g1"));

    steps.clear();
    run([&](QObject *ctx, auto done) { app->logout(ctx, done); });
    // Only the first seven steps are compared, so logout may record more after the stop pass.
    EXPECT_EQ(steps.mid(0, stopOrder.size()), stopOrder);
    expectNothingOpen();
    EXPECT_FALSE(app->session().signedIn());
    EXPECT_FALSE(tokens->token().has_value());
    EXPECT_EQ(app->gate().stage(), GateStage::checking);
    EXPECT_EQ(app->gate().savedGamenetId(), QString());

    // The next run asks again, as nothing is stored.
    makeApp(tokens->token());
    EXPECT_FALSE(boot());
}

TEST_F(BraxAppTest, WindowSettingsAndTheLogonStart)
{
    makeApp();
    EXPECT_TRUE(app->closeToTray());
    EXPECT_TRUE(app->startMinimized());
    QSignalSpy changed(app.get(), &BraxApp::changed);
    app->setCloseToTray(false);
    app->setStartMinimized(false);
    EXPECT_EQ(changed.count(), 2);
    // A second reader of the same file shows that the setters have written it already. The default
    // of true is the opposite of what is expected, so a missing key would fail.
    auto reread = Preferences::openFile(home.filePath(QStringLiteral("prefs.ini")));
    EXPECT_FALSE(reread->getBool(QStringLiteral("brax.closeToTray"), true));
    EXPECT_FALSE(reread->getBool(QStringLiteral("brax.startMinimized"), true));

    const auto ask = [&](const std::function<void(QObject *, std::function<void(bool)>)> &call) {
        std::optional<bool> result;
        QObject ctx;
        call(&ctx, [&](bool ok) { result = ok; });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    };
    EXPECT_FALSE(ask([&](QObject *c, auto d) { app->queryAutostart(c, d); }));
    EXPECT_TRUE(ask([&](QObject *c, auto d) { app->setAutostart(true, c, d); }));
    EXPECT_TRUE(ask([&](QObject *c, auto d) { app->queryAutostart(c, d); }));
    EXPECT_TRUE(ask([&](QObject *c, auto d) { app->setAutostart(false, c, d); }));
    EXPECT_FALSE(ask([&](QObject *c, auto d) { app->queryAutostart(c, d); }));
    // The answer to switching off is not the new state: it is true while there is an entry to
    // remove and false when none is left.
    EXPECT_FALSE(ask([&](QObject *c, auto d) { app->setAutostart(false, c, d); }));
}

TEST_F(BraxAppTest, AccountSummaryAnswersNothingOnAnyFailure)
{
    addGamenet("g1");
    standin.setAccounting(QStringLiteral("g1"), {{"cashToman", 5000}});
    makeApp();
    const auto summary = [&] {
        // The outer optional tells that the callback has run, the inner one whether there is a
        // summary. With a single optional, an answer of nothing would look like no answer yet.
        std::optional<std::optional<BraxAccountSummary>> result;
        QObject ctx;
        app->accountSummary(QStringLiteral("g1"), &ctx, [&](auto s) { result = s; });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(std::nullopt);
    };
    EXPECT_FALSE(summary().has_value()); // signed out

    makeApp(standin.issueRefreshToken(owner));
    ASSERT_TRUE(boot());
    ASSERT_TRUE(summary().has_value());
    EXPECT_EQ(summary()->cashToman, 5000);
    // Text where a number belongs makes the parse of the summary fail, and the app reports that as
    // no summary, just as it does for the HTML error below.
    standin.http().script("GET", QStringLiteral("/brax/accounting"), HttpResponse::json(200, {{"cashToman", "x"}}));
    EXPECT_FALSE(summary().has_value());
    standin.http().script("GET", QStringLiteral("/brax/accounting"), HttpResponse::html(500, "<p>down</p>"));
    EXPECT_FALSE(summary().has_value());
}

TEST_F(BraxAppTest, FailedSignInsStoreNothingAndTheNextOneWorks)
{
    addGamenet("g1");
    makeApp();
    EXPECT_FALSE(boot());
    struct Case
    {
        const char *name;
        std::optional<HttpResponse> scripted;
        QString password;
        QString message;
    };
    const std::vector<Case> cases = {
        {"wrong password", {}, QStringLiteral("nope"), QStringLiteral("ایمیل یا رمز عبور اشتباه است")},
        {"500 with an HTML page", HttpResponse::html(500, "<html>Internal</html>"), QStringLiteral("secret"),
         QStringLiteral("خطایی رخ داد؛ دوباره تلاش کن")},
        {"message list", HttpResponse::json(400, {{"message", {"الف", "ب"}}}), QStringLiteral("secret"),
         QStringLiteral("الف، ب")},
        {"no connection", HttpResponse::dropConnection(), QStringLiteral("secret"),
         QStringLiteral("اتصال به سرور برقرار نشد؛ اینترنتت را بررسی کن")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        standin.http().clearScripts();
        if (c.scripted)
            standin.http().script("POST", QStringLiteral("/auth/login"), *c.scripted, -1);
        auto r = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
            app->api().loginWithEmail(QStringLiteral("owner@example.ir"), c.password, ctx, done);
        });
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_FALSE(app->session().signedIn());
        EXPECT_FALSE(tokens->token().has_value());
        expectNothingOpen();
    }
    standin.http().clearScripts();
    // The same app and client log in after four failures, so a failed try must leave nothing
    // behind that blocks the next.
    auto ok = awaitApi<TokenPair>([&](QObject *ctx, auto done) {
        app->api().loginWithEmail(QStringLiteral("owner@example.ir"), QStringLiteral("secret"), ctx, done);
    });
    ASSERT_TRUE(ok.ok());
}

TEST_F(BraxAppTest, CustomersWithAMobileNumberAreQueuedForASiteAccount)
{
    addGamenet("g1");
    makeApp(standin.issueRefreshToken(owner));
    ASSERT_TRUE(boot());
    BraxStore &store = *app->store();
    store.saveCustomer(QStringLiteral("مینا"), QString(), QStringLiteral("+989121234567"));
    store.saveCustomer(QStringLiteral("رضا"), QString(), QStringLiteral("02188776655"));
    // The mobile number alone is queued, with its +98 turned into a leading 0. The landline
    // customer is saved as well but gets no entry.
    ASSERT_EQ(loadPendingAccounts(store).size(), 1u);
    EXPECT_EQ(loadPendingAccounts(store)[0].phone, QStringLiteral("09121234567"));

    // A queue that cannot be written never stops the customer's save.
    store.db().exec("CREATE TEMP TRIGGER no_meta BEFORE UPDATE ON meta BEGIN SELECT RAISE(ABORT, 'full'); END");
    // The trigger makes an UPDATE of meta fail, which is where the queue would be written. The
    // customer row must be stored regardless, and the queue keeps its single earlier entry.
    const qint64 id = store.saveCustomer(QStringLiteral("سارا"), QString(), QStringLiteral("09351112233"));
    EXPECT_EQ(store.customer(id)->name, QStringLiteral("سارا"));
    EXPECT_EQ(loadPendingAccounts(store).size(), 1u);
}

TEST_F(BraxAppTest, TheAgentLinkGetsTheWeatherAndItsConnectionsEndWithTheGamenet)
{
    // Set before the app is built, and cleared at the end of this test because TearDown leaves it
    // alone.
    qputenv(Endpoints::forecastEnvVar, standin.baseUrl().toUtf8());
    standin.addGamenet(owner, {{"id", "g1"}, {"name", "آرنا"}, {"avatarUrl", "/uploads/logo.png"}, {"lat", 35.7}, {"lon", 51.4}});
    makeApp(standin.issueRefreshToken(owner));
    ASSERT_TRUE(boot());
    AgentManager *agents = app->agents();
    ASSERT_NE(agents, nullptr);
    EXPECT_EQ(agents->gamenetName(), QStringLiteral("آرنا"));
    EXPECT_EQ(agents->logoUrl(), QStringLiteral("/uploads/logo.png"));
    // The weather service's weather reaches the agents as it comes.
    ASSERT_TRUE(spinUntil([&] { return app->weather()->weather().has_value(); }));
    EXPECT_EQ(agents->weather(), app->weather()->weather());

    std::optional<PairResult> id;
    agents->pair(agents->newPairingCode(), QStringLiteral("m-1"), QStringLiteral("PC"),
                 [&](std::optional<PairResult> r) { id = r; });
    // Checked without spinning the event loop, so pair must answer before it returns.
    ASSERT_TRUE(id.has_value());
    TestAgent::Options o;
    o.port = agents->server().port();
    o.agentId = id->agentId;
    o.secretHex = id->secret;
    TestAgent pc(o);
    pc.connectToHall();
    ASSERT_TRUE(spinUntil([&] { return pc.isAuthenticated(); }));
    // The weather was waited for above, so it is already there when the config goes out to the new
    // agent.
    EXPECT_TRUE(pc.last(QStringLiteral("config"))->d.contains("wx"));

    run([&](QObject *ctx, auto done) { app->logout(ctx, done); });
    expectNothingOpen();
    // The app has dropped the manager by now, but the agent learns of the closed connection only
    // through the event loop.
    EXPECT_TRUE(spinUntil([&] { return pc.closedCount() > 0; }));
    qunsetenv(Endpoints::forecastEnvVar);
}
