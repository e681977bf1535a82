/*
 * Runs the process from start to exit: it sets up the native side, builds the QApplication and
 * lets braxMain decide between an exit code and the event loop. The platform variable has to be
 * set before the QApplication is constructed, because Qt reads it there.
 */
#include "core/app_version.h"
#include "main.h"
#include "runner/host_arguments.h"
#include "runner/title_bar_filter.h"
#include "runner/win32_host.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    win32_host::attachParentConsole();
    // Declared before the QApplication, so it is destroyed after it.
    const win32_host::ComApartment apartment;
    const QStringList arguments = hostArguments(win32_host::commandLineArguments(argc, argv));
#ifdef Q_OS_WIN
    // Qt then follows the same light or dark setting as the title bars.
    if (!platformForced(argc, argv))
        qputenv("QT_QPA_PLATFORM", "windows:darkmode=1");
#endif

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin Brax"));
    QApplication::setOrganizationName(QStringLiteral("Tavrin Games"));
    QApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));

    TitleBarFilter titleBars(TitleBarFilter::nativeLayer());
    titleBars.install();

    const int code = braxMain(arguments);
    if (code != kRunEventLoop)
        return code;
    return QApplication::exec();
}
