#include "core/gamenet_gate.h"

#include "core/api_client.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

const QString listRoute = QStringLiteral("/brax/gamenets");
const QString savedKey = QStringLiteral("brax.gamenetId");

// Each object is declared after the ones it is built from: the session needs the preferences, the
// client and the token store, and the gate needs the session. They are destroyed in the reverse
// order.
class GamenetGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        CloudStandin::Account owner;
        owner.id = QStringLiteral("owner");
        owner.email = QStringLiteral("owner@example.ir");
        owner.password = QStringLiteral("pw");
        standin.addAccount(owner);
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
        session = std::make_unique<Session>(*prefs, *api, store);
        gate = std::make_unique<GamenetGate>(*api, *prefs, *session);
    }

    // Adds to what the account already has, in the order given. The picker test depends on this
    // order.
    void addGamenets(const std::vector<const char *> &ids)
    {
        for (const char *id : ids)
            standin.addGamenet(QStringLiteral("owner"), {{"id", id}, {"name", std::string("Hall ") + id}});
    }

    void signIn()
    {
        bool done = false;
        // The access token is valid for another 900 seconds, so the list can be requested without
        // a refresh first. The callback must have run by the time setTokens() returns, which is
        // why nothing waits here.
        session->setTokens({standin.issueAccessToken(QStringLiteral("owner"), standin.nowSeconds() + 900),
                            standin.issueRefreshToken(QStringLiteral("owner"))},
                           false, nullptr, [&] { done = true; });
        ASSERT_TRUE(done);
    }

    // Turns a call with a callback into one that waits. Both ctx and the flag live on this stack
    // frame, so the frame is not left normally until the callback has run.
    void run(const std::function<void(QObject *, std::function<void()>)> &call)
    {
        bool done = false;
        QObject ctx;
        call(&ctx, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    void start()
    {
        run([&](QObject *ctx, auto done) { gate->start(ctx, done); });
    }

    // The marker separates having no record from having a record with an empty id. An active gate
    // may have no record, when it was opened from the saved id alone.
    QString selectedId() const { return gate->selected() ? gate->selected()->id : QStringLiteral("<none>"); }

    QTemporaryDir dir;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    MemoryTokenStore store;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<Session> session;
    std::unique_ptr<GamenetGate> gate;
};

} // namespace

