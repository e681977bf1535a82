/*
 * Checks where KeychainTokenStore keeps a token: in the desktop's wallet while that works, and in
 * memory when no store can be reached. The calls are asynchronous, so readToken and run spin until
 * the callback arrives. The first test takes the session bus away; the second starts a private bus
 * with a wallet of its own and drives the store through Session. Both change environment variables
 * of the whole process and put them back or unset them at the end.
 */
#include "core/keychain_token_store.h"

#include "tests/core/cloud_wait.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

std::optional<QString> readToken(KeychainTokenStore &store)
{
    // Two levels are needed: the outer optional tells that the callback came, the inner one
    // whether there was a token. Assigning an empty t still fills the outer one, so "no token"
    // ends the wait.
    std::optional<std::optional<QString>> result;
    QObject ctx;
    store.read(&ctx, [&](std::optional<QString> t) { result = t; });
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
    return result.value_or(std::nullopt);
}

// Runs one asynchronous call to its end. The context object and the flag live on this stack frame,
// so call must pass both on, and the function returns only once done was called or the wait has
// failed.
void run(const std::function<void(QObject *, std::function<void()>)> &call)
{
    bool done = false;
    QObject ctx;
    call(&ctx, [&] { done = true; });
    EXPECT_TRUE(spinUntil([&] { return done; }));
}

bool anyFileHolds(const QString &folder, const QByteArray &secret)
{
    // Hidden entries are included because settings and credentials are often kept in dot files. A
    // file that cannot be opened is passed over.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            return true;
    }
    return false;
}

} // namespace

// Without a session bus (tests, CI) there is no credential store: the token
// lives in memory for the run and is never written in clear under the home.
TEST(KeychainTokenStore, KeepsTheTokenForTheRunAndNeverInClear)
{
    QTemporaryDir home;
    // Kept so that later tests in the same process see the real home and bus again.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Home and both XDG folders point into the temporary folder, so that a file the store writes
    // by way of them ends up where anyFileHolds looks.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    // A fresh service name and secret for each run keep the test away from real entries and make a
    // match in the file scan unambiguous.
    const QString service = QStringLiteral("Tavrin Brax Test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = QStringLiteral("refresh-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainTokenStore store(service);
    run([&](QObject *ctx, auto done) { store.write(secret, ctx, done); });
    EXPECT_EQ(readToken(store), secret);
    EXPECT_FALSE(anyFileHolds(home.path(), secret.toUtf8()));

    run([&](QObject *ctx, auto done) { store.remove(ctx, done); });
    EXPECT_EQ(readToken(store), std::nullopt);

    // The checks above are EXPECTs, which do not leave the function, so a failure still reaches
    // these lines.
    qputenv("HOME", oldHome);
    if (!oldBus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
}

#if defined(BRAX_HAVE_KEYCHAIN) && defined(BRAX_HAVE_DBUS)

#include "core/api_client.h"
#include "core/preferences.h"
#include "core/session.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The desktop's wallet (KDE's kwalletd5) on a private session bus: keeps the
// entries it is given, and refuses to open as often as it is told to (the
// user declined, the wallet stayed locked).
class WalletStandin : public QDBusVirtualObject
{
public:
    // Filed by entry name alone, the third argument of the calls; the folder is ignored.
    QMap<QString, QString> entries;
    // The number of coming open calls to refuse; each refusal takes one off, and at 0 the wallet
    // opens again.
    int refuseOpens = 0;

    // Answers by method name only. A call with too few arguments falls through to the error reply,
    // so a[2] and a[3] are never read past the end. It returns true in each case, as a reply has
    // been sent either way.
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &bus) override
    {
        const QList<QVariant> a = m.arguments();
        const QString call = m.member();
        QDBusMessage reply = m.createReply();
        if (call == QLatin1String("networkWallet") || call == QLatin1String("localWallet"))
            reply << QStringLiteral("kdewallet");
        else if (call == QLatin1String("open")) {
            // A negative handle tells the caller that the wallet did not open.
            reply << (refuseOpens > 0 ? -1 : 1);
            refuseOpens = std::max(0, refuseOpens - 1);
        }
        else if (call == QLatin1String("isEnabled") || call == QLatin1String("hasFolder")
                 || call == QLatin1String("createFolder"))
            reply << true;
        else if (call == QLatin1String("hasEntry") && a.size() > 2)
            reply << entries.contains(a[2].toString());
        else if (call == QLatin1String("entryType"))
            reply << 1;
        else if (call == QLatin1String("readPassword") && a.size() > 2)
            reply << entries.value(a[2].toString());
        else if (call == QLatin1String("writePassword") && a.size() > 3) {
            entries[a[2].toString()] = a[3].toString();
            reply << 0;
        } else if (call == QLatin1String("removeEntry") && a.size() > 2) {
            entries.remove(a[2].toString());
            reply << 0;
        } else {
            reply = m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), call);
        }
        bus.send(reply);
        return true;
    }
    QString introspect(const QString &) const override { return QString(); }
};

} // namespace

