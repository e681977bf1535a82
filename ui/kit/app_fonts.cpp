/*
 * Registers the .ttf files of the embedded font folder on the first call and remembers the result;
 * an empty folder counts as failure.
 */
#include "ui/kit/app_fonts.h"

#include <QDir>
#include <QFontDatabase>

bool AppFonts::ensureLoaded()
{
    static const bool loaded = [] {
        bool ok = true;
        const QDir dir(QStringLiteral(":/fonts"));
        const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files);
        if (files.isEmpty())
            return false;
        // The call stands before "&& ok" so that one failed file does not keep the following ones
        // from being registered.
        for (const QString &file : files)
            ok = QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0 && ok;
        return ok;
    }();
    return loaded;
}
