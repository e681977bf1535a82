// Pairing, the paired agents, commands, the agents' configuration, and what
// the agents report (telemetry and alerts, update progress, inventories and
// free-kind events), over a real gamenet file and real connections.
#include "tests/core/agent_fixture.h"

#include "core/store.h"
#include "tavrin_lan/json_read.h"

#include <QSignalSpy>

namespace {

// Checks what the counter does with agents and what the PCs report back: pairing, binding,
// commands, pushed settings, alerts, update progress and inventories. Counter actions are calls on
// the manager; reports arrive over a connected test agent or straight through onTelemetry and
// onAgentEvent, and results are read from the store, the floor and the received frames. A ping
// after other frames acts as a barrier, since its pong shows they were handled. Limits and
// expiries follow the hand-moved clock, and tick() writes what a finished minute left over, so the
// clock is advanced first.
QString text(const Json &payload, const char *key)
{
    return JsonRead::text(JsonRead::member(payload, key)).value_or(QString());
}

// Starts with one PC on the floor and no agent. Each test pairs its own machines, because pairing,
// binding and removal are themselves under test.
class AgentAdminTest : public AgentTest
{
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        device = addDevice(u("PC 1"));
        start();
    }

    // A healthy sample with the given changes.
    static Json sample(const Json &changes = Json::object())
    {
        // The base values raise no alert, so a test names just the value that should. Changes
        // replace whole top-level members: a new "gw" must bring both sent and lost. A member
        // cannot be taken out this way, which is why one test erases "app" itself.
        Json s{{"ram", 40},       {"ramMb", 16384}, {"diskFree", 200.0}, {"diskTotal", 500.0},
               {"up", 3600},      {"app", "steam.exe"}, {"braxMs", 2},
               {"gw", {{"sent", 4}, {"lost", 0}}}};
        for (auto it = changes.begin(); it != changes.end(); ++it)
            s[it.key()] = it.value();
        return s;
    }

    qint64 device = 0;
};

} // namespace

// ---- pairing ----

TEST_F(AgentAdminTest, APairingCodeLivesThreeHundredSecondsForOneMachine)
{
    // Returns as soon as pair() does, without turning the event loop, so it relies on the callback
    // running inside the call. Empty means that the pairing was refused.
    const auto pairWith = [&](const QString &code, const QString &machine) {
        std::optional<PairResult> result;
        manager->pair(code, machine, QStringLiteral("PC"), [&](std::optional<PairResult> r) { result = r; });
        return result;
    };
    const QString code = manager->newPairingCode();
    EXPECT_EQ(code.size(), 6);
    // Six characters and at least 100000 together rule out a leading zero, which would be lost
    // wherever the code is handled as a number.
    EXPECT_GE(code.toInt(), 100000);
    EXPECT_EQ(manager->pairingExpiry(), clock.now().addSecs(300));
    // A wrong code does not use up the right one: the next line still pairs with it.
    EXPECT_FALSE(pairWith(code + QLatin1Char('0'), QStringLiteral("m-0")));
    EXPECT_TRUE(pairWith(code, QStringLiteral("m-1")));
    EXPECT_FALSE(pairWith(code, QStringLiteral("m-2"))) << "one machine per code";
    EXPECT_FALSE(manager->pairingCodeValid());

    const QString second = manager->newPairingCode();
    clock.advanceSeconds(299);
    EXPECT_TRUE(manager->pairingCodeValid());
    // At exactly 300 seconds the code is already dead; 299 was the last whole second it worked.
    clock.advanceSeconds(1);
    EXPECT_FALSE(pairWith(second, QStringLiteral("m-3")));
    // A new code replaces the old one at once.
    const QString third = manager->newPairingCode();
    const QString fourth = manager->newPairingCode();
    // Two codes can come out equal. Pairing with the third would then be correct and would use up
    // the fourth, so the check is skipped in that case.
    if (third != fourth) {
        EXPECT_FALSE(pairWith(third, QStringLiteral("m-4")));
    }
    EXPECT_TRUE(pairWith(fourth, QStringLiteral("m-4")));
}

TEST_F(AgentAdminTest, PairingStoresCutNamesAndLogsTheNameAsSent)
{
    const QString longName = QString(41, QChar(0x0628)); // 41 letters
    const QString longMachine = QString(90, QLatin1Char('m'));
    const PairResult id = pairMachine(longMachine, longName);
    EXPECT_TRUE(id.agentId.startsWith(QStringLiteral("ag_")));
    // The prefix takes three characters, which leaves twelve for the id itself. The secret is 64
    // hex digits, so 32 bytes.
    EXPECT_EQ(id.agentId.size(), 15);
    EXPECT_EQ(id.secret.size(), 64);
    EXPECT_EQ(id.device, std::nullopt);
    const AgentRow row = *store->agent(id.agentId);
    EXPECT_EQ(row.name, longName.left(40));
    EXPECT_EQ(row.machineId, longMachine.left(80));
    EXPECT_EQ(row.secret, id.secret);
    ASSERT_EQ(events(QStringLiteral("paired")).size(), 1u);
    // The row holds the name cut to 40 letters, while the log keeps all 41.
    EXPECT_EQ(events(QStringLiteral("paired"))[0].data, longName);
    // The secret is stored and handed out as hex text, but identity() gives the decoded bytes.
    // Comparing one form with the other would fail for a good secret.
    EXPECT_EQ(manager->identity(id.agentId)->secret, QByteArray::fromHex(id.secret.toLatin1()));
}