TEST_F(GamenetGateTest, StartDecidesTheStage)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> gamenets;
        // When set, this answers the list request in place of the account's own list. Each such
        // answer in the table is a failure, so its presence also tells whether loadError() must be
        // set.
        std::optional<HttpResponse> answer; // instead of the account's list
        QString saved;
        GateStage stage;
        QString selected;
        bool offline;
        QString savedAfter;
    };
    const QString none = QStringLiteral("<none>");
    // A single gamenet opens by itself only if no id is saved. With "gone" saved and only g1 on
    // the list the picker is shown, and the old id stays stored. A 500, a 502 or a dropped
    // connection sets offline, whereas a 403 is a real answer from the server and leads to
    // noGamenets.
    const std::vector<Case> cases = {
        {"one gamenet, none saved: opened and saved", {"g1"}, {}, {}, GateStage::active, "g1", false, "g1"},
        {"saved id matches the second", {"g1", "g2"}, {}, "g2", GateStage::active, "g2", false, "g2"},
        {"two, none saved: the picker", {"g1", "g2"}, {}, {}, GateStage::needGamenet, none, false, {}},
        {"stale saved id, one gamenet: the picker", {"g1"}, {}, "gone", GateStage::needGamenet, none, false, "gone"},
        {"no gamenets", {}, {}, {}, GateStage::noGamenets, none, false, {}},
        {"server error at the first start is not 'no gamenets'", {}, HttpResponse::html(500, "<h1>oops</h1>"), {},
         GateStage::needGamenet, none, true, {}},
        {"server error with a saved id opens it without a record, offline", {}, HttpResponse::html(502, "<h1>oops</h1>"),
         "g7", GateStage::active, none, true, "g7"},
        {"rejected list at the first start", {}, HttpResponse::json(403, {{"message", "no"}}), {},
         GateStage::noGamenets, none, false, {}},
        {"no connection with a saved id opens it", {"g1"}, HttpResponse::dropConnection(), "g1", GateStage::active,
         none, true, "g1"},
        {"no connection, none saved: an empty picker", {"g1"}, HttpResponse::dropConnection(), {},
         GateStage::needGamenet, none, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server account, so gamenets and scripts of the previous case are
        // removed before the new ones are added.
        standin.account(QStringLiteral("owner"))->gamenets = json::array();
        standin.http().clearScripts();
        addGamenets(c.gamenets);
        if (c.answer)
            standin.http().script("GET", listRoute, *c.answer, -1);
        // A new gate starts without the stage, record and error of the previous case. It is built
        // before the saved id is written, so start() cannot depend on a value read in the
        // constructor.
        gate = std::make_unique<GamenetGate>(*api, *prefs, *session);
        prefs->remove(savedKey);
        if (!c.saved.isEmpty())
            prefs->setString(savedKey, c.saved);
        signIn();

        start();
        EXPECT_EQ(gate->stage(), c.stage);
        EXPECT_EQ(selectedId(), c.selected);
        EXPECT_EQ(gate->offline(), c.offline);
        EXPECT_EQ(gate->savedGamenetId(), c.savedAfter);
        EXPECT_EQ(gate->loadError().has_value(), c.answer.has_value());
        // The server sent an HTML page here. The user must get the general message and not the
        // text of that page.
        if (c.answer && c.answer->status == 500) {
            EXPECT_EQ(gate->loadError()->message, QStringLiteral("خطایی رخ داد؛ دوباره تلاش کن"));
        }
    }
}

