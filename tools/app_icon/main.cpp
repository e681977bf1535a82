// app_icon SOURCE.png OUT_DIR SIZE...: writes OUT_DIR/icon-SIZE.png for each
// size, the source scaled smoothly into a 32-bit image with alpha.
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The first argument is the program's name, so four is the least: name, source, directory and
    // one size.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: app_icon SOURCE.png OUT_DIR SIZE...\n");
        return 2;
    }
    const QImage source(args.at(1));
    if (source.isNull()) {
        std::fprintf(stderr, "app_icon: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    // A directory that cannot be made shows up as a failed save in the loop.
    QDir().mkpath(args.at(2));
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        // Sizes are checked one at a time, so icons for the sizes before a bad one are already
        // written.
        if (!ok || size <= 0 || size > 256) {
            std::fprintf(stderr, "app_icon: bad size %s\n", qPrintable(args.at(i)));
            return 2;
        }
        // The size bounds the longer side: a 512 x 256 source at size 64 becomes 64 x 32.
        const QImage scaled = argb.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        const QString out = QDir(args.at(2)).filePath(QStringLiteral("icon-%1.png").arg(size));
        if (!scaled.save(out, "PNG")) {
            std::fprintf(stderr, "app_icon: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