TEST_F(AgentAdminTest, PairingAMachineAgainReplacesItsRowKeepsTheBindingAndEndsTheOldConnection)
{
    const PairResult old = boundAgent(device, QStringLiteral("machine-7"));
    TestAgent *oldAgent = online(old);
    // The machine id is what ties both pairings together. The new row takes over the PC, so a
    // reinstalled machine need not be bound again at the counter.
    const PairResult fresh = pairMachine(QStringLiteral("machine-7"));
    EXPECT_EQ(fresh.device, u("PC 1"));
    EXPECT_FALSE(store->agent(old.agentId).has_value());
    EXPECT_EQ(store->agent(fresh.agentId)->deviceId, device);
    // The replaced agent is cut off at once and cannot come back.
    EXPECT_TRUE(closedBy(oldAgent));
    EXPECT_FALSE(manager->isOnline(old.agentId));
    // Connects with the old id and secret. Their row is gone, so the hall answers with a fatal
    // frame.
    TestAgent *again = makeAgent(old);
    again->connectToHall();
    EXPECT_TRUE(received(again, "fatal"));
}

TEST_F(AgentAdminTest, AnUnreadableSecretLocksTheAgentOut)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"));
    // One value has an odd length, the other has letters that are not hex digits.
    // QByteArray::fromHex skips such letters and would still return bytes, so the text has to be
    // checked before it is decoded.
    for (const char *secret : {"abc", "zz00"}) {
        // The row is changed while the manager runs, so identity() must look at the stored secret
        // and not at one remembered from pairing.
        store->db().exec("UPDATE agents SET secret = ? WHERE id = ?", {QString::fromLatin1(secret), id.agentId});
        EXPECT_EQ(manager->identity(id.agentId), std::nullopt);
        TestAgent *agent = makeAgent(id);
        agent->connectToHall();
        EXPECT_TRUE(received(agent, "fatal"));
    }
}

// ---- the paired agents ----

TEST_F(AgentAdminTest, BindRenameAndRemove)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"));
    TestAgent *agent = online(id);
    // bindDevice answers with the error text, or with nothing on success. An unknown PC leaves the
    // row as it was.
    EXPECT_EQ(manager->bindDevice(id.agentId, 9999), u("دستگاه پیدا نشد"));
    EXPECT_EQ(store->agent(id.agentId)->deviceId, std::nullopt);

    // Frames from connecting are dropped, so the state awaited below is the one that the binding
    // causes.
    agent->clearReceived();
    EXPECT_EQ(manager->bindDevice(id.agentId, device), std::nullopt);
    EXPECT_EQ(floor->onlineDevices(), QSet<qint64>{device});
    ASSERT_TRUE(received(agent, "state"));
    EXPECT_EQ(agent->last(QStringLiteral("state"))->d["dev"], "PC 1");
    // The name shown is the PC's while the agent is bound, the agent's own once it is unbound, and
    // a general word for a computer after the agent is removed.
    EXPECT_EQ(manager->displayName(id.agentId), u("PC 1"));

    EXPECT_EQ(manager->bindDevice(id.agentId, std::nullopt), std::nullopt);
    EXPECT_TRUE(floor->onlineDevices().isEmpty());
    EXPECT_EQ(manager->displayName(id.agentId), QStringLiteral("PC"));

    // A blank name throws, unlike bindDevice, which returns its error. Outer spaces are trimmed
    // first, so two spaces count as blank.
    EXPECT_THROW(manager->rename(id.agentId, QStringLiteral("  ")), StoreException);
    manager->rename(id.agentId, QStringLiteral("  Corner  "));
    EXPECT_EQ(store->agent(id.agentId)->name, QStringLiteral("Corner"));

    // Removing ends the connection at once: no more configuration reaches it.
    ASSERT_EQ(manager->bindDevice(id.agentId, device), std::nullopt);
    ASSERT_EQ(manager->setHotkey(QStringLiteral("ctrl+alt+z")), std::nullopt);
    ASSERT_TRUE(received(agent, "config"));
    // Gives the agent a history and an active alert before it is removed. Without them, the checks
    // that both are empty afterwards would prove nothing.
    manager->onTelemetry(id.agentId, sample({{"diskFree", 1.0}}));
    ASSERT_FALSE(manager->activeAlerts().empty());
    manager->remove(id.agentId);
    EXPECT_TRUE(closedBy(agent));
    EXPECT_FALSE(store->agent(id.agentId).has_value());
    EXPECT_FALSE(manager->isOnline(id.agentId));
    EXPECT_TRUE(floor->onlineDevices().isEmpty());
    EXPECT_TRUE(manager->telemetry().history(id.agentId).isEmpty());
    EXPECT_TRUE(manager->activeAlerts().empty());
    // The count is taken before the next hotkey change. A frame that must not come cannot be
    // waited for, so the test lets some time pass and compares the counts.
    const int configs = agent->count(QStringLiteral("config"));
    ASSERT_EQ(manager->setHotkey(QStringLiteral("ctrl+alt+y")), std::nullopt);
    settle();
    EXPECT_EQ(agent->count(QStringLiteral("config")), configs);
    EXPECT_EQ(manager->displayName(id.agentId), u("کامپیوتر"));
}

// ---- commands ----

