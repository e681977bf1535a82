// A customer login at an agent PC paid from the site wallet, a stretch of
// play, the logout with its settlement, and the wallet queue sent, over a
// gamenet file and the cloud API; the tests kill it part way and check what
// the next start makes of the file.
//   wallet_crash --db PATH --api URL --access TOKEN --refresh TOKEN --gamenet ID
//                --agent ID --uid SITE_USER --now MS [--play-minutes M]
//                [--kill-before-commit N]
// With --kill-before-commit it sends itself SIGKILL just before the N-th
// write to the file is committed. At the end it prints "commits N".
#include "base/clock.h"
#include "core/agent_manager.h"
#include "core/api_client.h"
#include "core/floor_controller.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/store.h"
#include "core/wallet_bridge.h"
#include "core/wallet_coordinator.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <unistd.h>

namespace {

int g_commits = 0;
int g_killAt = 0;

int onCommit(void *)
{
    if (++g_commits == g_killAt)
        ::kill(::getpid(), SIGKILL);
    return 0;
}

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

int fail(const char *what)
{
    QTextStream(stderr) << "wallet_crash: " << what << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString db, api, access, refresh, gamenet, agent, uid;
    qint64 now = 0;
    qint64 playMinutes = 30;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return fail("an argument without its value");
        const QString &k = args[i];
        const QString &v = args[i + 1];
        if (k == QLatin1String("--db"))
            db = v;
        else if (k == QLatin1String("--api"))
            api = v;
        else if (k == QLatin1String("--access"))
            access = v;
        else if (k == QLatin1String("--refresh"))
            refresh = v;
        else if (k == QLatin1String("--gamenet"))
            gamenet = v;
        else if (k == QLatin1String("--agent"))
            agent = v;
        else if (k == QLatin1String("--uid"))
            uid = v;
        else if (k == QLatin1String("--now"))
            now = v.toLongLong();
        else if (k == QLatin1String("--play-minutes"))
            playMinutes = v.toLongLong();
        else if (k == QLatin1String("--kill-before-commit"))
            g_killAt = v.toInt();
        else
            return fail("unknown argument");
    }
    if (db.isEmpty() || api.isEmpty() || access.isEmpty() || gamenet.isEmpty() || agent.isEmpty() || uid.isEmpty() ||
        now <= 0)
        return fail("missing argument");

    qint64 clockMs = now;
    Clock::setSource([&clockMs] { return clockMs; });

    std::unique_ptr<BraxStore> store = BraxStore::openFile(db);
    sqlite3_commit_hook(store->db().handle(), onCommit, nullptr);

    std::unique_ptr<Preferences> prefs = Preferences::openFile(QFileInfo(db).absolutePath() + "/crash-prefs.ini");
    ApiClient client(api, nullptr);
    MemoryTokenStore tokens;
    Session session(*prefs, client, tokens);
    bool signedIn = false;
    session.setTokens(TokenPair{access, refresh}, false, nullptr, [&] { signedIn = true; });
    if (!waitFor([&] { return signedIn; }))
        return fail("no sign-in");

    FloorController floor(*store);
    ApiWalletBridge bridge(client, session, gamenet);
    WalletCoordinator wallet(bridge, *store);
    AgentManagerOptions options;
    options.ticketPublicKey = QByteArray(32, '\0');
    options.tickMs = 3600 * 1000;
    AgentManager manager(floor, gamenet, std::nullopt, QStringLiteral("crash"), wallet, options);

    CustomerTicketData ticket;
    ticket.ticket = CloudStandin::walletTicket(uid, gamenet);
    ticket.uid = uid;
    ticket.name = QStringLiteral("crash");
    ticket.nonce = uid + QStringLiteral("-n");
    ticket.exp = now / 1000 + 600;

    std::optional<std::optional<LoginResult>> login;
    manager.customerLogin(agent, ticket, [&](std::optional<LoginResult> r) { login = r; });
    if (!waitFor([&] { return login.has_value(); }))
        return fail("no login answer");
    if (!*login || !(*login)->ok)
        return fail("login refused");

    clockMs += playMinutes * 60 * 1000;
    bool loggedOut = false;
    manager.logout(agent, [&] { loggedOut = true; });
    if (!waitFor([&] { return loggedOut; }))
        return fail("no logout");

    // A run started by the login may still be going: ask until the queue is empty.
    for (int i = 0; i < 50 && !wallet.jobs().empty(); ++i) {
        std::optional<bool> failed;
        wallet.processJobs(nullptr, [&](bool f) { failed = f; });
        if (!waitFor([&] { return failed.has_value(); }))
            return fail("no queue answer");
        if (*failed)
            return fail("queue failed");
        waitFor([] { return false; }, 30);
    }
    QTextStream(stdout) << "commits " << g_commits << Qt::endl;
    return 0;
}