// A token written while the wallet worked stays there after the wallet failed
// a later write (the run then keeps its token in memory) unless signing out
// deletes it from the wallet too: the next start would sign the account in.
TEST(KeychainTokenStore, SignOutDeletesTheTokenFromTheWalletAlsoAfterAFallBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is missing";
    if (QLibrary(QStringLiteral("secret-1"), 0).load())
        GTEST_SKIP() << "libsecret is installed: the credential store is reached as the Secret Service";
    QProcess daemon;
    // With --nofork the bus stays this child process, so kill below ends it. --print-address makes
    // it write its address as a line on standard output, which is read next.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--print-address"),
                                                 QStringLiteral("--nofork")});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(spinUntil([&] { return daemon.canReadLine(); }));
    const QByteArray address = daemon.readLine().trimmed();
    // Set before anything reaches the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // These make the desktop look like KDE 5, whose wallet answers under the kwalletd5 name
    // registered below.
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "5");
    WalletStandin wallet;
    {
        // A named connection of its own, apart from the process's session bus connection. It
        // outlives this block until disconnectFromBus. The object is registered before the service
        // name, so whoever sees the name finds the wallet behind it.
        QDBusConnection service = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("wallet"));
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/modules/kwalletd5"), &wallet));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.kde.kwalletd5")));
    }

    QTemporaryDir dir;
    auto prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
    ApiClient api(QStringLiteral("http://127.0.0.1:9"), nullptr);
    const QString service = QStringLiteral("Tavrin Brax Test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = QString::fromLatin1(KeychainTokenStore::key);
    {
        // The block ends the first run: store and session are gone, with any token in memory,
        // before the next store is made.
        KeychainTokenStore store(service);
        Session session(*prefs, api, store);
        run([&](QObject *ctx, auto done) { session.setTokens({QStringLiteral("a1"), QStringLiteral("r1")}, false, ctx, done); });
        ASSERT_EQ(wallet.entries.value(key), QStringLiteral("r1"));
        ASSERT_FALSE(store.inMemoryOnly());

        // One refusal is enough to make the write of r2 fall back to memory. The wallet still
        // holds r1 at that point and will open again on the next call.
        wallet.refuseOpens = 1;
        run([&](QObject *ctx, auto done) { session.setTokens({QStringLiteral("a2"), QStringLiteral("r2")}, false, ctx, done); });
        ASSERT_TRUE(store.inMemoryOnly());
        // r2 and not r1: after the fallback the token in memory wins over the older one in the
        // wallet.
        EXPECT_EQ(readToken(store), QStringLiteral("r2"));

        // Signing out has to clear both places, the r2 in memory and the r1 in the wallet.
        run([&](QObject *ctx, auto done) { session.clear(ctx, done); });
        EXPECT_FALSE(wallet.entries.contains(key));
        EXPECT_EQ(readToken(store), std::nullopt);
    }
    // The next run finds nothing to sign in with.
    KeychainTokenStore next(service);
    EXPECT_EQ(readToken(next), std::nullopt);
    // Shows that the empty answer came from a working wallet and not from a new fallback to
    // memory.
    EXPECT_FALSE(next.inMemoryOnly());

    // The wallet's connection is dropped while the bus still runs, and the process is waited for
    // so that it has ended before its QProcess is destroyed.
    QDBusConnection::disconnectFromBus(QStringLiteral("wallet"));
    daemon.kill();
    daemon.waitForFinished();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("KDE_SESSION_VERSION");
}

#endif
