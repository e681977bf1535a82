#include "core/app_data.h"

#include <QDir>
#include <QStandardPaths>

QString appDataDirectory()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty()) {
        // Kept in the user's own data folder: the temporary folder is emptied by
        // the system and would lose the hall's data.
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = QDir(base).filePath(QStringLiteral("Tavrin Games/Tavrin Brax"));
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}
