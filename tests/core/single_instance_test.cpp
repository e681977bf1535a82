/*
 * Checks that one folder admits a single running instance and that a later start wakes the first,
 * then covers the command-line flags and the time zone set at start. The early tests use several
 * SingleInstance objects in one process, where the shared folder makes them compete through its
 * lock and socket. Another starts the real program twice. The zone test runs braxMain inside the
 * test process, so it has to close the windows and put TZ back itself.
 */
#include "core/single_instance.h"

#include "core/preferences.h"
#include "main.h"
#include "tests/core/cloud_wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <ctime>

TEST(SingleInstance, ASecondClaimFailsAndAsksTheFirstToShowItself)
{
    QTemporaryDir dir;
    SingleInstance first(dir.filePath(QStringLiteral("instance")));
    ASSERT_TRUE(first.claim());
    // The spy is attached before the second claim, since that claim is what sends the request.
    QSignalSpy activated(&first, &SingleInstance::activateRequested);

    SingleInstance second(dir.filePath(QStringLiteral("instance")));
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(spinUntil([&] { return activated.count() == 1; }));
}

TEST(SingleInstance, StrangersMessagesAreIgnored)
{
    QTemporaryDir dir;
    SingleInstance first(dir.filePath(QStringLiteral("instance")));
    ASSERT_TRUE(first.claim());
    QSignalSpy activated(&first, &SingleInstance::activateRequested);
    QLocalSocket socket;
    socket.connectToServer(first.serverName());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("show yourself\n");
    socket.flush();
    // An absent signal cannot be waited for, so the event loop gets 200 ms in which the message
    // could be read and acted on.
    QTest::qWait(200);
    EXPECT_EQ(activated.count(), 0);
}

// A run that crashed leaves its lock and socket behind: the next start takes over.
TEST(SingleInstance, ALockLeftByACrashedRunIsTakenOver)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("instance"));
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForFinished(5000));
    // QProcess reports 0 as the pid once no program is running; the fixed number then takes its
    // place.
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    QDir().mkpath(folder);
    // Never claims; it only tells which lock and socket paths belong to the folder.
    SingleInstance probe(folder);
    {
        // The lock names a process that is gone, along with this host, because a pid means
        // something only on its own machine. A plain file blocks the socket's path, and the next
        // claim has to clear it before it can listen. The block closes both files first.
        QFile lock(probe.lockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(deadPid) + "\ntavrin_brax\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        QFile socket(probe.serverName());
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    }
    SingleInstance next(folder);
    ASSERT_TRUE(next.claim());
    QSignalSpy activated(&next, &SingleInstance::activateRequested);
    // A further claim shows that the takeover is complete: the new owner holds the lock and also
    // hears requests.
    SingleInstance later(folder);
    EXPECT_FALSE(later.claim());
    EXPECT_TRUE(spinUntil([&] { return activated.count() == 1; }));
}

// Two real processes of the program: the second start shows the first
// window and ends with exit code 0.
TEST(SingleInstance, ASecondProgramStartHandsOverAndExitsWithZero)
{
    // Both processes get the same private home, so they meet each other but not a copy the user
    // has running.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("APPDATA"), home.filePath(QStringLiteral("appdata")));
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    // The XDG rules ask for a runtime directory that only its owner can access.
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString program = QStringLiteral(BRAX_BINARY_DIR "/runner/tavrin_brax");
    ASSERT_TRUE(QFileInfo(program).isExecutable());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {QStringLiteral("--minimized")});
    ASSERT_TRUE(first.waitForStarted(5000));
    const SingleInstance probe(home.filePath(QStringLiteral("run/tavrin-brax")));
    // waitForStarted tells only that the process was launched. The socket shows that it has
    // claimed the folder; without this wait the second start could win the claim.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(probe.serverName()); }, 15000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QByteArray log;
    // Output is gathered across reads, as the message may arrive in pieces. The wait also ends if
    // the first process dies, so the next check fails at once and prints the log.
    EXPECT_TRUE(spinUntil([&] {
        first.waitForReadyRead(50);
        log += first.readAllStandardError();
        return log.contains("a second start asked for the window") || first.state() != QProcess::Running;
    }, 10000));
    EXPECT_TRUE(log.contains("a second start asked for the window")) << log.toStdString();
    // Handing over must leave the first instance running, which is why the test has to kill it.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

