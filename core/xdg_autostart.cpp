/*
 * Switches the start at logon on and off by the presence of one desktop-entry file. Querying,
 * writing and removing all take the path from entryPath(), so the file itself is the only record
 * of the setting. The command passes through execLine(), whose two layers of escaping depend on
 * their order, and results reach the caller through a ContextCallback.
 */
#include "core/xdg_autostart.h"

#include "core/safe_call.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

XdgAutostart::XdgAutostart(QString executable)
    : m_executable(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable))
{
}

QString XdgAutostart::entryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QLatin1String("/.config");
    return config + QLatin1String("/autostart/tavrin-brax.desktop");
}

QString XdgAutostart::execLine(const QString &executable)
{
    // Inside a quoted Exec argument ", `, $ and \ take a backslash; % is doubled.
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    const QString line = QLatin1Char('"') + quoted + QLatin1String("\" --minimized");
    // The desktop-entry string escape comes on top: every backslash doubled.
    QString escaped = line;
    // Has to run after the quoting loop, because the backslashes added there are doubled too: a$b
    // becomes a\$b and then a\\$b, and one backslash in the path ends up as four.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return escaped;
}

void XdgAutostart::query(QObject *context, std::function<void(bool)> done)
{
    ContextCallback<bool>(context, std::move(done))("XdgAutostart", QFileInfo(entryPath()).isFile());
}

void XdgAutostart::set(bool on, QObject *context, std::function<void(bool)> done)
{
    ContextCallback<bool> callback(context, std::move(done));
    const QString path = entryPath();
    if (!on) {
        callback("XdgAutostart", QFileInfo(path).isFile() && QFile::remove(path));
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        callback("XdgAutostart", false);
        return;
    }
    // A line break in the path would end the Exec value and make the rest a line of its own in the
    // entry.
    QString newlineFree = m_executable;
    newlineFree.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString entry = QLatin1String("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tavrin Brax\n"
                                        "Exec=")
                          + execLine(newlineFree)
                          + QLatin1String("\n"
                                          "Terminal=false\n"
                                          "X-GNOME-Autostart-enabled=true\n");
    QSaveFile file(path);
    // QSaveFile replaces the target only in commit(), so a failed open or write leaves an earlier
    // entry untouched.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(entry.toUtf8()) >= 0 && file.commit();
    callback("XdgAutostart", ok);
}
