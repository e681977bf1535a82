// The agent manager's state of a PC, its tick over agent sessions, presence
// and lost connections, and the weather it keeps for the agents.
#include "tests/core/agent_fixture.h"

#include "core/store.h"

#include <QSignalSpy>

namespace {

const QString kNotBound = QStringLiteral("این کامپیوتر هنوز در Brax به دستگاهی وصل نشده است");
const QString kCreditEnded = QStringLiteral("اعتبار شما تمام شد؛ برای شارژ به صندوق مراجعه کنید");

// Each test starts from the same three rows: a per-minute tariff, one PC and one customer. Their
// ids are kept as members so that a test can change the rows behind the manager's back.
class AgentManagerTest : public AgentTest
{
protected:
    // The rows go in before start(), so the manager comes up with the tariff, the PC and the
    // customer already in place.
    void SetUp() override
    {
        AgentTest::SetUp();
        // 1000 toman a minute, billed by the minute.
        tariffId = hourly(60000, {}, 1);
        device = addDevice(u("PC 1"));
        customer = store->saveCustomer(u("سارا"), QString(), QStringLiteral("09121112233"));
        start();
    }

    // Writes the column directly, so a test can set zero or a debt without a payment. No tick or
    // floor reload follows by itself.
    void setBalance(qint64 id, qint64 value)
    {
        store->db().exec("UPDATE customers SET balance = ? WHERE id = ?", {value, id});
    }

    // A session started by the agent for the customer, as a login does.
    qint64 agentSession(const QString &agentId, std::optional<qint64> limit = std::nullopt)
    {
        // The agent id on the session is what puts it under the tick's credit rules. Sessions
        // started without it, as at the counter, keep the limit they were given.
        BraxStore::StartSessionFields f;
        f.agentId = agentId;
        const qint64 id = store->startSession(customer, device, limit, tariff(tariffId), f);
        // The session was opened on the store directly and not through floor->run, so the floor is
        // told to read it again.
        floor->reload();
        return id;
    }

    // The state as JSON without its time stamp, so that a whole object can be compared with a
    // fixed one.
    Json state(const QString &agentId)
    {
        Json j = manager->stateFor(agentId).toJson();
        j.erase("now");
        return j;
    }

    qint64 tariffId = 0;
    qint64 device = 0;
    qint64 customer = 0;
};

} // namespace

// ---- the state of a PC ----