TEST_F(AgentAdminTest, CommandsAreLoggedThenSentToConnectedAgentsOnly)
{
    const PairResult onlineId = pairMachine(QStringLiteral("m-1"));
    const PairResult offlineId = pairMachine(QStringLiteral("m-2"));
    TestAgent *agent = online(onlineId);
    const struct
    {
        const char *name;
        std::function<bool(const QString &)> send;
        // The log is written before the connection is looked at, so a command to an offline agent
        // is logged as well. Messages leave no log line for either agent.
        const char *logged; // nullptr: not logged
        Json command;
    } cases[] = {
        {"restart", [&](const QString &a) { return manager->restart(a); }, "restart", Json{{"kind", "restart"}}},
        {"shutdown", [&](const QString &a) { return manager->shutdown(a); }, "shutdown", Json{{"kind", "shutdown"}}},
        {"admin mode", [&](const QString &a) { return manager->adminMode(a); }, "admin-mode", Json{{"kind", "admin"}}},
        {"update", [&](const QString &a) { return manager->updateAgent(a); }, "update", Json{{"kind", "update"}}},
        {"message", [&](const QString &a) { return manager->sendMessage(a, u("سلام")); }, nullptr,
         Json{{"kind", "message"}, {"text", "سلام"}}},
    };
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = events(QStringLiteral("command")).size();
        EXPECT_FALSE(c.send(offlineId.agentId));
        EXPECT_TRUE(c.send(onlineId.agentId));
        // Frames pile up over the cases, so the wait is for the running total; waiting for one
        // command would be met by that of an earlier case.
        ASSERT_TRUE(received(agent, "command", ++sent));
        EXPECT_EQ(agent->last(QStringLiteral("command"))->d, c.command);
        const auto logged = events(QStringLiteral("command"));
        if (c.logged) {
            ASSERT_EQ(logged.size(), before + 2);
            // events() lists the newest first. The offline agent was tried first, so its line is
            // the second one.
            EXPECT_EQ(logged[0].data, QString::fromLatin1(c.logged));
            EXPECT_EQ(logged[1].agentId, offlineId.agentId) << "logged although not sent";
        } else {
            EXPECT_EQ(logged.size(), before);
        }
    }
    // A stage is recorded for the agent that got the command. The offline one has none, although
    // its command was logged.
    EXPECT_EQ(manager->updateProgressOf(onlineId.agentId)->stage, QStringLiteral("queued"));
    EXPECT_EQ(manager->updateProgressOf(offlineId.agentId), std::nullopt);
    EXPECT_EQ(events(QStringLiteral("update")).size(), 0u) << "the queued stage is not logged";
}

TEST_F(AgentAdminTest, UpdateAllSendsToEveryOnlineAgent)
{
    online(pairMachine(QStringLiteral("m-1")));
    online(pairMachine(QStringLiteral("m-2")));
    pairMachine(QStringLiteral("m-3"));
    const std::size_t before = events(QStringLiteral("command")).size();
    EXPECT_EQ(manager->updateAll(), 2);
    // Three agents are paired and two are online. The offline one is passed over here and not
    // logged, while a single updateAgent() call to it would be.
    EXPECT_EQ(events(QStringLiteral("command")).size(), before + 2);
}

// ---- configuration ----

