/*
 * Checks how starting at login is switched on, off and queried, both through Windows schtasks
 * arguments and through an XDG desktop entry. The operations report a bool through a callback,
 * which the helper below turns into a plain return value by spinning the event loop. The schtasks
 * side is tested by comparing argument lists and by running small Unix programs in place of the
 * real tool. The XDG side works on real files under a temporary configuration directory, set
 * through an environment variable before the paths are read.
 */
#include "core/autostart.h"
#include "core/xdg_autostart.h"

#include "tests/core/cloud_wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The optional keeps "no answer yet" apart from the answer false. If the callback doesn't come,
// false is returned but the EXPECT has already failed, so a case that expects false can't pass by
// mistake.
bool answer(const std::function<void(QObject *, std::function<void(bool)>)> &call)
{
    std::optional<bool> result;
    QObject ctx;
    call(&ctx, [&](bool ok) { result = ok; });
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
    return result.value_or(false);
}

} // namespace

// The same task name appears in all three lists, so query and delete hit the task that create
// made. The path is quoted inside the /TR value because it holds spaces, and /F keeps schtasks
// from stopping to ask for confirmation.
TEST(Autostart, SchtasksArgumentsAreTheTasksOwn)
{
    const QString exe = QStringLiteral(R"(C:\Program Files\Tavrin Brax\tavrin_brax.exe)");
    EXPECT_EQ(Autostart::schtasksQueryArguments(),
              QStringList({"/Query", "/TN", "Tavrin Brax Autostart"}));
    EXPECT_EQ(Autostart::schtasksCreateArguments(exe),
              QStringList({"/Create", "/TN", "Tavrin Brax Autostart", "/TR",
                           R"("C:\Program Files\Tavrin Brax\tavrin_brax.exe" --minimized)", "/SC", "ONLOGON", "/RL",
                           "HIGHEST", "/F"}));
    EXPECT_EQ(Autostart::schtasksDeleteArguments(), QStringList({"/Delete", "/TN", "Tavrin Brax Autostart", "/F"}));
}

// The task scheduler is run directly: each argument arrives whole, whatever
// characters the executable's path holds.
TEST(Autostart, ToolsRunWithoutAShellAndAnswerByExitCode)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("args.txt"));
    const QString fake = dir.filePath(QStringLiteral("schtasks"));
    {
        // The inner block closes the script before it is run, which flushes it to disk; Linux also
        // refuses to execute a file that is still open for writing.
        QFile script(fake);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toUtf8() + "'\nexit 0\n"));
    }
    // A newly created file isn't executable, so without this the tool couldn't start.
    QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A shell would split this path at its spaces, run the part in $(...) and treat the semicolon
    // as the end of a command. Passed directly, it must arrive as ordinary text.
    const QString exe = QStringLiteral("/opt/Tavrin Brax/$(touch pwned); brax");
    EXPECT_TRUE(answer([&](QObject *ctx, auto done) {
        Autostart::runTool(fake, Autostart::schtasksCreateArguments(exe), 5000, ctx, done);
    }));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The script prints one argument per line, so each line is one argument; skipping empty parts
    // removes the piece after the last newline.
    const QStringList got = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(got, Autostart::schtasksCreateArguments(exe));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));

    struct Case
    {
        const char *name;
        QString program;
        QStringList arguments;
        int limitMs;
        bool ok;
    };
    // Success means exit code 0 and nothing else. A program that can't start answers false too,
    // and "sleep 30" is given up after 200 ms instead of holding the test for half a minute.
    const std::vector<Case> cases = {
        {"exit 0", QStringLiteral("true"), {}, 5000, true},
        {"exit 1", QStringLiteral("false"), {}, 5000, false},
        {"cannot start", dir.filePath(QStringLiteral("missing")), {}, 5000, false},
        {"runs too long", QStringLiteral("sleep"), {QStringLiteral("30")}, 200, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer([&](QObject *ctx, auto done) { Autostart::runTool(c.program, c.arguments, c.limitMs, ctx, done); }),
                  c.ok);
    }
}

TEST(XdgAutostart, RoundTripInATemporaryHome)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    XdgAutostart autostart(QStringLiteral("/opt/Tavrin Brax/tavrin_brax"));
    EXPECT_EQ(XdgAutostart::entryPath(), home.filePath(QStringLiteral("config/autostart/tavrin-brax.desktop")));

    EXPECT_FALSE(answer([&](QObject *ctx, auto done) { autostart.query(ctx, done); }));
    // Switching off when no entry exists answers false, while the same call further down, with an
    // entry to remove, answers true.
    EXPECT_FALSE(answer([&](QObject *ctx, auto done) { autostart.set(false, ctx, done); }));
    EXPECT_TRUE(answer([&](QObject *ctx, auto done) { autostart.set(true, ctx, done); }));
    EXPECT_TRUE(answer([&](QObject *ctx, auto done) { autostart.query(ctx, done); }));
    QFile entry(XdgAutostart::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/Tavrin Brax/tavrin_brax\" --minimized\n")));
    entry.close();

    EXPECT_TRUE(answer([&](QObject *ctx, auto done) { autostart.set(false, ctx, done); }));
    EXPECT_FALSE(answer([&](QObject *ctx, auto done) { autostart.query(ctx, done); }));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(XdgAutostart, ExecLineQuotesAndEscapes)
{
    // Two rounds of escaping apply. Quoting puts a backslash before a quote, dollar, backtick or
    // backslash, and the desktop file's string rules then double each backslash. So one backslash
    // in a path ends up as four, and a dollar gets two in front. A percent sign is doubled because
    // a single one would start a field code.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/usr/bin/brax"), QStringLiteral(R"("/usr/bin/brax" --minimized)")},
        {QStringLiteral("/a b/c\"d"), QStringLiteral(R"("/a b/c\\"d" --minimized)")},
        {QStringLiteral("/a/$x`y`"), QStringLiteral(R"("/a/\\$x\\`y\\`" --minimized)")},
        {QStringLiteral("/a\\b"), QStringLiteral(R"("/a\\\\b" --minimized)")},
        {QStringLiteral("/a/100%"), QStringLiteral(R"("/a/100%%" --minimized)")},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(XdgAutostart::execLine(in), out);
    }
}
