// The test agent as a program: it finds the hall by discovery, pairs, keeps
// its identity in a file, says hello and signs a customer in with a ticket
// from the cloud stand-in, as the README shows it.
#include "tests/core/agent_fixture.h"

#include "core/store.h"

#include <QFile>
#include <QProcess>

namespace {

class TestAgentProgram : public AgentTest
{
protected:
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        AgentTest::TearDown();
    }

    void run(const QStringList &args)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += QString::fromUtf8(process.readAllStandardOutput()); });
        process.start(QStringLiteral(BRAX_BINARY_DIR "/tools/test_agent/test_agent"), args);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    bool printed(const QString &text) { return spinUntil([&] { return output.contains(text); }); }

    QProcess process;
    QString output;
};

} // namespace

TEST_F(TestAgentProgram, FindsPairsRemembersItselfAndSignsACustomerIn)
{
    start();
    hourly(60000, {}, 1);
    const qint64 device = addDevice(u("PC 1"));
    floor->reload();
    // The first PC was paired before and bound to PC 1; pairing again keeps that.
    boundAgent(device, QStringLiteral("test-pc-1"));
    standin.addSiteUser({QStringLiteral("site-9"), u("مینا"), std::nullopt});
    store->customerForSiteUser(u("مینا"), std::nullopt, QStringLiteral("site-9"));
    store->db().exec("UPDATE customers SET balance = 600000");
    const QString ids = dir.filePath(QStringLiteral("agents.json"));

    run({QStringLiteral("--discover"), QString::number(manager->server().discoveryPort()), QStringLiteral("--count"),
         QStringLiteral("2"), QStringLiteral("--source-base"), QStringLiteral("127.0.6.1"), QStringLiteral("--ids"), ids,
         QStringLiteral("--pair"), manager->newPairingCode(), QStringLiteral("--cloud"), standin.baseUrl(),
         QStringLiteral("--ticket-uid"), QStringLiteral("site-9"), QStringLiteral("--ping"), QStringLiteral("0"),
         QStringLiteral("--telemetry"), QStringLiteral("0")});
    ASSERT_TRUE(printed(QStringLiteral("hall 127.0.0.1 %1 ").arg(port()) + u("گیمنت آزمون")));
    ASSERT_TRUE(printed(QStringLiteral("online 1")));
    // One code, one machine: the second gets the refusal.
    ASSERT_TRUE(printed(QStringLiteral("pairFail test-pc-2 ") + u("کد اشتباه است یا منقضی شده")));
    ASSERT_TRUE(printed(QStringLiteral(R"(loginResult {"ok":true,"reason":null,"message":null})")));
    ASSERT_TRUE(spinUntil([&] { return store->openSessionOfDevice(device).has_value(); }));
    EXPECT_EQ(store->openSessionOfDevice(device)->customer, u("مینا"));

    const auto online = manager->online();
    ASSERT_EQ(online.size(), 1);
    EXPECT_EQ(store->agent(online[0])->machineId, QStringLiteral("test-pc-1"));
    QFile file(ids);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json saved = Json::parse(file.readAll().toStdString());
    EXPECT_EQ(saved["test-pc-1"]["agentId"], online[0].toStdString());

    // Started again with its file, it says hello at once without a code.
    process.kill();
    process.waitForFinished(5000);
    ASSERT_TRUE(spinUntil([&] { return manager->online().isEmpty(); }));
    output.clear();
    run({QStringLiteral("--port"), QString::number(port()), QStringLiteral("--count"), QStringLiteral("1"),
         QStringLiteral("--ids"), ids});
    ASSERT_TRUE(printed(QStringLiteral("online 1")));
    EXPECT_EQ(manager->online(), online);
}