TEST_F(AgentAdminTest, AdminLoginRulesAndItsPush)
{
    TestAgent *agent = online(pairMachine(QStringLiteral("m-1")));
    const struct
    {
        const char *name;
        QString user;
        QString password;
        std::optional<QString> error;
    } cases[] = {
        {"short user", QStringLiteral("  ab  "), QStringLiteral("password1"), u("شناسه حداقل ۳ حرف باشد")},
        {"short password", QStringLiteral("admin"), QStringLiteral("1234567"),
         u("رمز حداقل ۸ حرف باشد (کامپیوتر مشتریها نزدیک است؛ رمز قویتر امنتر)")},
        {"spaces count in the password", QStringLiteral("admin"), QStringLiteral(" 123456 "), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The user name is trimmed before it is measured, so "  ab  " has two letters. The
        // password is taken as typed: " 123456 " has eight characters with its spaces and passes.
        EXPECT_EQ(manager->setAdmin(c.user, c.password), c.error);
    }
    EXPECT_TRUE(manager->hasAdmin());
    const AdminConfig config = *manager->adminConfig();
    // The salt belongs to the stored value, so the expected config can be computed only with the
    // same one. Equality shows that the password went in with its spaces.
    EXPECT_EQ(config, AdminConfig::create(QStringLiteral("admin"), QStringLiteral(" 123456 "), config.salt));
    EXPECT_FALSE(store->getMeta(QStringLiteral("agent.admin"))->contains(QStringLiteral("123456")));
    // The first config comes on connecting; the second is the push after the change.
    ASSERT_TRUE(received(agent, "config", 2));
    EXPECT_EQ(agent->last(QStringLiteral("config"))->d["admin"], config.toJson());
    // One event for three tries: the two refused ones are not logged.
    ASSERT_EQ(events(QStringLiteral("admin-config")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("admin-config"))[0].data, u("تغییر رمز مدیر"));
    EXPECT_EQ(events(QStringLiteral("admin-config"))[0].agentId, std::nullopt);

    // An unreadable stored value counts as none.
    store->setMeta(QStringLiteral("agent.admin"), QStringLiteral("{nope"));
    // The value was replaced under the running manager, so the answer cannot come from a config
    // kept in memory.
    EXPECT_FALSE(manager->hasAdmin());
}

TEST_F(AgentAdminTest, HotkeyIsStoredNormalised)
{
    TestAgent *agent = online(pairMachine(QStringLiteral("m-1")));
    // Refused because it has one modifier and two are needed.
    EXPECT_EQ(manager->setHotkey(QStringLiteral("ctrl+a")),
              u("شورتکات باید حداقل دو کلید از Ctrl / Shift / Alt بهاضافهٔ یک حرف، رقم یا F1 تا F12 باشد"));
    // Spaces go, letters become small and the modifiers take a fixed order, so "Shift + CTRL + B"
    // is stored as "ctrl+shift+b" and one shortcut has one spelling.
    EXPECT_EQ(manager->setHotkey(QStringLiteral("Shift + CTRL + B")), std::nullopt);
    EXPECT_EQ(store->getMeta(QStringLiteral("agent.hotkey")), QStringLiteral("ctrl+shift+b"));
    ASSERT_TRUE(received(agent, "config", 2));
    EXPECT_EQ(text(agent->last(QStringLiteral("config"))->d, "hk"), QStringLiteral("ctrl+shift+b"));
    EXPECT_EQ(events(QStringLiteral("admin-config"))[0].data, u("تغییر شورتکات ورود مدیر"));
    store->setMeta(QStringLiteral("agent.hotkey"), QStringLiteral("ctrl+win+q"));
    // The stored text names a modifier that is not allowed, so the default is used and the
    // administrator still has a way in.
    EXPECT_EQ(manager->hotkey(), QStringLiteral("ctrl+shift+alt+a"));
}

TEST_F(AgentAdminTest, LauncherAppsAreCheckedEntryByEntry)
{
    // Builds an entry without an id, so the list has to give it one.
    const auto app = [](const char *name, const char *exe) { return Json{{"name", name}, {"exe", exe}}; };
    Json sixty = Json::array();
    for (int i = 0; i < 60; ++i)
        sixty.push_back(app("Game", "C:/g.exe"));
    Json sixtyOne = sixty;
    sixtyOne.push_back(Json::object()); // refused for the count before its own fault

    const struct
    {
        const char *name;
        Json list;
        std::optional<QString> error;
    } cases[] = {
        {"sixty-one", sixtyOne, u("حداکثر ۶۰ برنامه")},
        {"no name", Json::array({app("Ok", "a.exe"), Json{{"exe", "b.exe"}}}), u("نام برنامه را وارد کن")},
        {"no exe", Json::array({app("  Chrome  ", "  ")}), u("مسیر یا آدرس «Chrome» را وارد کن")},
        {"long name", Json::array({app(std::string(61, 'n').c_str(), "a.exe")}),
         u("نام یا مسیر «") + QString(61, QLatin1Char('n')) + u("» خیلی بلند است")},
        {"long exe", Json::array({app("X", std::string(401, 'e').c_str())}), u("نام یا مسیر «X» خیلی بلند است")},
        {"explicit id a1 after a missing one",
         Json::array({app("A", "a.exe"), Json{{"id", "a1"}, {"name", "B"}, {"exe", "b.exe"}}}), u("شناسهٔ تکراری")},
        {"sixty", sixty, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The six refused lists come first and the list of sixty last, so the size checked below
        // is that of the one list that was accepted.
        EXPECT_EQ(manager->setLauncherApps(c.list), c.error);
    }
    EXPECT_EQ(manager->launcherApps().size(), 60u);

    TestAgent *agent = online(pairMachine(QStringLiteral("m-1")));
    // Ids are given by position, counting from 1, and not by how many were missing: the third
    // entry becomes a3 although it is just the second without an id. That is also why an explicit
    // a1 clashes with a first entry that has none.
    ASSERT_EQ(manager->setLauncherApps(Json::array({
                  Json{{"name", " Steam "}, {"exe", "steam://open"}, {"args", "  -silent "}, {"image", "  "}},
                  Json{{"id", "chrome"}, {"name", "Chrome"}, {"exe", "chrome.exe"}, {"image", " c.png "}},
                  Json{{"name", "Discord"}, {"exe", "discord.exe"}},
              })),
              std::nullopt);
    // Texts are trimmed, missing args become an empty text, and an image that is blank or missing
    // is left out altogether.
    const Json expected = Json::array({
        Json{{"id", "a1"}, {"name", "Steam"}, {"exe", "steam://open"}, {"args", "-silent"}},
        Json{{"id", "chrome"}, {"name", "Chrome"}, {"exe", "chrome.exe"}, {"args", ""}, {"image", "c.png"}},
        Json{{"id", "a3"}, {"name", "Discord"}, {"exe", "discord.exe"}, {"args", ""}},
    });
    EXPECT_EQ(manager->launcherApps(), expected);
    ASSERT_TRUE(received(agent, "config", 2));
    EXPECT_EQ(agent->last(QStringLiteral("config"))->d["apps"], expected);
    // Unlike the admin login, the hotkey and the Steam policy, a changed app list leaves no line
    // in the log.
    EXPECT_TRUE(events(QStringLiteral("admin-config")).empty());
}

TEST_F(AgentAdminTest, SteamPolicyIsStoredWithoutRepeats)
{
    TestAgent *agent = online(pairMachine(QStringLiteral("m-1")));
    SteamPolicy p;
    // The mode is compared letter by letter, so the capitals make it unknown and it is stored as
    // "all".
    p.mode = QStringLiteral("APPROVED");
    p.blocked = {570, 730, 570};
    p.approved = {10, 10};
    p.showApps = false;
    p.blockedLocal = {QStringLiteral("local:a"), QStringLiteral("local:a"), QStringLiteral("local:b")};
    manager->setSteamPolicy(p);
    const SteamPolicy stored = manager->steamPolicy();
    EXPECT_EQ(stored.mode, QStringLiteral("all"));
    // The first of each repeated id stays in its place: 570, 730, 570 becomes 570, 730. The same
    // holds for the local ids below.
    EXPECT_EQ(stored.blocked, (QList<qint64>{570, 730}));
    EXPECT_EQ(stored.approved, (QList<qint64>{10}));
    EXPECT_FALSE(stored.showApps);
    EXPECT_TRUE(stored.showLocal);
    EXPECT_EQ(stored.blockedLocal, (QStringList{"local:a", "local:b"}));
    ASSERT_TRUE(received(agent, "config", 2));
    EXPECT_EQ(agent->last(QStringLiteral("config"))->d["sp"], stored.toJson());
    EXPECT_EQ(events(QStringLiteral("admin-config"))[0].data, u("تغییر بازیها و برنامههای قابلنمایش لانچر"));
    store->setMeta(QStringLiteral("agent.steam"), QStringLiteral("not json"));
    // Text that is not JSON gives the default policy instead of an error.
    EXPECT_EQ(manager->steamPolicy(), SteamPolicy());
}

// ---- events ----

TEST_F(AgentAdminTest, FreeKindEventsAreCutAndLimitedPerAgentAndMinute)
{
    const PairResult a = pairMachine(QStringLiteral("m-1"));
    const PairResult b = pairMachine(QStringLiteral("m-2"));
    const QString longKind = QString(41, QLatin1Char('k'));
    manager->onAgentEvent(a.agentId, longKind, Json{{"text", std::string(600, 'x')}});
    const AgentEvent cut = store->agentEvents(1)[0];
    EXPECT_EQ(cut.kind, longKind.left(40));
    // The limit is on the JSON text, not on the value inside it. The cut falls among the x
    // letters, so the stored text is no longer complete JSON.
    EXPECT_EQ(cut.data.size(), 500);
    EXPECT_TRUE(cut.data.startsWith(QStringLiteral("{\"text\":\"xxx")));

    // 30 a minute per agent; the rest is counted in one line once the minute is over.
    for (int i = 0; i < 44; ++i)
        manager->onAgentEvent(a.agentId, QStringLiteral("spam"), Json{{"i", i}});
    manager->onAgentEvent(b.agentId, QStringLiteral("spam"), Json::object());
    // The long kind above took one of the agent's 30 places, so 29 of its 44 are logged and 15 are
    // not. The other agent has its own count and adds one.
    EXPECT_EQ(events(QStringLiteral("spam")).size(), 29u + 1u);
    EXPECT_TRUE(events(QStringLiteral("rate-limit")).empty());
    clock.advanceSeconds(60);
    manager->tick();
    const auto counted = events(QStringLiteral("rate-limit"));
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].agentId, a.agentId);
    EXPECT_EQ(counted[0].data, u("15 رویداد دیگر در یک دقیقه ثبت نشد"));
    // The new minute starts a fresh count, so this one is logged again: 29 + 1 + 1 = 31.
    manager->onAgentEvent(a.agentId, QStringLiteral("spam"), Json::object());
    EXPECT_EQ(events(QStringLiteral("spam")).size(), 31u);
}

