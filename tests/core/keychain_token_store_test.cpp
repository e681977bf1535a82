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
    std::optional<std::optional<QString>> result;
    QObject ctx;
    store.read(&ctx, [&](std::optional<QString> t) { result = t; });
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
    return result.value_or(std::nullopt);
}

void run(const std::function<void(QObject *, std::function<void()>)> &call)
{
    bool done = false;
    QObject ctx;
    call(&ctx, [&] { done = true; });
    EXPECT_TRUE(spinUntil([&] { return done; }));
}

bool anyFileHolds(const QString &folder, const QByteArray &secret)
{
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
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    const QString service = QStringLiteral("Tavrin Brax Test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = QStringLiteral("refresh-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainTokenStore store(service);
    run([&](QObject *ctx, auto done) { store.write(secret, ctx, done); });
    EXPECT_EQ(readToken(store), secret);
    EXPECT_FALSE(anyFileHolds(home.path(), secret.toUtf8()));

    run([&](QObject *ctx, auto done) { store.remove(ctx, done); });
    EXPECT_EQ(readToken(store), std::nullopt);

    qputenv("HOME", oldHome);
    if (!oldBus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
}
