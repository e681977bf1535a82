#pragma once

// The agent link of a gamenet over real parts: the gamenet file, the floor,
// the site wallet against the cloud stand-in, the agent manager with its
// server on free loopback ports, and test agents that connect over TCP.
#include "core/agent_manager.h"
#include "core/floor_controller.h"
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"
#include "tests/core/cloud_fixture.h"
#include "tools/test_agent/test_agent.h"

#include <QHostAddress>

#include <memory>
#include <vector>

using Json = nlohmann::ordered_json;

inline void PrintTo(const LoginResult &r, std::ostream *os)
{
    *os << (r.ok ? "ok" : "refused") << ' ' << r.reason.value_or(QString()).toStdString() << ' '
        << r.message.value_or(QString()).toStdString();
}

class AgentTest : public CloudTest
{
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        floor = std::make_unique<FloorController>(*store);
        bridge = std::make_unique<ApiWalletBridge>(*api, *session, gamenetId);
        wallet = std::make_unique<WalletCoordinator>(*bridge, *store);
        makeManager();
    }

    void TearDown() override
    {
        agents.clear();
        manager.reset();
        wallet.reset();
        bridge.reset();
        floor.reset();
    }

    void makeManager()
    {
        AgentManagerOptions options;
        options.server.address = QHostAddress::LocalHost;
        options.server.httpPort = 0;
        options.server.udpPort = 0;
        options.ticketPublicKey = QByteArray::fromBase64(standin.ticketPublicKey().toLatin1());
        // The tests run the tick themselves.
        options.tickMs = 3600 * 1000;
        manager = std::make_unique<AgentManager>(*floor, gamenetId, QStringLiteral("https://cdn.example/logo.png"),
                                                 u("گیمنت آزمون"), *wallet, options);
    }

    void start()
    {
        manager->start();
        ASSERT_TRUE(manager->isRunning());
    }

    quint16 port() const { return manager->server().port(); }

    // Pairs a machine through the manager with a fresh code.
    PairResult pairMachine(const QString &machineId, const QString &name = QStringLiteral("PC"))
    {
        std::optional<PairResult> result;
        manager->pair(manager->newPairingCode(), machineId, name, [&](std::optional<PairResult> r) { result = r; });
        EXPECT_TRUE(result.has_value());
        return result.value_or(PairResult{});
    }

    // A paired agent bound to the device.
    PairResult boundAgent(qint64 deviceId, const QString &machineId = QStringLiteral("m-1"))
    {
        const PairResult id = pairMachine(machineId);
        EXPECT_EQ(manager->bindDevice(id.agentId, deviceId), std::nullopt);
        return id;
    }

    // A test agent of the identity, not yet connected.
    TestAgent *makeAgent(const PairResult &id, bool autoHandshake = true,
                         const QHostAddress &source = QHostAddress())
    {
        TestAgent::Options o;
        o.port = port();
        o.agentId = id.agentId;
        o.secretHex = id.secret;
        o.source = source;
        o.autoHandshake = autoHandshake;
        agents.push_back(std::make_unique<TestAgent>(o));
        return agents.back().get();
    }

    // A test agent that completed its hello.
    TestAgent *online(const PairResult &id, const QHostAddress &source = QHostAddress())
    {
        TestAgent *agent = makeAgent(id, true, source);
        agent->connectToHall();
        EXPECT_TRUE(spinUntil([&] { return agent->isAuthenticated() && manager->isOnline(id.agentId); }));
        return agent;
    }

    // A test agent that got its "welcome" and said nothing yet.
    TestAgent *welcomed(const PairResult &id = PairResult{})
    {
        TestAgent *agent = makeAgent(id, false);
        agent->connectToHall();
        EXPECT_TRUE(spinUntil([&] { return agent->count(QStringLiteral("welcome")) == 1; }));
        return agent;
    }

    // Spins until the agent has `n` frames of the type.
    static bool received(TestAgent *agent, const char *type, int n = 1)
    {
        return spinUntil([&] { return agent->count(QString::fromLatin1(type)) >= n; });
    }

    // Spins until the agent's connection is closed.
    static bool closedBy(TestAgent *agent)
    {
        return spinUntil([&] { return agent->closedCount() > 0; });
    }

    // Lets the event loop run for a moment (for "nothing happens" checks).
    static void settle(int ms = 150) { QTest::qWait(ms); }

    std::vector<AgentEvent> events(const QString &kind)
    {
        std::vector<AgentEvent> out;
        for (const AgentEvent &e : store->agentEvents(500))
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    Json meta(const QString &key)
    {
        const std::optional<QString> text = store->getMeta(key);
        return text ? Json::parse(text->toStdString(), nullptr, false) : Json();
    }

    std::unique_ptr<FloorController> floor;
    std::unique_ptr<ApiWalletBridge> bridge;
    std::unique_ptr<WalletCoordinator> wallet;
    std::unique_ptr<AgentManager> manager;
    std::vector<std::unique_ptr<TestAgent>> agents;
};
