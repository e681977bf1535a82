/*
 * Builds the texts of the two update scripts as UTF-8 bytes and does no file or process work
 * itself. Both scripts pause, run the setup with the same switches, then start the program again;
 * only quoting, line ends and the way of waiting differ.
 */
#include "core/update_platform.h"

#include <QStringList>

namespace {

const QString switches = QStringLiteral("/SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /FORCECLOSEAPPLICATIONS");

// Inside double quotes in a batch file only % still expands.
QString cmdQuoted(const QString &path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Single quotes cannot be escaped inside single quotes, so each one closes the text, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
QString shQuoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

QByteArray updateScriptCmd(const QString &setup, const QString &installerLog, const QString &executable)
{
    // The second ping goes out about a second after the first, which makes the pause. start takes
    // its first quoted argument as a window title, hence the empty one before each path.
    const QStringList lines = {
        QStringLiteral("@echo off"),
        QStringLiteral("ping -n 2 127.0.0.1 >nul"),
        QStringLiteral("start \"\" /wait ") + cmdQuoted(setup) + QLatin1Char(' ') + switches + QStringLiteral(" /LOG=")
            + cmdQuoted(installerLog),
        QStringLiteral("start \"\" ") + cmdQuoted(executable) + QStringLiteral(" --after-update"),
    };
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray updateScriptSh(const QString &setup, const QString &installerLog, const QString &executable)
{
    // The shell waits for the setup because that line runs in the foreground; the last line ends
    // in & so the script can finish while the program runs.
    const QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("sleep 1"),
        shQuoted(setup) + QLatin1Char(' ') + switches + QLatin1Char(' ') + shQuoted(QStringLiteral("/LOG=") + installerLog),
        shQuoted(executable) + QStringLiteral(" --after-update </dev/null >/dev/null 2>&1 &"),
    };
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}
