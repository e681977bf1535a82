#include "core/app_version.h"
#include "main.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin Brax"));
    QApplication::setOrganizationName(QStringLiteral("Tavrin Games"));
    QApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));

    const int code = braxMain(QApplication::arguments().mid(1));
    if (code != kRunEventLoop)
        return code;
    return QApplication::exec();
}