TEST_F(AgentManagerTest, StateOfAPcWithoutABoundDevice)
{
    // Three ways to have no usable device: paired but never bound, bound to a device that was
    // archived later, and an id the store doesn't know. All three must give the same state.
    const PairResult unbound = pairMachine(QStringLiteral("m-1"));
    const PairResult archived = boundAgent(addDevice(u("PC 9")), QStringLiteral("m-2"));
    store->archiveDevice(store->agent(archived.agentId)->deviceId.value());
    const Json expected{{"mode", "locked"}, {"sid", nullptr},  {"cust", nullptr}, {"bal", nullptr},
                        {"rem", nullptr},   {"played", 0},     {"cost", 0},       {"rate", nullptr},
                        {"dev", ""},        {"gn", "گیمنت آزمون"}, {"msg", kNotBound.toStdString()}};
    for (const QString &id : {unbound.agentId, archived.agentId, QStringLiteral("ag_unknown")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(state(id), expected);
    }
    // The time is checked here by itself because state() drops it.
    EXPECT_EQ(manager->stateFor(unbound.agentId).now, clock.ms());
}

TEST_F(AgentManagerTest, StateOfABoundPc)
{
    const PairResult id = boundAgent(device);
    // This second customer is needed for the debt case at the end of the test.
    const qint64 other = store->saveCustomer(u("نیما"), QString(), QStringLiteral("09121112244"));
    setBalance(customer, 20000);
    setBalance(other, -3000);

    // Free: locked with its name.
    Json j = state(id.agentId);
    EXPECT_EQ(j["mode"], "locked");
    EXPECT_EQ(j["dev"], "PC 1");
    EXPECT_TRUE(j["msg"].is_null());

    // A customer's session with a limit, 10 minutes in, one item of 5000.
    const qint64 sid = agentSession(id.agentId, 30);
    // The item total is set on the row itself; the figures below need just the sum and no item
    // rows.
    store->db().exec("UPDATE sessions SET items_total = 5000 WHERE id = ?", {sid});
    clock.advanceSeconds(600);
    j = state(id.agentId);
    EXPECT_EQ(j["mode"], "active");
    EXPECT_EQ(j["sid"], sid);
    EXPECT_EQ(j["cust"], "سارا");
    // The balance shown is what would be left if the session ended now: 20000 less 5000 for the
    // item and 10 minutes at 1000, which is 5000.
    EXPECT_EQ(j["bal"], 20000 - 5000 - 10000);
    // 30 minutes of limit less 10 played leaves 20 minutes, given in seconds.
    EXPECT_EQ(j["rem"], 20 * 60);
    EXPECT_EQ(j["played"], 600);
    // The cost holds both time and items: 10000 + 5000.
    EXPECT_EQ(j["cost"], 15000);
    // The rate stays the hourly price, although billing goes by the minute.
    EXPECT_EQ(j["rate"], 60000);

    // Past its limit the remaining time is 0, never negative.
    clock.advanceSeconds(40 * 60);
    // 50 minutes are played by now against a limit of 30. The session is still open because no
    // tick has run to end it.
    EXPECT_EQ(state(id.agentId)["rem"], 0);

    // Paused.
    store->pauseSession(sid);
    EXPECT_EQ(state(id.agentId)["mode"], "paused");

    // In maintenance even with a session open: no session fields, no message of its own.
    store->db().exec("UPDATE devices SET maintenance = 1 WHERE id = ?", {device});
    j = state(id.agentId);
    EXPECT_EQ(j["mode"], "maintenance");
    EXPECT_EQ(j["dev"], "PC 1");
    EXPECT_EQ(j["msg"], "این کامپیوتر در حال تعمیر است");
    EXPECT_TRUE(j["sid"].is_null());
    // Maintenance hides an open session, so it must be off again before the session states below
    // can show.
    store->db().exec("UPDATE devices SET maintenance = 0 WHERE id = ?", {device});

    // A counter session without a customer or limit: bal and rem null. A
    // customer in debt: a negative balance.
    store->closeSession(sid, std::nullopt, 0, QString(), {{PayMethod::cash, store->session(sid)->amountAt(clock.now())}});
    const qint64 counter = store->startSession(std::nullopt, device, std::nullopt, tariff(tariffId));
    j = state(id.agentId);
    EXPECT_TRUE(j["bal"].is_null());
    EXPECT_TRUE(j["rem"].is_null());
    EXPECT_TRUE(j["cust"].is_null());
    // The clock hasn't moved since this session began, so it is closed with an empty list of
    // payments.
    store->closeSession(counter, std::nullopt, 0, QString(), {});
    store->startSession(other, device, std::nullopt, tariff(tariffId));
    clock.advanceSeconds(60);
    // A debt grows with the running cost: -3000 less one minute at 1000 gives -4000.
    EXPECT_EQ(state(id.agentId)["bal"], -3000 - 1000);
}

// statesFor answers for many agents at once and stateFor for one. The test holds the two to the
// same result for each kind of PC, first on fresh data and then after the data changed.
TEST_F(AgentManagerTest, TheStatesOfABroadcastAreThoseOfEachAgentAlone)
{
    // One PC of each kind: free, playing on a customer's balance, paused at
    // the counter, in repair, unbound, and an agent whose row is gone.
    const PairResult freePc = boundAgent(device);
    const PairResult playing = boundAgent(addDevice(u("PC 2")), QStringLiteral("m-2"));
    const PairResult paused = boundAgent(addDevice(u("PC 3")), QStringLiteral("m-3"));
    const PairResult repair = boundAgent(addDevice(u("PC 4")), QStringLiteral("m-4"));
    const PairResult unbound = pairMachine(QStringLiteral("m-5"));
    setBalance(customer, 25000);
    store->startSession(customer, *store->agent(playing.agentId)->deviceId, 20, tariff(tariffId));
    const qint64 counter =
        store->startSession(std::nullopt, *store->agent(paused.agentId)->deviceId, std::nullopt, tariff(tariffId));
    clock.advanceSeconds(90);
    // Pausing at 90 s and reading at 120 s leaves 30 s of pause in this session, so both ways must
    // treat paused time alike.
    store->pauseSession(counter);
    store->setMaintenance(*store->agent(repair.agentId)->deviceId, true);
    manager->sendMessage(freePc.agentId, u("سلام")); // not connected: no message kept
    clock.advanceSeconds(30);

    const QList<QString> ids = {freePc.agentId, playing.agentId, paused.agentId, repair.agentId,
                                unbound.agentId, QStringLiteral("ag_gone")};
    const auto states = manager->statesFor(ids);
    ASSERT_EQ(states.size(), std::size_t(ids.size()));
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(ids[qsizetype(i)].toStdString());
        // The answers come in the order of the ids asked for, and an unknown agent still gets its
        // entry.
        EXPECT_EQ(states[i].first, ids[qsizetype(i)]);
        // The whole state is compared, time included. That works because the test clock stands
        // still between the two calls.
        EXPECT_EQ(states[i].second, manager->stateFor(ids[qsizetype(i)]));
    }
    // Equality alone would also pass if both ways were wrong together, so the expected modes are
    // pinned too.
    EXPECT_EQ(states[1].second.mode, AgentMode::active);
    EXPECT_EQ(states[2].second.mode, AgentMode::paused);
    EXPECT_EQ(states[3].second.mode, AgentMode::maintenance);

    // What a broadcast keeps of the devices and sessions follows their changes.
    store->resumeSession(counter);
    store->setMaintenance(*store->agent(repair.agentId)->deviceId, false);
    // The rename is plain SQL, past the store's own methods, and must still show in the next
    // broadcast.
    store->db().exec("UPDATE devices SET name = 'PC 2b' WHERE id = ?", {*store->agent(playing.agentId)->deviceId});
    setBalance(customer, 5000);
    clock.advanceSeconds(60);
    const auto again = manager->statesFor(ids);
    for (std::size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(ids[qsizetype(i)].toStdString());
        EXPECT_EQ(again[i].second, manager->stateFor(ids[qsizetype(i)]));
    }
    // These values differ from the first round, so an answer built from old rows would fail here.
    EXPECT_EQ(again[1].second.device, QStringLiteral("PC 2b"));
    EXPECT_EQ(again[2].second.mode, AgentMode::active);
    EXPECT_EQ(again[3].second.mode, AgentMode::locked);
}