TEST_F(GamenetGateTest, ThePickerListsInTheServersOrderAndSelectSavesTheChoice)
{
    // The ids are deliberately out of order: a gate that sorted them would put g1 first instead of
    // g3.
    addGamenets({"g3", "g1", "g2"});
    signIn();
    start();
    ASSERT_EQ(gate->stage(), GateStage::needGamenet);
    ASSERT_EQ(gate->gamenets().size(), 3u);
    EXPECT_EQ(gate->gamenets()[0].id, QStringLiteral("g3"));
    EXPECT_EQ(gate->gamenets()[2].id, QStringLiteral("g2"));

    QSignalSpy changed(gate.get(), &GamenetGate::changed);
    gate->select(gate->gamenets()[1]);
    EXPECT_EQ(gate->stage(), GateStage::active);
    EXPECT_EQ(selectedId(), QStringLiteral("g1"));
    // A second Preferences object reads the file itself, so this passes only if select() has
    // already written the choice to disk.
    EXPECT_EQ(Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")))->getString(savedKey),
              QStringLiteral("g1"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GamenetGateTest, SwitchForgetsTheChoiceAndClearGoesBackToChecking)
{
    addGamenets({"g1", "g2"});
    prefs->setString(savedKey, QStringLiteral("g2"));
    signIn();
    start();
    ASSERT_EQ(gate->stage(), GateStage::active);

    std::vector<GateStage> seen;
    QObject::connect(gate.get(), &GamenetGate::changed, [&] { seen.push_back(gate->stage()); });
    run([&](QObject *ctx, auto done) { gate->switchGamenet(ctx, done); });
    // One entry means one signal, sent when the new stage was already in place. A listener sees no
    // stage in between.
    EXPECT_EQ(seen, std::vector<GateStage>{GateStage::needGamenet});
    EXPECT_FALSE(gate->selected().has_value());
    EXPECT_EQ(gate->savedGamenetId(), QString());

    // Selecting again saves g1, so the empty id after clear() is the work of clear() and not a
    // leftover of the switch.
    gate->select(gate->gamenets()[0]);
    gate->clear();
    EXPECT_EQ(gate->stage(), GateStage::checking);
    EXPECT_TRUE(gate->gamenets().empty());
    EXPECT_FALSE(gate->selected().has_value());
    EXPECT_EQ(gate->savedGamenetId(), QString());
    EXPECT_EQ(seen.back(), GateStage::checking);
}

TEST_F(GamenetGateTest, OfflineStartOpensTheSavedGamenetAndPicksUpItsRecordOnReconnect)
{
    addGamenets({"g1", "g2"});
    prefs->setString(savedKey, QStringLiteral("g2"));
    // restore() starts from the stored refresh token, so the token has to be in the store before
    // that call.
    store.write(standin.issueRefreshToken(QStringLiteral("owner")), nullptr, [] {});
    // Shortens the wait between attempts to 50 ms, so that the reconnect happens within the time
    // the test waits.
    session->setOfflineRetryInterval(50);
    standin.http().script("POST", QStringLiteral("/auth/refresh"), HttpResponse::dropConnection(), -1);

    std::optional<bool> restored;
    session->restore(nullptr, [&](bool ok) { restored = ok; });
    ASSERT_TRUE(spinUntil([&] { return restored.has_value(); }));
    // An unreachable server does not count as a failed restore. The session is kept, and this lets
    // the gate open the saved gamenet.
    ASSERT_TRUE(*restored);
    start();
    EXPECT_EQ(gate->stage(), GateStage::active);
    EXPECT_FALSE(gate->selected().has_value());
    EXPECT_TRUE(gate->offline());
    // No list was requested at all: start() decided from the session's state and the saved id,
    // without waiting for a request that could not succeed.
    EXPECT_EQ(standin.http().count("GET", listRoute), 0);

    standin.http().clearScripts();
    // Nothing calls start() again. Once refreshes get through, the session's own retry succeeds
    // and the gate fetches the list and fills in the record of g2, while the stage stays active.
    ASSERT_TRUE(spinUntil([&] { return gate->selected().has_value(); }));
    EXPECT_EQ(selectedId(), QStringLiteral("g2"));
    EXPECT_FALSE(gate->offline());
    EXPECT_EQ(gate->stage(), GateStage::active);
}

// Whatever kept the restore from the server, the saved gamenet opens at once,
// without a second refresh, and counts as offline until a list arrives.
TEST_F(GamenetGateTest, RestoreWithoutTheServerOpensTheSavedGamenetOfflineWithoutASecondWait)
{
    struct Case
    {
        const char *name;
        HttpResponse refresh;
    };
    const std::vector<Case> cases = {
        {"no connection", HttpResponse::dropConnection()},
        {"server error", HttpResponse::html(503, "<h1>down</h1>")},
    };
    addGamenets({"g1", "g2"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        standin.http().clearScripts();
        // The request count runs on over both cases, so each case measures from its own starting
        // value.
        const int refreshesBefore = standin.http().count("POST", QStringLiteral("/auth/refresh"));
        prefs->setString(savedKey, QStringLiteral("g1"));
        store.write(standin.issueRefreshToken(QStringLiteral("owner")), nullptr, [] {});
        // A new session has no tokens from the previous case and must restore from the store. The
        // gate is given its session when it is built, so it is made anew as well.
        session = std::make_unique<Session>(*prefs, *api, store);
        gate = std::make_unique<GamenetGate>(*api, *prefs, *session);
        standin.http().script("POST", QStringLiteral("/auth/refresh"), c.refresh, -1);

        std::optional<bool> restored;
        session->restore(nullptr, [&](bool ok) { restored = ok; });
        ASSERT_TRUE(spinUntil([&] { return restored.has_value(); }));
        // Notes how many refreshes the restore itself used, whatever that number is. The check
        // after start() then requires the same number, so start() may not add one.
        const int restoreRefreshes = standin.http().count("POST", QStringLiteral("/auth/refresh")) - refreshesBefore;
        start();
        EXPECT_EQ(gate->stage(), GateStage::active);
        EXPECT_TRUE(gate->offline());
        EXPECT_EQ(standin.http().count("POST", QStringLiteral("/auth/refresh")) - refreshesBefore, restoreRefreshes);
    }
}
