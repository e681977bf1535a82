// Shared main of every test program: offscreen Qt, a private runtime folder,
// the hall's time zone and the embedded fonts.
#include "ui/kit/app_fonts.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Local-time results are checked in the hall's own zone.
    qputenv("TZ", "Asia/Tehran");
    tzset();

    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());

    // Settings and data folders of tests never touch the real user profile.
    QStandardPaths::setTestModeEnabled(true);

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin Brax Tests"));
    QApplication::setOrganizationName(QStringLiteral("Tavrin Games"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::ensureLoaded();
    return RUN_ALL_TESTS();
}