// ---- the tick ----

TEST_F(AgentManagerTest, TheTickKeepsAnAgentSessionsLimitAtWhatTheBalanceBuys)
{
    const PairResult id = boundAgent(device);
    setBalance(customer, 30000);
    // The limit of 5 is deliberately not what 30000 buys, so the first tick has something to
    // correct.
    const qint64 sid = agentSession(id.agentId, 5);
    // An operator's session elsewhere is left alone.
    const qint64 otherDevice = addDevice(u("PC 2"));
    // Same customer and same balance, but no agent id on the session, so its limit of 3 must
    // survive the tick.
    const qint64 counter = store->startSession(customer, otherDevice, 3, tariff(tariffId));

    manager->tick();
    // 30000 at 1000 a minute buys 30 minutes, counted from the start of the session.
    EXPECT_EQ(store->session(sid)->limitMinutes, 30);
    EXPECT_EQ(store->session(counter)->limitMinutes, 3);
    // A top-up at the counter lengthens it within a tick; items shorten it.
    store->topUp(customer, 15000, PayMethod::cash);
    manager->tick();
    // 45000 in the account now buys 45 minutes.
    EXPECT_EQ(store->session(sid)->limitMinutes, 45);
    store->db().exec("UPDATE sessions SET items_total = 5000 WHERE id = ?", {sid});
    manager->tick();
    // Items are paid from the same balance first: (45000 - 5000) / 1000 = 40.
    EXPECT_EQ(store->session(sid)->limitMinutes, 40);
}

