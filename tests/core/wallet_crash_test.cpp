// The site wallet through crashes. The wallet_crash program logs a site user
// in at an agent PC (a hold on the site wallet), plays 30 minutes, logs out
// (the settlement) and sends the wallet queue; it is killed before each of
// its commits and while a call to the site is on its way. A restart on the
// same file must leave every ref the site held captured or released there
// exactly once, and the customer's local balance right.
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"
#include "tests/core/cloud_fixture.h"

#include <QProcess>

namespace {

using json = nlohmann::json;

const QString crashProgram = QStringLiteral(BRAX_BINARY_DIR "/tools/wallet_crash/wallet_crash");
const QString agentId = QStringLiteral("agent-1");
constexpr qint64 kSiteTokens = 1000; // 50,000 toman on the site
constexpr qint64 kPlayMinutes = 30;  // 30,000 toman at 1000 a minute

class WalletCrashTest : public CloudTest
{
protected:
    struct Trial
    {
        QString name;
        QString path;
        QString uid;
        qint64 customerId = 0;
        qint64 startMs = 0;
    };

    void SetUp() override
    {
        CloudTest::SetUp();
        ASSERT_TRUE(QFileInfo::exists(crashProgram)) << "build tools/wallet_crash first";
        access = standin.issueAccessToken(QStringLiteral("demo"), clock.ms() / 1000 + 86400);
        refresh = standin.issueRefreshToken(QStringLiteral("demo"));
    }

    // A gamenet file of its own with one PC and its agent, billed by the
    // minute, and a site user with tokens on the site.
    Trial prepare(const QString &name)
    {
        Trial t;
        t.name = name;
        t.path = dir.filePath(QStringLiteral("crash-%1.db").arg(++trials));
        t.uid = QStringLiteral("crash-user-%1").arg(trials);
        std::unique_ptr<BraxStore> s = BraxStore::openFile(t.path);
        s->saveTariff(u("دقیقه‌ای"), TariffMode::hourly, 60000, 1);
        const qint64 device = s->saveDevice(u("PC 1"), DeviceKind::pc, std::nullopt);
        s->registerAgent(agentId, QStringLiteral("machine-1"), QStringLiteral("PC"), QStringLiteral("secret"));
        s->bindAgent(agentId, device);
        t.customerId = s->customerForSiteUser(u("مشتری"), std::nullopt, t.uid).id;
        standin.setWalletTokens(t.uid, kSiteTokens);
        t.startMs = clock.ms();
        return t;
    }

    void start(QProcess &child, const Trial &t, int killBeforeCommit)
    {
        QStringList args{QStringLiteral("--db"), t.path, QStringLiteral("--api"), standin.baseUrl(),
                         QStringLiteral("--access"), access, QStringLiteral("--refresh"), refresh,
                         QStringLiteral("--gamenet"), gamenetId, QStringLiteral("--agent"), agentId,
                         QStringLiteral("--uid"), t.uid, QStringLiteral("--now"), QString::number(t.startMs),
                         QStringLiteral("--play-minutes"), QString::number(kPlayMinutes)};
        if (killBeforeCommit > 0)
            args << QStringLiteral("--kill-before-commit") << QString::number(killBeforeCommit);
        child.start(crashProgram, args);
        ASSERT_TRUE(child.waitForStarted(10000));
    }

    // The stand-in answers while the program runs: the loop keeps turning.
    static bool finished(QProcess &child)
    {
        return spinUntil([&] { return child.state() == QProcess::NotRunning; }, 30000);
    }

    // The refs the site got a hold request for from this trial's user.
    QStringList heldRefs(const Trial &t)
    {
        const std::string ticket = CloudStandin::walletTicket(t.uid, gamenetId).toStdString();
        QStringList refs;
        for (const json &call : standin.walletCalls())
            if (call["kind"] == "hold" && call["body"]["ticket"] == ticket)
                refs << QString::fromStdString(call["body"]["sessionRef"].get<std::string>());
        return refs;
    }