TEST_F(AgentAdminTest, EveryKindThatWritesARowOrANoticeIsLimitedPerAgentAndMinute)
{
    // Each kind flooded alone over a real connection: 30 rows (and notices)
    // a minute, the rest counted in one line once the minute is over.
    struct Case
    {
        const char *name;
        QString kind;
        int frames;
        // Sends frame i. The index makes neighbouring frames differ, since a repeated alert or
        // update stage would write nothing and the limit would not be reached.
        std::function<void(TestAgent *, int)> send;
        int notices;
        // Rows held back, not frames. 100 disk samples raise the alert 50 times, on the even ones,
        // and clearing it writes nothing: 50 - 30 = 20. The update stage changes with each of its
        // 100 frames: 100 - 30 = 70.
        int dropped;
    };
    const std::vector<Case> cases = {
        {"free kind", QStringLiteral("spam"), 45,
         [](TestAgent *a, int i) { a->event(QStringLiteral("spam"), Json{{"i", i}}); }, 0, 15},
        {"free disk flipping between 5 and 20 GB", QStringLiteral("alert"), 100,
         [](TestAgent *a, int i) { a->telemetry(sample({{"diskFree", i % 2 ? 20.0 : 5.0}, {"diskTotal", 100.0}})); },
         30, 20},
        {"update progress flipping between done and failed", QStringLiteral("update"), 100,
         [](TestAgent *a, int i) { a->updateProgress(i % 2 ? QStringLiteral("failed") : QStringLiteral("done"), 100); },
         0, 70},
    };
    int machine = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case gives it a full budget; with one agent, the first case would
        // use up the minute for the others.
        const PairResult id = pairMachine(QStringLiteral("m-%1").arg(++machine));
        TestAgent *agent = online(id);
        settle(50);
        QSignalSpy notices(floor.get(), &FloorController::notices);
        for (int i = 0; i < c.frames; ++i)
            c.send(agent, i);
        agent->ping(1);
        ASSERT_TRUE(received(agent, "pong"));
        // Agents of earlier cases have rows in the same log, so the rows are picked by agent.
        const auto ofAgent = [&](const QString &kind) {
            std::vector<AgentEvent> out;
            for (const AgentEvent &e : events(kind))
                if (e.agentId == id.agentId)
                    out.push_back(e);
            return out;
        };
        EXPECT_EQ(ofAgent(c.kind).size(), 30u);
        settle(100);
        // A row that is held back holds back its notice too, so the alerts give 30 notices and not
        // 50. Free events and update stages give none.
        EXPECT_EQ(notices.count(), c.notices);
        clock.advanceSeconds(60);
        manager->tick();
        const auto counted = ofAgent(QStringLiteral("rate-limit"));
        ASSERT_EQ(counted.size(), 1u);
        EXPECT_EQ(counted[0].data, QString::number(c.dropped) + u(" رویداد دیگر در یک دقیقه ثبت نشد"));
    }
}