TEST_F(AgentManagerTest, TheTickClosesAnAgentSessionWhenTheCreditRanOut)
{
    const PairResult id = boundAgent(device);
    TestAgent *agent = online(id);
    setBalance(customer, 10000);
    const qint64 sid = agentSession(id.agentId, 10);
    manager->tick();
    // The limit and the credit both end at minute 10, which fixes the moment the close below must
    // use.
    ASSERT_EQ(store->session(sid)->limitMinutes, 10);

    // The credit ran out at minute 10; the tick sees it 25 s later and bills
    // up to minute 10, not to its own time.
    clock.advanceSeconds(10 * 60 + 25);
    // Drops the states sent so far, so the one found below must have come after the closing tick.
    agent->clearReceived();
    manager->tick();
    const SessionRow closed = *store->session(sid);
    EXPECT_EQ(closed.status, SessionStatus::closed);
    // The session began at kStart, so its end is 600 s later, not the 625 s at which the tick ran.
    EXPECT_EQ(closed.endedAt->toMSecsSinceEpoch(), kStart + 600 * 1000);
    // Ten minutes at 1000. Billing up to the tick would charge the customer more than the balance
    // held.
    EXPECT_EQ(closed.amount, 10000);
    EXPECT_EQ(closed.note, u("پایان اعتبار"));
    EXPECT_EQ(store->customer(customer)->balance, 0);
    ASSERT_EQ(events(QStringLiteral("session-closed")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("session-closed"))[0].data, u("پایان اعتبار (سارا)"));

    // The PC locks and shows the message for 25 s.
    EXPECT_TRUE(spinUntil([&] {
        // The state travels over the connection and arrives after tick() has returned, so the test
        // waits for it.
        const auto s = agent->last(QStringLiteral("state"));
        return s && s->d["mode"] == "locked" && s->d["msg"] == kCreditEnded.toStdString();
    }));
    clock.advanceSeconds(25);
    manager->tick();
    // The bound is inclusive: at exactly 25 s the message is still there, and one second later it
    // is gone.
    EXPECT_EQ(state(id.agentId)["msg"], kCreditEnded.toStdString());
    clock.advanceSeconds(1);
    manager->tick();
    EXPECT_TRUE(state(id.agentId)["msg"].is_null());
}

TEST_F(AgentManagerTest, APausedAgentSessionIsShortenedButNotEnded)
{
    const PairResult id = boundAgent(device);
    setBalance(customer, 5000);
    const qint64 sid = agentSession(id.agentId, 5);
    clock.advanceSeconds(4 * 60);
    store->pauseSession(sid);
    // Four minutes are already played, but the balance now pays for just two, so the session is
    // over its credit while paused.
    setBalance(customer, 2000);
    clock.advanceSeconds(3600);
    manager->tick();
    EXPECT_EQ(store->session(sid)->status, SessionStatus::paused);
    // The limit may fall below the time already played: 2000 / 1000 = 2 minutes against 4.
    EXPECT_EQ(store->session(sid)->limitMinutes, 2);
    store->resumeSession(sid);
    // The hour of pause is not what ends it. Once it runs again, the 4 minutes played exceed the
    // limit of 2 and the first tick closes it.
    manager->tick();
    EXPECT_EQ(store->session(sid)->status, SessionStatus::closed);
}

