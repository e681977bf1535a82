#include "main.h"

#include "core/preferences.h"
#include "core/single_instance.h"
#include "ui/app_fonts.h"

#include <QApplication>
#include <QLocale>
#include <QThread>
#include <QWidget>

namespace {

// The TV wall runs in this process when started with --tv; it comes with the
// TV display and ends the process for now.
int runTvApp(const QStringList &arguments)
{
    Q_UNUSED(arguments);
    return 0;
}

void showMainWindow(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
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

bool startsMinimized(const CommandLine &commandLine, const Preferences &prefs)
{
    return commandLine.minimized && prefs.getBool(QStringLiteral("brax.startMinimized"), true);
}

int braxMain(const QStringList &arguments)
{
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (commandLine.afterUpdate)
        QThread::msleep(2000);
    if (commandLine.tv)
        return runTvApp(arguments);

    auto *instance = new SingleInstance(QString(), qApp);
    if (!singleInstanceGuard(*instance))
        return 0;

    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    AppFonts::ensureLoaded();
    const std::unique_ptr<Preferences> prefs = Preferences::openUser();
    const bool minimized = startsMinimized(commandLine, *prefs);

    // The window and its root view come with the shell; an empty window for now.
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Tavrin Brax"));
    window->setMinimumSize(1040, 680);
    window->resize(1280, 800);
    if (!minimized)
        showMainWindow(window);

    QObject::connect(instance, &SingleInstance::activateRequested, window, [window] {
        qInfo("Tavrin Brax: a second start asked for the window");
        showMainWindow(window);
    });
    return kRunEventLoop;
}