TEST_F(AgentAdminTest, AFloodingAgentLeavesTheRestOfTheLogInPlace)
{
    const PairResult other = boundAgent(device, QStringLiteral("m-other"));
    // These rows go straight into the store, past the manager's limit, as a log that was there
    // before the flood.
    store->logAgentEvent(other.agentId, QStringLiteral("login"), u("مشتری روی PC 1"));
    store->logAgentEvent(other.agentId, QStringLiteral("wallet"), u("برداشت از کیف پول"));
    store->logAgentEvent(other.agentId, QStringLiteral("session-closed"), u("پایان اعتبار (مشتری)"));
    for (int i = 0; i < 420; ++i)
        store->logAgentEvent(std::nullopt, QStringLiteral("earlier"), QString::number(i));

    const PairResult id = pairMachine(QStringLiteral("m-flood"));
    TestAgent *agent = online(id);
    settle(50);
    QSignalSpy notices(floor.get(), &FloorController::notices);
    // Unlimited, these rounds would add 100 alert rows, 200 update rows and 200 free ones. With
    // the shared budget, two rounds write 3 + 2 rows, so the 30 are used up after twelve rounds.
    for (int i = 0; i < 200; ++i) {
        agent->telemetry(sample({{"diskFree", i % 2 ? 20.0 : 5.0}, {"diskTotal", 100.0}}));
        agent->updateProgress(i % 2 ? QStringLiteral("failed") : QStringLiteral("done"), 100);
        agent->event(QStringLiteral("spam"), Json{{"i", i}});
    }
    agent->ping(1);
    ASSERT_TRUE(received(agent, "pong"));
    settle(100);

    // One budget for the three kinds together.
    EXPECT_EQ(events(QStringLiteral("alert")).size() + events(QStringLiteral("update")).size()
                  + events(QStringLiteral("spam")).size(),
              30u);
    // An upper bound, because notices come from the alerts alone and those share the 30 rows with
    // the two other kinds.
    EXPECT_LE(notices.count(), 30);
    for (const char *kind : {"login", "wallet", "session-closed"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(events(QString::fromLatin1(kind)).size(), 1u);
    }
    EXPECT_EQ(events(QStringLiteral("earlier")).size(), 420u);
    // What the reports mean is kept even when they are not logged.
    EXPECT_EQ(manager->updateProgressOf(id.agentId)->stage, QStringLiteral("failed"));
    EXPECT_TRUE(manager->telemetry().alertsOf(id.agentId).isEmpty());
}

TEST_F(AgentAdminTest, AnInventoryIsWrittenWhenItChangedAtMostOnceAMinute)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"));
    TestAgent *agent = online(id);
    const auto games = [](int n) {
        return Json::array({Json{{"id", 730}, {"name", "CS2 " + std::to_string(n)}}});
    };
    const Json local = Json::array({Json{{"id", "local:fifa"}, {"name", "FIFA"}, {"cat", "game"}}});
    // Counts changes to the table. Reading the stored value could not tell a skipped write from
    // one that wrote the same text again.
    const auto metaWrites = [&] { return store->tableChanges("meta"); };
    const auto stored = [&] { return meta(QStringLiteral("agent.inventory"))[id.agentId.toStdString()]; };

    // The first report is written at once.
    quint64 writes = metaWrites();
    agent->inventory(games(0), local);
    agent->ping(1);
    ASSERT_TRUE(received(agent, "pong", 1));
    EXPECT_GT(metaWrites(), writes);
    EXPECT_EQ(stored(), Json::parse(R"([[730,"CS2 0"]])"));

    // A burst of changed reports within the minute writes nothing; the last
    // of them is written once the minute is over.
    writes = metaWrites();
    for (int i = 1; i <= 40; ++i)
        agent->inventory(games(i), local);
    agent->ping(2);
    ASSERT_TRUE(received(agent, "pong", 2));
    // The reports are held in memory for now. The minute counts from the write of the first one,
    // so 59 seconds are too few and 60 are enough.
    EXPECT_EQ(metaWrites(), writes);
    clock.advanceSeconds(59);
    manager->tick();
    EXPECT_EQ(metaWrites(), writes);
    EXPECT_EQ(stored(), Json::parse(R"([[730,"CS2 0"]])"));
    clock.advanceSeconds(1);
    manager->tick();
    // The 39 reports in between are dropped, since each one replaces the waiting one.
    EXPECT_EQ(stored(), Json::parse(R"([[730,"CS2 40"]])"));
    EXPECT_EQ(meta(QStringLiteral("agent.inventory.local"))[id.agentId.toStdString()],
              Json::parse(R"([["local:fifa","FIFA","","game"]])"));

    // The same report again, a minute later: nothing is rewritten.
    clock.advanceSeconds(60);
    writes = metaWrites();
    // A full minute has passed since the last write, so a changed report would be written at once.
    // What stops this one is that it equals the stored list; the tick a minute later shows that it
    // was not put off either.
    agent->inventory(games(40), local);
    agent->ping(3);
    ASSERT_TRUE(received(agent, "pong", 3));
    clock.advanceSeconds(60);
    manager->tick();
    EXPECT_EQ(metaWrites(), writes);
}

