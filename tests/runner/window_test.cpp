// The real tavrin_brax on a virtual X display (Xvfb), looked at and driven
// with xdotool and xprop as a user's desktop would.
#include "tests/core/cloud_wait.h"
#include "support/virtual_display.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The path is put together at compile time from the build folder, so the tests drive the binary of
// this build and not an installed one found on PATH.
const QString program = QStringLiteral(BRAX_BINARY_DIR "/runner/tavrin_brax");

// GoogleTest builds a new fixture for each test, so every test has its own X server, home folder
// and processes, and no settings or running instance carry over to the next.
class WindowTest : public ::testing::Test
{
protected:
    // A skip or a failed ASSERT in here leaves SetUp at once and GoogleTest then passes over the
    // test body. TearDown still runs, so it has to cope with an empty apps list and a display that
    // never started.
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "xdotool", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing (scripts/setup installs it)";
        }
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(display.start()) << qPrintable(display.error());

        // One environment serves both the program and the tools, so xdotool and xprop look at the
        // same display the program draws on. PATH and the rest are inherited.
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        // The shared test main sets this variable to offscreen when it is empty. A child that
        // inherited that would open no X window for xdotool to find.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("APPDATA"), home.filePath(QStringLiteral("appdata")));
        // Nothing is stored, so the program asks the server for nothing.
        env.insert(QStringLiteral("BRAX_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        // The children must not inherit the address of the session bus the test itself was started
        // under.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QDir().mkpath(runtime());
        // The XDG base directory rules ask for a runtime folder that only its owner can enter,
        // read and write.
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        // Closing the window leaves the program running in the tray, so it is killed here rather
        // than asked to close. This comes before display.stop(), so the clients end before their
        // server. A second start that has already ended is passed over.
        for (auto &p : apps) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        display.stop();
    }

    QString runtime() const { return home.filePath(QStringLiteral("run")); }

    // The fixture keeps ownership, and the returned pointer stays valid until the fixture is
    // destroyed: the vector holds unique_ptrs, so its growth does not move the QProcess itself.
    // The program's error output goes straight to that of the test.
    QProcess *start(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted());
        apps.push_back(std::move(process));
        return apps.back().get();
    }

    // Blocks until the tool ends, for 10 seconds at most, and gives only its standard output. A
    // tool that prints nothing gives an empty string, which shownWindow() reads as "no window".
    QString run(const QString &tool, const QStringList &arguments)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, arguments);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The program's main window if it is mapped (shown), else empty.
    QString shownWindow()
    {
        // xdotool prints one window id per line. With no match the split list is empty, and
        // value(0) then gives an empty string instead of reading past the end.
        const QString ids = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                             QStringLiteral("--classname"), QStringLiteral("tavrin_brax")});
        return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    }

    QProcessEnvironment env;
    QTemporaryDir home;
    VirtualDisplay display{QSize(1920, 1080)};
    // Members are destroyed in reverse order, so the processes go before the display and the home
    // folder they use.
    std::vector<std::unique_ptr<QProcess>> apps;
};

// Reads one NAME=number line of "xdotool --shell" output. The multiline option lets ^ and $ match
// at each line, so from "WIDTH=1280" followed by "HEIGHT=800" the name HEIGHT gives 800. A name
// that is not there gives 0.
int field(const QString &shell, const char *name)
{
    const QRegularExpression re(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(name)),
                                QRegularExpression::MultilineOption);
    return re.match(shell).captured(1).toInt();
}

} // namespace

TEST_F(WindowTest, OneFramelessCentredWindowThatClosesToTheTrayAndComesBackOnASecondStart)
{
    QProcess *first = start();
    QString window;
    // The lambda stores the id as it polls, so window holds the id found by the last poll for the
    // rest of the test.
    ASSERT_TRUE(spinUntil([&] { return !(window = shownWindow()).isEmpty(); }, 20000));

    EXPECT_EQ(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}).trimmed(),
              QStringLiteral("Tavrin Brax"));
    const QString geometry =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    EXPECT_EQ(field(geometry, "WIDTH"), 1280);
    EXPECT_EQ(field(geometry, "HEIGHT"), 800);
    // Centred on the 1920x1080 screen means X = 320 and Y = 140; two pixels either way are
    // allowed.
    EXPECT_NEAR(field(geometry, "X"), (1920 - 1280) / 2, 2);
    EXPECT_NEAR(field(geometry, "Y"), (1080 - 800) / 2, 2);
    const QString hints = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS"),
                                                         QStringLiteral("_MOTIF_WM_HINTS")});
    EXPECT_TRUE(hints.contains(QStringLiteral("program specified minimum size: 1040 by 680"))) << qPrintable(hints);
    // Motif hints: decorations given (flag 2) and none wanted.
    const QRegularExpression motif(QStringLiteral("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = 0x2, 0x[0-9a-f]+, 0x0"));
    EXPECT_TRUE(motif.match(hints).hasMatch()) << qPrintable(hints);

    // The title bar's close button (the leftmost, right to left) hides the
    // window; the program runs on in the tray.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                    QStringLiteral("24"), QStringLiteral("22"), QStringLiteral("click"),
                                    QStringLiteral("1")});
    ASSERT_TRUE(spinUntil([&] { return shownWindow().isEmpty(); }, 10000));
    // A program that quits instead of hiding also loses its window. The pause gives it time to
    // end, and runs the event loop through which QProcess learns of that, before the state is
    // checked.
    QTest::qWait(300);
    EXPECT_EQ(first->state(), QProcess::Running);

    // A second start shows the first window again and ends with 0.
    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // The id must be the old one: the first instance shows its own window again instead of a new
    // one appearing.
    ASSERT_TRUE(spinUntil([&] { return shownWindow() == window; }, 10000));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(WindowTest, ALogonStartStaysHiddenUntilASecondStart)
{
    QProcess *first = start({QStringLiteral("--minimized")});
    // A window that should stay hidden can only be checked after it has had time to appear, hence
    // a fixed wait and not a poll.
    QTest::qWait(2500);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(shownWindow().isEmpty());

    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(spinUntil([&] { return !shownWindow().isEmpty(); }, 10000));
}
