/*
 * Checks how the store keeps its agents: registration, binding to a device, last-seen times, the
 * event log and the app shown as live on a device. An agent row is tied to the machine it
 * registered from, and its device binding moves with it when that machine registers again under a
 * new id. Tests set the clock by hand, so stored times are compared exactly. Where a call must
 * change nothing, such as one for an unknown agent or a failed registration, a dump of the
 * database taken before it is compared with one taken after.
 */
#include "commerce_fixture.h"

#include "core/sql_error.h"

namespace {

using Agents = CommerceTest;

// Keeps the order of the list, so comparing the ids also checks how the store sorts.
std::vector<QString> idsOf(const std::vector<AgentRow> &list)
{
    std::vector<QString> ids;
    for (const AgentRow &a : list)
        ids.push_back(a.id);
    return ids;
}

} // namespace

TEST_F(Agents, RegisterAndRead)
{
    store->registerAgent(QStringLiteral("a1"), QStringLiteral("m1"), u8("PC ۱"), QStringLiteral("s1"));
    // Separates the two registrations in time, so the created_at checked below can only come from
    // the second one.
    clock.advanceSeconds(1);
    store->registerAgent(QStringLiteral("a2"), QStringLiteral("m2"), u8("PC ۲"), QStringLiteral("s2"));

    EXPECT_EQ(idsOf(store->agents()), (std::vector<QString>{QStringLiteral("a1"), QStringLiteral("a2")}));
    const AgentRow a = *store->agent(QStringLiteral("a2"));
    EXPECT_EQ(a.name, u8("PC ۲"));
    EXPECT_EQ(a.machineId, QStringLiteral("m2"));
    EXPECT_EQ(a.secret, QStringLiteral("s2"));
    // A new agent has neither a device nor a last-seen time until bindAgent and touchAgent set
    // them.
    EXPECT_FALSE(a.deviceId);
    EXPECT_FALSE(a.lastSeen);
    EXPECT_EQ(db().queryOne("SELECT created_at FROM agents WHERE id = 'a2'")->integer(0), clock.ms());
    EXPECT_FALSE(store->agent(QStringLiteral("nope")));

    // The stored time is the one passed in, nine seconds ahead of the clock, and not the clock's
    // own.
    store->touchAgent(QStringLiteral("a2"), clock.now().addSecs(9));
    EXPECT_EQ(store->agent(QStringLiteral("a2"))->lastSeen, clock.now().addSecs(9));
}

TEST_F(Agents, PairingAgainFromTheSameMachineReplacesTheRowAndKeepsTheBinding)
{
    const qint64 device = addDevice();
    store->registerAgent(QStringLiteral("A"), QStringLiteral("m1"), QStringLiteral("old"), QStringLiteral("s-old"));
    store->bindAgent(QStringLiteral("A"), device);
    // The machine id decides here, not the agent id: m1 already has a row, so A is replaced by B.
    // The new row takes name and secret from this call and the device from the old row.
    store->registerAgent(QStringLiteral("B"), QStringLiteral("m1"), QStringLiteral("new"), QStringLiteral("s-new"));

    const std::vector<AgentRow> all = store->agents();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, QStringLiteral("B"));
    EXPECT_EQ(all[0].secret, QStringLiteral("s-new"));
    EXPECT_EQ(all[0].deviceId, device);
}

// Registering replaces the machine's old row and writes the new one as one unit. Here the new id
// clashes with a row of machine m2, so whatever was done to m1's row has to be undone as well;
// otherwise that machine would lose its agent and its binding.
TEST_F(Agents, AFailedRegistrationKeepsTheOldRowAndItsBinding)
{
    const qint64 device = addDevice();
    store->registerAgent(QStringLiteral("A"), QStringLiteral("m1"), QStringLiteral("a"), QStringLiteral("sa"));
    store->bindAgent(QStringLiteral("A"), device);
    store->registerAgent(QStringLiteral("B"), QStringLiteral("m2"), QStringLiteral("b"), QStringLiteral("secret-b"));
    const QString before = dump();
    // The new id is already taken by another machine's agent.
    try {
        store->registerAgent(QStringLiteral("B"), QStringLiteral("m1"), QStringLiteral("c"), QStringLiteral("secret-c"));
        ADD_FAILURE() << "not refused";
    } catch (const SqlError &e) {
        // Error texts may end up in logs or on the screen, so the secret passed to the call must
        // not be part of them.
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("secret-c")));
    }
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(store->agent(QStringLiteral("A"))->deviceId, device);
}

