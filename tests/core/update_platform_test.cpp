/*
 * Fixes the exact text of the two scripts that run a setup program and then start the program
 * again, and checks how the update's work folder is prepared. The shell script is also run by
 * /bin/sh, with a small recording script in place of both programs, to show that quoted paths
 * arrive unchanged. The folder test goes through UpdatePlatform and uses chmod and symbolic links,
 * so it needs a POSIX system.
 */
#include "core/update_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(UpdateScripts, TheBatchScriptHasItsFourLinesEndedByCrLf)
{
    const QByteArray script = updateScriptCmd(QStringLiteral("C:\\ProgramData\\Tavrin Brax\\update\\TavrinBrax-Setup-1.14.0.exe"),
                                              QStringLiteral("C:\\ProgramData\\Tavrin Brax\\installer.log"),
                                              QStringLiteral("C:\\Program Files\\Tavrin Brax\\tavrin_brax.exe"));
    // The empty quotes after start are the window title; without them start would take the quoted
    // path as the title. /wait holds back the last line until the setup has ended.
    EXPECT_EQ(script, QByteArray("@echo off\r\n"
                                 "ping -n 2 127.0.0.1 >nul\r\n"
                                 "start \"\" /wait \"C:\\ProgramData\\Tavrin Brax\\update\\TavrinBrax-Setup-1.14.0.exe\""
                                 " /SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /FORCECLOSEAPPLICATIONS"
                                 " /LOG=\"C:\\ProgramData\\Tavrin Brax\\installer.log\"\r\n"
                                 "start \"\" \"C:\\Program Files\\Tavrin Brax\\tavrin_brax.exe\" --after-update\r\n"));
    // A percent sign in a path is not read as a variable.
    EXPECT_TRUE(updateScriptCmd(QStringLiteral("C:\\a%PATH%\\s.exe"), QStringLiteral("l"), QStringLiteral("e"))
                    .contains("\"C:\\a%%PATH%%\\s.exe\""));
}

TEST(UpdateScripts, TheShellScriptQuotesEveryPath)
{
    const QString odd = QStringLiteral("/home/o'neil/$HOME `x` \"q\"/setup");
    const QByteArray script = updateScriptSh(odd, QStringLiteral("/data/installer.log"), QStringLiteral("/opt/brax/tavrin_brax"));
    // Inside single quotes the shell leaves $, backticks and double quotes alone. A single quote
    // closes the quoting, is written as an escaped quote, and opens it again, which turns o'neil
    // into o'\''neil.
    EXPECT_EQ(script, QByteArray("#!/bin/sh\n"
                                 "sleep 1\n"
                                 "'/home/o'\\''neil/$HOME `x` \"q\"/setup' /SILENT /SUPPRESSMSGBOXES /NORESTART"
                                 " /CLOSEAPPLICATIONS /FORCECLOSEAPPLICATIONS '/LOG=/data/installer.log'\n"
                                 "'/opt/brax/tavrin_brax' --after-update </dev/null >/dev/null 2>&1 &\n"));

    // The shell reads the paths back unchanged.
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("args"));
    const QString printer = dir.filePath(QStringLiteral("print.sh"));
    QFile p(printer);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    // Appends its own path and then each argument on a line of its own, so one file shows both
    // runs in order.
    p.write("#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + record.toUtf8() + "'\n");
    p.close();
    QFile::setPermissions(printer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString weird = dir.filePath(QStringLiteral("o'neil $HOME `x`"));
    // The copy with the odd name plays the setup and the original plays the program.
    ASSERT_TRUE(QFile::copy(printer, weird));
    QFile::setPermissions(weird, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString scriptPath = dir.filePath(QStringLiteral("run.sh"));
    QFile s(scriptPath);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // The pause is taken out only to keep the test short.
    s.write(updateScriptSh(weird, QStringLiteral("/x/installer's.log"), printer).replace("sleep 1\n", ""));
    s.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {scriptPath}), 0);
    // Gives an empty list while the record does not exist yet, so it can be polled.
    const auto recorded = [&] {
        QFile out(record);
        return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                             : QStringList();
    };
    // The shell returns before the program is done, because the script starts it in the
    // background. Nine lines are due: the setup's path and six arguments (0 to 6), then the
    // program's path and --after-update (7 and 8).
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded().size() >= 9; }, 5000));
    const QStringList lines = recorded();
    EXPECT_EQ(lines.value(0), weird);
    EXPECT_EQ(lines.value(6), QStringLiteral("/LOG=/x/installer's.log"));
    EXPECT_EQ(lines.value(7), printer);
    EXPECT_EQ(lines.value(8), QStringLiteral("--after-update"));
}

TEST(UpdatePlatform, TheWorkFolderIsThisUsersAlone)
{
    QTemporaryDir dir;
    auto platform = UpdatePlatform::create();
    // The folders a and b do not exist either; they are made on the way.
    const QString fresh = dir.filePath(QStringLiteral("a/b/update"));
    EXPECT_EQ(platform->preparePrivateFolder(fresh), PrivateFolder::ready);
    EXPECT_TRUE(QFileInfo(fresh).isDir());

    // Writable by others: made private.
    const QString open = dir.filePath(QStringLiteral("open"));
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_EQ(platform->preparePrivateFolder(open), PrivateFolder::ready);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(open).constData(), &st), 0);
    // The mask 0077 covers all the group and other bits, so nothing of the 0777 set above may
    // remain for them.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // A link to a folder elsewhere is refused.
    const QString link = dir.filePath(QStringLiteral("link"));
    // The target is the folder accepted above, so only the link itself can be the reason for the
    // refusal.
    ASSERT_TRUE(QFile::link(fresh, link));
    EXPECT_EQ(platform->preparePrivateFolder(link), PrivateFolder::unavailable);
    // So is a file.
    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(platform->preparePrivateFolder(file.fileName()), PrivateFolder::unavailable);
}

} // namespace