TEST_F(AgentManagerTest, ACloseThatKeepsFailingIsLoggedOncePerSession)
{
    const PairResult id = boundAgent(device);
    setBalance(customer, 0);
    const qint64 sid = agentSession(id.agentId, 1);
    clock.advanceSeconds(120);
    // The trigger aborts each update that sets the status column, so every attempt to close fails
    // while the session row stays as it was.
    store->db().exec("CREATE TEMP TRIGGER no_close BEFORE UPDATE OF status ON sessions "
                     "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    for (int i = 0; i < 4; ++i)
        manager->tick();
    const auto errors = events(QStringLiteral("error"));
    // Four ticks, one entry: without this the log would gain a line on every tick for as long as
    // the fault lasts.
    ASSERT_EQ(errors.size(), 1u);
    // The logged text is the general one for a failed operation; the database's own 'locked' does
    // not appear in it.
    EXPECT_EQ(errors[0].data, QStringLiteral("بستن نشست %1: ").arg(sid) + u("عملیات انجام نشد؛ دوباره تلاش کن"));
    EXPECT_EQ(store->session(sid)->status, SessionStatus::active);

    store->db().exec("DROP TRIGGER no_close");
    // Logging once must not mean trying once: as soon as the obstacle is gone, the next tick
    // closes the session.
    manager->tick();
    EXPECT_EQ(store->session(sid)->status, SessionStatus::closed);
    EXPECT_EQ(events(QStringLiteral("session-closed")).size(), 1u);
}

TEST_F(AgentManagerTest, FloorChangesReachConnectedAgentsAsOneStateAfterTheBurst)
{
    TestAgent *agent = online(boundAgent(device));
    // The state sent on connecting has to arrive before the list is cleared, or it would be
    // counted with the burst.
    ASSERT_TRUE(received(agent, "state"));
    agent->clearReceived();
    BraxStore::DeviceFields same;
    // With the id set, saveDevice edits the existing PC. The values stay the same, so it is the
    // change signal that matters here, not the content.
    same.id = device;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(floor->run([&] { store->saveDevice(u("PC 1"), DeviceKind::pc, std::nullopt, same); }), std::nullopt);
    settle(200);
    // Sending is put off until the burst is over, so nothing has arrived yet. The longer wait
    // below then shows that no second state follows the first.
    EXPECT_EQ(agent->count(QStringLiteral("state")), 0);
    ASSERT_TRUE(received(agent, "state"));
    settle(600);
    EXPECT_EQ(agent->count(QStringLiteral("state")), 1);
}

// ---- presence and lost connections ----

TEST_F(AgentManagerTest, PresenceMarksTheDeviceOnlineAndRecordsTheVersion)
{
    const PairResult id = boundAgent(device);
    TestAgent *agent = online(id);
    EXPECT_EQ(floor->onlineDevices(), QSet<qint64>{device});
    EXPECT_EQ(store->agent(id.agentId)->lastSeen, clock.now());
    EXPECT_EQ(manager->versionOf(id.agentId), QStringLiteral("1.0.0"));
    // Set so that the empty list after the disconnect proves the loss clears it.
    store->setLiveApp(device, QStringLiteral("steam.exe"));

    agent->disconnectFromHall();
    ASSERT_TRUE(spinUntil([&] { return !manager->isOnline(id.agentId); }));
    EXPECT_TRUE(floor->onlineDevices().isEmpty());
    EXPECT_TRUE(store->liveAppsByDevice(clock.now()).empty());

    // A version that is too long or not text leaves the stored one.
    for (const Json &version : {Json(std::string(21, '9')), Json(5), Json("")}) {
        TestAgent *again = makeAgent(id, false);
        again->connectToHall();
        ASSERT_TRUE(received(again, "welcome"));
        // The hello is sent by hand, after the welcome, so that the test can choose the version.
        // 21 characters is one too many; the 20 sent further down are accepted.
        again->hello(Json{{"version", version}});
        ASSERT_TRUE(spinUntil([&] { return manager->isOnline(id.agentId); }));
        EXPECT_EQ(manager->versionOf(id.agentId), QStringLiteral("1.0.0"));
    }
    TestAgent *newer = makeAgent(id, false);
    newer->connectToHall();
    ASSERT_TRUE(received(newer, "welcome"));
    newer->hello(Json{{"version", std::string(20, '2')}});
    // Waits for the version itself, since the PC may already count as online through one of the
    // connections above.
    ASSERT_TRUE(spinUntil([&] { return manager->versionOf(id.agentId) == QString(20, QLatin1Char('2')); }));
}

TEST_F(AgentManagerTest, APcLostDuringASessionIsReportedOnceAfterNinetySeconds)
{
    const PairResult id = boundAgent(device);
    // Enough for 1000 minutes, so the credit can't end the session during the two rounds.
    setBalance(customer, 1000000);
    agentSession(id.agentId);
    QSignalSpy notices(floor.get(), &FloorController::notices);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Coming back online makes the next loss a new one, so the second round must be reported
        // again.
        TestAgent *agent = online(id);
        agent->disconnectFromHall();
        ASSERT_TRUE(spinUntil([&] { return !manager->isOnline(id.agentId); }));
        clock.advanceSeconds(89);
        manager->tick();
        // At 89 s this round's loss is not yet reported; only the earlier rounds are in the log.
        EXPECT_EQ(int(events(QStringLiteral("agent-drop")).size()), round - 1);
        clock.advanceSeconds(1);
        manager->tick();
        // A later tick with the PC still away must not report the same loss again.
        clock.advanceSeconds(30);
        manager->tick();
        const auto drops = events(QStringLiteral("agent-drop"));
        ASSERT_EQ(int(drops.size()), round);
        EXPECT_EQ(drops[0].data, u("ارتباط «PC 1» وسط نشست قطع شد"));
        ASSERT_TRUE(spinUntil([&] { return notices.count() == round; }));
        // The signal's first argument is the notice. Its text for the operators differs from the
        // one in the log.
        const FloorNotice notice = notices.last().at(0).value<FloorNotice>();
        EXPECT_EQ(notice.text, u("ارتباط «PC 1» با Brax قطع شد و مشتری هنوز نشست باز دارد"));
        EXPECT_TRUE(notice.urgent);
    }
}