    // The next start on the file: the operator closes what was left open,
    // and the queue is sent until it is empty (past any wait for late holds).
    void restartAndCheck(const Trial &t)
    {
        SCOPED_TRACE(t.name.toStdString());
        clock.setMs(t.startMs + 60 * 1000);
        std::unique_ptr<BraxStore> s = BraxStore::openFile(t.path);
        ApiWalletBridge bridge(*api, *session, gamenetId);
        auto wallet = std::make_unique<WalletCoordinator>(bridge, *s);
        s->onSessionClosed = [&](qint64 id) { wallet->onSessionClosed(id); };
        for (const SessionRow &open : s->openSessions())
            s->closeSessionToAccount(open.id, std::nullopt,
                                     QDateTime::fromMSecsSinceEpoch(t.startMs + kPlayMinutes * 60 * 1000));
        for (int run = 0; run < 4 && !wallet->jobs().empty(); ++run) {
            std::optional<bool> failed;
            QObject ctx;
            wallet->processJobs(&ctx, [&](bool f) { failed = f; });
            ASSERT_TRUE(spinUntil([&] { return failed.has_value(); }));
            clock.advanceSeconds(15 * 60);
        }
        EXPECT_TRUE(wallet->jobs().empty());

        const QStringList refs = heldRefs(t);
        EXPECT_LE(refs.size(), 1);
        for (const QString &ref : refs) {
            EXPECT_EQ(standin.walletSettlements(ref), 1) << ref.toStdString();
            EXPECT_FALSE(standin.heldTokens(ref).has_value()) << ref.toStdString();
        }
        // Played: the site keeps what the play cost, the rest goes back.
        const bool played = !s->closedSessions(std::nullopt, 10).empty();
        EXPECT_EQ(standin.capturedTokens(t.uid), played ? kPlayMinutes * 1000 / 50 : 0);
        EXPECT_EQ(standin.walletTokens(t.uid) + standin.capturedTokens(t.uid), kSiteTokens);
        EXPECT_EQ(s->customer(t.customerId)->balance, 0);
        const std::optional<QString> holds = s->getMeta(WalletCoordinator::holdsKey);
        const json remembered = json::parse(holds.value_or("{}").toStdString());
        for (const auto &[key, value] : remembered.items())
            EXPECT_FALSE(QString::fromStdString(key).toLongLong()) << key;
        s->onSessionClosed = nullptr;
        wallet.reset();
    }

    QString access;
    QString refresh;
    int trials = 0;
};

TEST_F(WalletCrashTest, EveryHeldRefIsSettledOnceWhereverTheProgramDies)
{
    // The whole run once, to count its commits.
    const Trial whole = prepare(QStringLiteral("no kill"));
    QProcess child;
    start(child, whole, 0);
    ASSERT_TRUE(finished(child));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    ASSERT_TRUE(out.startsWith(QLatin1String("commits "))) << out.toStdString();
    const int commits = out.mid(8).trimmed().toInt();
    ASSERT_GT(commits, 3);
    restartAndCheck(whole);

    for (int n = 1; n <= commits; ++n) {
        const Trial t = prepare(QStringLiteral("killed before commit %1").arg(n));
        QProcess killed;
        start(killed, t, n);
        ASSERT_TRUE(finished(killed));
        EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit) << n;
        restartAndCheck(t);
    }
}

// Killed from outside while the hold or the capture is on its way: the site
// took the call but the program never saw the answer.
TEST_F(WalletCrashTest, KilledWhileACallIsOnItsWay)
{
    for (const char *path : {"/brax/wallet/hold", "/brax/wallet/capture"}) {
        const Trial t = prepare(QString::fromLatin1(path));
        standin.http().setDelay("POST", QString::fromLatin1(path), 20000);
        const int before = requests("POST", path);
        QProcess child;
        start(child, t, 0);
        ASSERT_TRUE(spinUntil([&] { return requests("POST", path) > before; }, 20000));
        child.kill();
        ASSERT_TRUE(finished(child));
        standin.http().clearScripts();
        restartAndCheck(t);
    }
}

} // namespace