TEST_F(AgentAdminTest, TelemetryRaisesAlertsWithEventsNoticesAndTheFloorMap)
{
    const PairResult id = boundAgent(device);
    online(id);
    settle(50); // the presence notification is behind us
    QSignalSpy notices(floor.get(), &FloorController::notices);
    QSignalSpy floorChanged(floor.get(), &FloorController::changed);

    // Bad samples give nothing.
    manager->onTelemetry(id.agentId, Json{{"ram", 40}});
    manager->onTelemetry(id.agentId, sample({{"cpu", 101}}));
    EXPECT_TRUE(manager->telemetry().history(id.agentId).isEmpty());
    // An unknown agent is ignored.
    manager->onTelemetry(QStringLiteral("ag_nobody"), sample());
    EXPECT_TRUE(manager->telemetry().history(QStringLiteral("ag_nobody")).isEmpty());

    manager->onTelemetry(id.agentId, sample({{"diskFree", 9.0}, {"diskTotal", 100.0}}));
    ASSERT_EQ(events(QStringLiteral("alert")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("alert"))[0].data, QStringLiteral("disk-low: 9.00GB free of 100GB"));
    EXPECT_EQ(floor->deviceAlerts().value(device), u("فضای دیسک کم است"));
    // The floor is told within the call, while the notice comes later through the event loop and
    // has to be waited for.
    EXPECT_EQ(floorChanged.count(), 1);
    ASSERT_TRUE(spinUntil([&] { return notices.count() == 1; }));
    EXPECT_EQ(notices[0][0].value<FloorNotice>(), (FloorNotice{u("هشدار سلامت «PC 1»: فضای دیسک کم است"), false}));

    // The same alert again: no event, no notice, no floor notification.
    manager->onTelemetry(id.agentId, sample({{"diskFree", 9.0}, {"diskTotal", 100.0}}));
    EXPECT_EQ(events(QStringLiteral("alert")).size(), 1u);
    EXPECT_EQ(floorChanged.count(), 1);

    // The disk values stay low so that its alert remains up; the floor then shows both texts,
    // joined in the order in which the alerts were raised.
    for (int i = 0; i < 3; ++i)
        manager->onTelemetry(id.agentId, sample({{"diskFree", 9.0}, {"diskTotal", 100.0}, {"ram", 95}}));
    EXPECT_EQ(events(QStringLiteral("alert"))[0].data, QStringLiteral("ram-high: 95%"));
    EXPECT_EQ(floor->deviceAlerts().value(device), u("فضای دیسک کم است، رم تقریباً پر است"));

    // At the first lossy sample the newest five hold 1 lost ping of 20, or 5%, which raises
    // nothing. The later ones raise no second event, so the newest line still says 10%. A null
    // braxMs is printed as a dash.
    for (int i = 0; i < 5; ++i)
        manager->onTelemetry(id.agentId, sample({{"diskFree", 9.0}, {"diskTotal", 100.0}, {"ram", 95},
                                                 {"gw", {{"sent", 4}, {"lost", 1}}}, {"braxMs", nullptr}}));
    // Raised by the second lossy sample: 2 of the 20 pings of the newest five.
    EXPECT_EQ(events(QStringLiteral("alert"))[0].data, QStringLiteral("net-loss: gateway 10% lost, brax -ms"));
    EXPECT_EQ(manager->activeAlerts().size(), 3u);

    // Going offline takes the device's alerts off the floor, not out of the book.
    agents.front()->disconnectFromHall();
    ASSERT_TRUE(spinUntil([&] { return !manager->isOnline(id.agentId); }));
    EXPECT_TRUE(floor->deviceAlerts().isEmpty());
    // Active alerts count connected agents only, so the three vanish here, while alertsOf() still
    // has them for this agent.
    EXPECT_TRUE(manager->activeAlerts().empty());
    EXPECT_EQ(manager->telemetry().alertsOf(id.agentId).size(), 3);
}

TEST_F(AgentAdminTest, TheRunningAppIsWrittenWhenItChangesAndEveryTwoMinutes)
{
    const PairResult id = boundAgent(device);
    // Reads the time of the row and not its app, because rewriting the same app changes nothing
    // else.
    const auto writtenAt = [&]() -> std::optional<qint64> {
        const auto row = store->db().queryOne("SELECT at FROM device_live WHERE device_id = ?", {device});
        return row ? std::optional<qint64>(row->integer("at")) : std::nullopt;
    };
    manager->onTelemetry(id.agentId, sample({{"app", "dota2.exe"}}));
    EXPECT_EQ(store->liveAppsByDevice(clock.now()).at(device), QStringLiteral("dota2.exe"));
    const qint64 first = *writtenAt();
    clock.advanceSeconds(120);
    manager->onTelemetry(id.agentId, sample({{"app", "dota2.exe"}}));
    // At exactly 120 seconds the row is left alone; it is renewed at 121. This spares a write for
    // each sample while the same app keeps running.
    EXPECT_EQ(writtenAt(), first);
    clock.advanceSeconds(1);
    manager->onTelemetry(id.agentId, sample({{"app", "dota2.exe"}}));
    EXPECT_EQ(writtenAt(), clock.ms());
    manager->onTelemetry(id.agentId, sample({{"app", "cs2.exe"}}));
    // A different app is written at once, although the row was renewed just before.
    EXPECT_EQ(store->liveAppsByDevice(clock.now()).at(device), QStringLiteral("cs2.exe"));
    Json none = sample();
    // The app is absent here, not null or empty. The PC then has no running app, and the old one
    // must not stay in the list.
    none.erase("app");
    manager->onTelemetry(id.agentId, none);
    EXPECT_TRUE(store->liveAppsByDevice(clock.now()).empty());
}

TEST_F(AgentAdminTest, UpdateProgressIsLoggedWhenItReachesAnEnd)
{
    const PairResult id = pairMachine(QStringLiteral("m-1"));
    TestAgent *agent = online(id);
    const QStringList stages = {"checking", "downloading", "deferred", "downloading", "deferred",
                                "installing", "done", "done"};
    // Of these eight stages, "deferred" is logged both times because another stage came between,
    // and "done" once because its repeat follows directly. Checking, downloading and installing
    // are not ends and leave no line.
    for (const QString &stage : stages)
        agent->updateProgress(stage, 50, QStringLiteral("2.0.1"));
    agent->updateProgress(QStringLiteral("Done"), 100); // not a stage: ignored
    agent->ping(1);
    ASSERT_TRUE(received(agent, "pong"));
    const auto logged = events(QStringLiteral("update"));
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].data, u("نصب شد · نسخهٔ 2.0.1"));
    EXPECT_EQ(logged[1].data, u("مشتری پشت سیستم است؛ بعد از پایان نشست نصب میشود"));
    EXPECT_EQ(logged[2].data, logged[1].data);

    EXPECT_EQ(manager->updateProgressOf(id.agentId)->stage, QStringLiteral("done"));
    // A finished update is shown for a quarter of an hour; one second later it is gone.
    clock.advanceSeconds(15 * 60 + 1);
    EXPECT_EQ(manager->updateProgressOf(id.agentId), std::nullopt);
    manager->recordUpdateProgress(id.agentId, UpdateProgress{QStringLiteral("downloading"), 5});
    // An unfinished stage lives longer: it is still there at exactly 30 minutes and is dropped a
    // second later, so an agent that falls silent does not look busy for good.
    clock.advanceSeconds(30 * 60);
    EXPECT_TRUE(manager->updateProgressOf(id.agentId).has_value());
    clock.advanceSeconds(1);
    EXPECT_EQ(manager->updateProgressOf(id.agentId), std::nullopt);
}

