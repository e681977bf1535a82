/*
 * Loads the embedded translation and installs it on the application, which must already exist to
 * own the translator. Only success is remembered, so a call after a failure tries again.
 */
#include "ui/kit/toolkit_translations.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

bool ToolkitTranslations::install()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QString::fromLatin1(resourcePath)) || !QCoreApplication::installTranslator(translator)) {
        qWarning("The toolkit's Persian texts could not be loaded");
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}