TEST_F(Agents, BindingMovesTheDeviceToOneAgent)
{
    const qint64 seven = addDevice(QStringLiteral("PC 7"));
    store->registerAgent(QStringLiteral("A"), QStringLiteral("m1"), QStringLiteral("a"), QStringLiteral("sa"));
    store->registerAgent(QStringLiteral("B"), QStringLiteral("m2"), QStringLiteral("b"), QStringLiteral("sb"));
    store->bindAgent(QStringLiteral("A"), seven);
    // Binding a device that another agent holds takes it away from that agent first, so through
    // this call a device has at most one agent.
    store->bindAgent(QStringLiteral("B"), seven);
    EXPECT_FALSE(store->agent(QStringLiteral("A"))->deviceId);
    EXPECT_EQ(store->agent(QStringLiteral("B"))->deviceId, seven);

    // An unknown agent changes nothing, not even the agent bound there.
    const QString before = dump();
    store->bindAgent(QStringLiteral("ghost"), seven);
    EXPECT_EQ(dump(), before);

    // Passing no device releases the binding.
    store->bindAgent(QStringLiteral("B"), std::nullopt);
    EXPECT_FALSE(store->agent(QStringLiteral("B"))->deviceId);
}

// A missing device and an archived one give the same message. Names are trimmed before they are
// checked, so one made of spaces counts as blank.
TEST_F(Agents, Refusals)
{
    const qint64 archived = addDevice(QStringLiteral("PC 9"));
    db().exec("UPDATE devices SET archived = 1 WHERE id = ?", {archived});
    store->registerAgent(QStringLiteral("A"), QStringLiteral("m1"), QStringLiteral("a"), QStringLiteral("sa"));
    const struct
    {
        const char *label;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"blank name", [&] { store->renameAgent(QStringLiteral("A"), QStringLiteral("  ")); }, u8("نام را وارد کن")},
        {"missing device", [&] { store->bindAgent(QStringLiteral("A"), archived + 5); }, u8("دستگاه پیدا نشد")},
        {"archived device", [&] { store->bindAgent(QStringLiteral("A"), archived); }, u8("دستگاه پیدا نشد")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused(c.call, c.message);
    }
    store->renameAgent(QStringLiteral("A"), u8("  پیشخوان "));
    EXPECT_EQ(store->agent(QStringLiteral("A"))->name, u8("پیشخوان"));
    const QString before = dump();
    // Unlike a missing device, an unknown agent is no error for these three calls: they match no
    // row and leave the database as it was.
    store->renameAgent(QStringLiteral("ghost"), QStringLiteral("x"));
    store->touchAgent(QStringLiteral("ghost"), clock.now());
    store->deleteAgent(QStringLiteral("ghost"));
    EXPECT_EQ(dump(), before);
}

TEST_F(Agents, AgentOfDeviceIsTheOneSeenLast)
{
    const qint64 device = addDevice();
    for (const char *id : {"never", "early", "late"})
        store->registerAgent(QString::fromLatin1(id), QString::fromLatin1(id), QStringLiteral("n"), QStringLiteral("s"));
    // Bound directly: more than one agent on a device is possible in old files.
    db().exec("UPDATE agents SET device_id = ?", {device});
    // With no agent seen yet, the device still gets one of its agents as the answer instead of
    // none.
    EXPECT_EQ(store->agentOfDevice(device)->id, QStringLiteral("never"));
    store->touchAgent(QStringLiteral("early"), clock.now());
    store->touchAgent(QStringLiteral("late"), clock.now().addSecs(60));
    // An agent with a last-seen time goes before one without, and among those the later time wins:
    // "late" was seen 60 seconds after "early".
    EXPECT_EQ(store->agentOfDevice(device)->id, QStringLiteral("late"));
    EXPECT_FALSE(store->agentOfDevice(device + 1));
}

