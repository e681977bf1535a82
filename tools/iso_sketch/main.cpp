// Draws the isometric scene model with flat faces into PNG files:
//   iso_sketch OUT_DIR            every picture, on a dark and a light ground
//   iso_sketch --kept DIR         only the pictures a test compares (to
//                                 renew the kept copies after an intended change)
#include "sheets.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool keptOnly = args.removeAll(QStringLiteral("--kept")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: iso_sketch [--kept] OUT_DIR\n");
        return 2;
    }
    QDir out(args.front());
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    const QStringList kept = keptPictures();
    int failed = 0;
    for (const SketchSheet &sheet : allSheets()) {
        for (bool dark : {true, false}) {
            const QString file = pictureName(sheet.name, dark);
            if (keptOnly && !kept.contains(file))
                continue;
            if (!renderSheet(sheet, dark).save(out.filePath(file))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                ++failed;
                continue;
            }
            std::printf("%s\n", qPrintable(file));
        }
    }
    return failed ? 1 : 0;
}