TEST(CommandLine, FlagsAndTheMinimisedStart)
{
    const CommandLine all = CommandLine::parse({QStringLiteral("x"), QStringLiteral("--tv"), QStringLiteral("--minimized"),
                                                QStringLiteral("--after-update")});
    EXPECT_TRUE(all.tv);
    EXPECT_TRUE(all.minimized);
    EXPECT_TRUE(all.afterUpdate);
    // Near misses in spelling, letter case or with a value attached do not count, so flags match
    // only as whole words.
    const CommandLine near = CommandLine::parse({QStringLiteral("--minimised"), QStringLiteral("--TV"),
                                                 QStringLiteral("--after-update=1")});
    EXPECT_FALSE(near.tv || near.minimized || near.afterUpdate);

    QTemporaryDir dir;
    auto prefs = Preferences::openFile(dir.filePath(QStringLiteral("p.ini")));
    const CommandLine logon = CommandLine::parse({QStringLiteral("--minimized")});
    const CommandLine plain = CommandLine::parse({});
    // Starting minimised takes both the flag and the preference. A missing preference counts as
    // true, but a true one does nothing without the flag.
    EXPECT_TRUE(startsMinimized(logon, *prefs));
    EXPECT_FALSE(startsMinimized(plain, *prefs));
    prefs->setBool(QStringLiteral("brax.startMinimized"), false);
    EXPECT_FALSE(startsMinimized(logon, *prefs));
    prefs->setBool(QStringLiteral("brax.startMinimized"), true);
    EXPECT_TRUE(startsMinimized(logon, *prefs));
    EXPECT_FALSE(startsMinimized(plain, *prefs));
}

// Without TZ the program names the system's zone file itself at start, the
// TV wall's process too: the C library then reads the zone once instead of
// looking at the file at every local-time conversion.
TEST(LocalZone, TheProgramNamesTheSystemsZoneWhenTzIsUnset)
{
    // In tz, nullopt means the variable is unset, which differs from set but empty. In set,
    // nullopt means TZ is left alone.
    struct Case
    {
        const char *what;
        std::optional<QByteArray> tz;
        bool zoneFile;
        std::optional<QByteArray> set;
    };
    const Case cases[] = {
        {"unset", std::nullopt, true, QByteArrayLiteral(":/etc/localtime")},
        {"set", QByteArrayLiteral("Asia/Tehran"), true, std::nullopt},
        {"set empty (UTC)", QByteArray(""), true, std::nullopt},
        {"no zone file", std::nullopt, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(localZoneSetting(c.tz, c.zoneFile), c.set);
    }

    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "no zone file here";
    // braxMain changes the environment of this very process, so the tests' own value is kept for
    // the end.
    const QByteArray tests = qgetenv("TZ");
    qunsetenv("TZ");
    // Makes the C library take up the changed TZ, so the text below shows the system's own zone
    // for comparison.
    tzset();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1773124200000);
    const QString systemLocal = at.toString(Qt::ISODate);
    // The TV wall is the shortest start: it shows its window and wants the loop.
    EXPECT_EQ(braxMain({QStringLiteral("tavrin_brax"), QStringLiteral("--tv")}), kRunEventLoop);
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    // No event loop runs here to carry out pending deleteLater calls, so they are done by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(qgetenv("TZ"), QByteArrayLiteral(":/etc/localtime"));
    // The same zone as before.
    EXPECT_EQ(at.toString(Qt::ISODate), systemLocal);
    qputenv("TZ", tests);
    tzset();
}