// Events outlive the agent they name. The log keeps the agent id as it was written, so past
// entries stay readable after the row is gone.
TEST_F(Agents, DeletingKeepsTheEvents)
{
    store->registerAgent(QStringLiteral("A"), QStringLiteral("m1"), QStringLiteral("a"), QStringLiteral("sa"));
    store->logAgentEvent(QStringLiteral("A"), QStringLiteral("login"), QStringLiteral("{\"c\":1}"));
    store->logAgentEvent(std::nullopt, QStringLiteral("pair"));
    store->deleteAgent(QStringLiteral("A"));
    EXPECT_TRUE(store->agents().empty());

    const std::vector<AgentEvent> events = store->agentEvents(10);
    ASSERT_EQ(events.size(), 2u);
    // Newest first. Both events carry the same clock time, so the order here comes from the order
    // of writing. This one was logged without an agent and without data, and the data reads back
    // as an empty string.
    EXPECT_FALSE(events[0].agentId);
    EXPECT_EQ(events[0].kind, QStringLiteral("pair"));
    EXPECT_EQ(events[0].data, QString());
    EXPECT_EQ(events[1].agentId, QStringLiteral("A"));
    EXPECT_EQ(events[1].data, QStringLiteral("{\"c\":1}"));
    EXPECT_EQ(events[1].createdAt, clock.now());
}

TEST_F(Agents, EventLogKeepsTheNewestFiveHundred)
{
    for (int i = 1; i <= 600; ++i)
        store->logAgentEvent(QStringLiteral("A"), QStringLiteral("e"), QString::number(i));
    EXPECT_EQ(count("agent_events"), 500);
    // 600 events were written and the oldest 100 dropped, which leaves ids 101 to 600. The limit
    // is therefore kept while logging and not just applied when reading.
    EXPECT_EQ(db().queryOne("SELECT MIN(id) FROM agent_events")->integer(0), 101);
    const std::vector<AgentEvent> newest = store->agentEvents(3);
    ASSERT_EQ(newest.size(), 3u);
    EXPECT_EQ(newest[0].data, QStringLiteral("600"));
    EXPECT_EQ(newest[2].data, QStringLiteral("598"));
}

TEST_F(Agents, LiveApps)
{
    const QDateTime now = clock.now();
    // 100 characters go in and the first 60 are kept.
    store->setLiveApp(1, QString(100, u'x'), now);
    // Exactly 180 seconds old still counts as live; 181 seconds, on the next line, does not.
    store->setLiveApp(2, QStringLiteral("  Steam  "), now.addSecs(-180));
    store->setLiveApp(3, QStringLiteral("Old"), now.addSecs(-181));
    store->setLiveApp(4, QStringLiteral("Gone"), now);
    // A blank name takes the device's entry away, so device 4 has no row at the end.
    store->setLiveApp(4, QStringLiteral("   "), now);
    // Cut by characters: a character outside the basic plane is never split.
    store->setLiveApp(5, QString(59, u'a') + QString::fromUtf8("🎮🎮"));

    const std::map<qint64, QString> live = store->liveAppsByDevice(now);
    // For device 5 the 59 letters and the first emoji make 60 characters, though 61 UTF-16 units
    // because the emoji takes two. Cutting by units would have left half of it.
    EXPECT_EQ(live, (std::map<qint64, QString>{{1, QString(60, u'x')},
                                               {2, QStringLiteral("Steam")},
                                               {5, QString(59, u'a') + QString::fromUtf8("🎮")}}));
    // The four rows are devices 1, 2, 3 and 5.
    EXPECT_EQ(count("device_live"), 4) << "old rows stay, they just stop counting";

    store->setLiveApp(1, QStringLiteral("Dota 2"), now.addSecs(1));
    EXPECT_EQ(store->liveAppsByDevice(now.addSecs(1)).at(1), QStringLiteral("Dota 2"));
    // A later app overwrites the device's row instead of adding one.
    EXPECT_EQ(count("device_live", "device_id = 1"), 1);
}
