#include "main.h"

#include "ui/app_fonts.h"

#include <QApplication>
#include <QLocale>
#include <QWidget>

int braxMain(const QStringList &arguments)
{
    Q_UNUSED(arguments);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    AppFonts::ensureLoaded();

    // The window and its root view come with the shell; an empty window for now.
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Tavrin Brax"));
    window->setMinimumSize(1040, 680);
    window->resize(1280, 800);
    window->show();
    return kRunEventLoop;
}
