// Compares the PNG files of two folders: picture_diff BEFORE AFTER
// [--tolerance LEVELS] [--out DIR]. A pixel differs when one of its channels
// moved by more than LEVELS (of 255; 2 unless given). For each picture that
// differs it prints the count of such pixels, the largest move and the box
// that holds them; with --out it writes the differing pixels in red over a
// faded copy of the after picture. Exits 1 when any picture differs or is
// missing on one side.
//
// picture_diff --side A.png B.png X Y W H SCALE OUT.png writes the part
// (X, Y, W, H) of both pictures side by side, enlarged SCALE times, to look at.
//
// picture_diff --grab-screen OUT.png saves the whole screen of the display
// (QT_QPA_PLATFORM=xcb DISPLAY=:N), for a look at the real program.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Result
{
    qint64 pixels = 0;
    int largest = 0;
    QRect box;
    QImage marks;
};

Result compare(const QImage &a, const QImage &b, int tolerance, bool mark)
{
    Result r;
    if (mark) {
        r.marks = b.copy();
        QPainter p(&r.marks);
        p.fillRect(r.marks.rect(), QColor(255, 255, 255, 200));
    }
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                    std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
            r.largest = std::max(r.largest, d);
            if (d <= tolerance)
                continue;
            ++r.pixels;
            r.box |= QRect(x, y, 1, 1);
            if (mark)
                r.marks.setPixel(x, y, qRgb(230, 0, 0));
        }
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--grab-screen")) {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen && screen->grabWindow(0).save(args[1]) ? 0 : 1;
    }
    if (args.size() == 9 && args[0] == QLatin1String("--side")) {
        const QRect part(args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt());
        const int scale = std::max(1, args[7].toInt());
        QImage out(part.width() * scale * 2 + scale, part.height() * scale, QImage::Format_ARGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        for (int i = 0; i < 2; ++i) {
            const QImage piece = QImage(args[1 + i]).copy(part);
            p.drawImage(QRect(i * (part.width() + 1) * scale, 0, part.width() * scale, part.height() * scale), piece);
        }
        p.end();
        return out.save(args[8]) ? 0 : 1;
    }
    int tolerance = 2;
    QString out;
    QStringList dirs;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--tolerance") && i + 1 < args.size())
            tolerance = args[++i].toInt();
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            out = args[++i];
        else
            dirs << args[i];
    }
    if (dirs.size() != 2) {
        std::fprintf(stderr, "usage: picture_diff BEFORE AFTER [--tolerance LEVELS] [--out DIR]\n");
        return 2;
    }
    if (!out.isEmpty())
        QDir().mkpath(out);
    const QDir before(dirs[0]);
    const QDir after(dirs[1]);
    QStringList names = before.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString &n : after.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        if (!names.contains(n))
            names << n;
    }
    names.sort();
    int differing = 0;
    for (const QString &name : names) {
        const QImage a = QImage(before.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(after.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        if (a.isNull() || b.isNull()) {
            std::printf("%s: only %s\n", qPrintable(name), a.isNull() ? "after" : "before");
            ++differing;
            continue;
        }
        if (a.size() != b.size()) {
            std::printf("%s: size %dx%d, then %dx%d\n", qPrintable(name), a.width(), a.height(), b.width(), b.height());
            ++differing;
            continue;
        }
        const Result r = compare(a, b, tolerance, !out.isEmpty());
        if (r.pixels == 0)
            continue;
        ++differing;
        std::printf("%s: %lld pixels (largest move %d) in %d,%d %dx%d\n", qPrintable(name), r.pixels, r.largest,
                    r.box.x(), r.box.y(), r.box.width(), r.box.height());
        if (!out.isEmpty())
            r.marks.save(QDir(out).filePath(name));
    }
    std::printf("%d of %lld pictures differ beyond %d levels\n", differing, qint64(names.size()), tolerance);
    return differing ? 1 : 0;
}
