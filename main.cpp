/*
 * Starts the desktop application or, with --tv, the TV wall, inside a QApplication that the caller
 * has already made. braxMain pins the time zone and parses the flags, then hands over to runTvApp
 * or passes the single-instance guard before it opens the preferences. Both paths set layout
 * direction, locale, font and translations before they build their root window. Both then answer
 * kRunEventLoop, so the windows start working once the caller runs the loop.
 */
#include "main.h"

#include "core/brax_app.h"
#include "core/preferences.h"
#include "core/single_instance.h"
#include "features/shell/brax_root.h"
#include "features/tv/tv_root.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/toolkit_translations.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QThread>

#include <ctime>

namespace {

// The TV wall: a window of its own on the gamenet's database, read-only. No
// single-instance lock, and closing the window ends the process.
int runTvApp(const QStringList &arguments)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    AppFonts::ensureLoaded();
    QApplication::setFont(appTextStyle(14).font());
    ToolkitTranslations::install();
    QApplication::setQuitOnLastWindowClosed(true);
    std::unique_ptr<Preferences> prefs = Preferences::openUser();
    const QString gamenetId = TvRoot::arg(arguments, QStringLiteral("--gamenet"));
    QString name = TvRoot::arg(arguments, QStringLiteral("--name"));
    if (name.isEmpty())
        name = TvRoot::defaultName;
    const QString logo = TvRoot::arg(arguments, QStringLiteral("--logo"));

    // No owner here holds the pointer: WA_DeleteOnClose frees the window when it is closed.
    auto *root = new TvRoot(std::move(prefs), gamenetId, name, logo);
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->setMinimumSize(640, 400);
    root->resize(1280, 720);
    // Without a screen the position is left to the window system. On a 1920x1080 area at the
    // origin the centres are (959, 539) and (639, 359), so the window goes to (320, 180).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        root->move(screen->availableGeometry().center() - root->rect().center());
    root->show();
    root->activateWindow();
    root->setFocus();
    return kRunEventLoop;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine c;
    c.afterUpdate = arguments.contains(QStringLiteral("--after-update"));
    c.tv = arguments.contains(QStringLiteral("--tv"));
    c.minimized = arguments.contains(QStringLiteral("--minimized"));
    return c;
}

std::optional<QByteArray> localZoneSetting(const std::optional<QByteArray> &tz, bool zoneFileExists)
{
#if defined(Q_OS_LINUX)
    if (tz || !zoneFileExists)
        return std::nullopt;
    return QByteArrayLiteral(":/etc/localtime");
#else
    Q_UNUSED(tz);
    Q_UNUSED(zoneFileExists);
    return std::nullopt;
#endif
}

void pinLocalTimeZone()
{
#if defined(Q_OS_LINUX)
    // Keeps an unset TZ apart from one that is set but empty, because localZoneSetting replaces
    // only the unset one.
    const std::optional<QByteArray> tz =
        qEnvironmentVariableIsSet("TZ") ? std::optional<QByteArray>(qgetenv("TZ")) : std::nullopt;
    if (const std::optional<QByteArray> setting =
            localZoneSetting(tz, QFileInfo::exists(QStringLiteral("/etc/localtime")))) {
        qputenv("TZ", *setting);
        // Makes the C library take up the new TZ now.
        tzset();
    }
#endif
}

bool startsMinimized(const CommandLine &commandLine, const Preferences &prefs)
{
    return commandLine.minimized && prefs.getBool(QStringLiteral("brax.startMinimized"), true);
}

int braxMain(const QStringList &arguments)
{
    // Before anything reads a local time, in the TV wall's process too.
    pinLocalTimeZone();
    const CommandLine commandLine = CommandLine::parse(arguments);
    // The pause comes before the single-instance guard, so an earlier process that is still ending
    // gets two seconds to finish.
    if (commandLine.afterUpdate)
        QThread::msleep(2000);
    if (commandLine.tv)
        return runTvApp(arguments);

    // Parented to the application, so it lives as long as qApp and the early return below needs no
    // cleanup.
    auto *instance = new SingleInstance(QString(), qApp);
    if (!singleInstanceGuard(*instance))
        return 0;

    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    AppFonts::ensureLoaded();
    QApplication::setFont(appTextStyle(14).font());
    ToolkitTranslations::install();
    // The program ends with its window (quitApp), not when the window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<Preferences> prefs = Preferences::openUser();
    const bool minimized = startsMinimized(commandLine, *prefs);

    auto *root = new BraxRoot(std::move(prefs));
    // With quitting on the last closed window turned off, destroying the root is what ends the
    // event loop.
    QObject::connect(root, &QObject::destroyed, qApp, [] { QCoreApplication::quit(); });
    if (!minimized)
        root->showMainWindow();

    // The root is the context object, so the connection goes away with it and the lambda cannot
    // run on a deleted window.
    QObject::connect(instance, &SingleInstance::activateRequested, root, [root] {
        qInfo("Tavrin Brax: a second start asked for the window");
        root->showMainWindow();
    });
    return kRunEventLoop;
}