// ---- inventories ----

TEST_F(AgentAdminTest, InventoriesAreKeptPerAgentAndMergedForTheScreens)
{
    const PairResult a = pairMachine(QStringLiteral("m-1"));
    const PairResult b = pairMachine(QStringLiteral("m-2"));
    // Each entry tests one rule: names are trimmed, 570.9 loses its fraction, a zero id, a text id
    // and a blank name are skipped, 90 letters are cut to 80, and the bare 7 is passed over. Three
    // of the seven are kept.
    const Json gamesA = Json::array({
        Json{{"id", 730}, {"name", "  Counter-Strike 2 "}},
        Json{{"id", 570.9}, {"name", "dota 2"}},
        Json{{"id", 0}, {"name", "zero"}},
        Json{{"id", "440"}, {"name", "text id"}},
        Json{{"id", 10}, {"name", "   "}},
        Json{{"id", 20}, {"name", std::string(90, 'n')}},
        7,
    });
    // A local id needs its "local:" prefix, so the third entry is dropped. The second has no
    // category and counts as an app, not a game, and its 30-letter kind is cut to 20.
    const Json localA = Json::array({
        Json{{"id", "local:fifa"}, {"name", "FIFA"}, {"kind", "epic"}, {"cat", "game"}},
        Json{{"id", "local:obs"}, {"name", " OBS "}, {"kind", std::string(30, 'k')}},
        Json{{"id", "fifa"}, {"name", "no prefix"}},
    });
    manager->onAgentEvent(a.agentId, QStringLiteral("inventory"), Json{{"games", gamesA}, {"local", localA}});
    manager->onAgentEvent(b.agentId, QStringLiteral("inventory"),
                          Json{{"games", Json::array({Json{{"id", 730}, {"name", "CS2"}}})},
                               {"local", Json::array({Json{{"id", "local:fifa"}, {"name", "Other"}, {"cat", "app"}},
                                                      Json{{"id", "local:aa"}, {"name", "aa"}, {"cat", "game"}}})}});

    EXPECT_EQ(meta(QStringLiteral("agent.inventory"))[a.agentId.toStdString()],
              Json::parse(R"([[730,"Counter-Strike 2"],[570,"dota 2"],[20,")" + std::string(80, 'n') + R"("]])"));
    const std::vector<AgentManager::SteamGame> steam = manager->steamLibrary();
    // The agents share 730, so their lists of three and one games make three and not four.
    ASSERT_EQ(steam.size(), 3u);
    EXPECT_EQ(steam[0], (AgentManager::SteamGame{730, QStringLiteral("CS2")})) << "a later agent's name wins";
    EXPECT_EQ(steam[1], (AgentManager::SteamGame{570, QStringLiteral("dota 2")}));
    const std::vector<AgentManager::LocalEntry> local = manager->localLibrary();
    ASSERT_EQ(local.size(), 3u);
    EXPECT_EQ(local[0], (AgentManager::LocalEntry{QStringLiteral("local:aa"), true, QString(), QStringLiteral("aa")}));
    // The second agent calls the same id "Other" and an app. None of that is mixed in: kind,
    // category and name all come from one entry.
    EXPECT_EQ(local[1], (AgentManager::LocalEntry{QStringLiteral("local:fifa"), true, QStringLiteral("epic"),
                                                  QStringLiteral("FIFA")}))
        << "the first entry of an id wins";
    EXPECT_EQ(local[2], (AgentManager::LocalEntry{QStringLiteral("local:obs"), false, QString(20, QLatin1Char('k')),
                                                  QStringLiteral("OBS")}));

    // Without lists nothing changes; an empty list clears the agent's entry
    // (a minute after its last report was written).
    clock.advanceSeconds(60);
    // A "games" that is not a list counts as missing, which differs from an empty list: it leaves
    // the stored games alone.
    manager->onAgentEvent(a.agentId, QStringLiteral("inventory"), Json{{"games", "none"}});
    EXPECT_EQ(manager->steamLibrary().size(), 3u);
    manager->onAgentEvent(a.agentId, QStringLiteral("inventory"), Json{{"games", Json::array()}});
    // What remains is 730 from the second agent. The local library keeps its three entries,
    // because this report had no "local" list.
    EXPECT_EQ(manager->steamLibrary().size(), 1u);
    EXPECT_EQ(manager->localLibrary().size(), 3u);

    // At most 300 entries of a report are looked at.
    Json many = Json::array();
    for (int i = 1; i <= 310; ++i)
        many.push_back(Json{{"id", i}, {"name", "g" + std::to_string(i)}});
    // The list is handed over directly, and the ten entries beyond the limit are valid ones, so
    // nothing but the count can keep them out.
    manager->saveSteamInventory(b.agentId, many);
    EXPECT_EQ(meta(QStringLiteral("agent.inventory"))[b.agentId.toStdString()].size(), 300u);

    // Anything malformed in the stored inventory gives empty libraries.
    store->setMeta(QStringLiteral("agent.inventory"), QStringLiteral(R"({"x":[[1,"a"],["2","b"]]})"));
    // The first entry is good and the second has a text id. One bad entry empties the whole
    // library rather than leaving a part of it.
    EXPECT_TRUE(manager->steamLibrary().empty());
    store->setMeta(QStringLiteral("agent.inventory.local"), QStringLiteral(R"({"x":5})"));
    EXPECT_TRUE(manager->localLibrary().empty());
}