TEST_F(AgentManagerTest, NoDropForAFreePcOrASessionThatEndedMeanwhile)
{
    const PairResult freeId = boundAgent(device);
    const qint64 busyDevice = addDevice(u("PC 2"));
    const PairResult busyId = boundAgent(busyDevice, QStringLiteral("m-2"));
    const qint64 sid = store->startSession(std::nullopt, busyDevice, std::nullopt, tariff(tariffId));
    floor->reload();
    TestAgent *freeAgent = online(freeId);
    TestAgent *busyAgent = online(busyId);
    freeAgent->disconnectFromHall();
    busyAgent->disconnectFromHall();
    ASSERT_TRUE(spinUntil([&] { return manager->online().isEmpty(); }));
    clock.advanceSeconds(30);
    // The amount is taken at the same clock time as the close, so the payment matches what is due.
    const qint64 due = store->session(sid)->amountAt(clock.now());
    ASSERT_EQ(floor->run([&] { store->closeSession(sid, std::nullopt, 0, QString(), {{PayMethod::cash, due}}); }),
              std::nullopt);
    // 150 s have passed since the loss, well over 90, so the missing report is due to the absence
    // of an open session and not to the time.
    clock.advanceSeconds(120);
    manager->tick();
    EXPECT_TRUE(events(QStringLiteral("agent-drop")).empty());
}

// ---- life cycle ----

TEST_F(AgentManagerTest, StartTwiceChangesNothingAndDisposeStopsForGood)
{
    const quint16 bound = port();
    // The spy is attached after the start in SetUp, so it sees just what the second start does.
    QSignalSpy changed(manager.get(), &AgentManager::changed);
    manager->start();
    EXPECT_EQ(port(), bound);
    EXPECT_EQ(changed.count(), 0);

    const PairResult id = boundAgent(device);
    TestAgent *agent = online(id);
    manager->dispose();
    EXPECT_TRUE(manager->isDisposed());
    EXPECT_FALSE(manager->isRunning());
    EXPECT_TRUE(closedBy(agent));
    // A tick or floor change afterwards does nothing.
    setBalance(customer, 0);
    // No credit and 10 minutes played against a limit of 1: a running manager would close this
    // session on its next tick.
    const qint64 sid = agentSession(id.agentId, 1);
    clock.advanceSeconds(600);
    manager->tick();
    EXPECT_EQ(store->session(sid)->status, SessionStatus::active);
}

// ---- weather ----

TEST_F(AgentManagerTest, WeatherIsPushedWhenItsTimeOrCodeChangesAndSentWhileFresh)
{
    // An unbound PC is enough here, because the weather travels in the config and not in the state
    // of a device.
    TestAgent *agent = online(pairMachine(QStringLiteral("m-1")));
    ASSERT_TRUE(received(agent, "config"));
    WeatherInfo wx;
    wx.temp = 21.5;
    wx.code = 2;
    wx.city = u("تهران");
    wx.fetchedAt = clock.ms() - 60 * 1000;

    manager->setWeather(wx);
    // Counts from the connection on: the first config came with it, the second is the push.
    ASSERT_TRUE(received(agent, "config", 2));
    EXPECT_EQ(agent->last(QStringLiteral("config"))->d["wx"], wx.toJson());

    // The same time and code again: nothing is pushed, even with another temperature.
    WeatherInfo same = wx;
    same.temp = 30;
    manager->setWeather(same);
    // Gives a wrong push time to arrive; checking at once would pass even if one were on its way.
    settle();
    EXPECT_EQ(agent->count(QStringLiteral("config")), 2);
    WeatherInfo coded = wx;
    coded.code = 61;
    // The fetch time is unchanged; a different code alone is enough for a push.
    manager->setWeather(coded);
    ASSERT_TRUE(received(agent, "config", 3));

    // Older than 3 hours it is no longer sent.
    clock.advanceSeconds(3 * 3600);
    // Clearing the weather is itself a change, and so is setting it again, which makes two more
    // configs: 3 + 2 = 5. The weather was a minute old at first, so it is now 3 hours and a minute
    // old.
    manager->setWeather(std::nullopt);
    manager->setWeather(coded);
    ASSERT_TRUE(received(agent, "config", 5));
    EXPECT_FALSE(agent->last(QStringLiteral("config"))->d.contains("wx"));
    // The age limit holds for this reading too, although the weather was set just before.
    EXPECT_EQ(manager->weatherJson(), std::nullopt);
}
