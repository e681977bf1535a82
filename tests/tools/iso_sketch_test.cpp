// Runs the built iso_sketch program: the kept pictures come out pixel for
// pixel as stored (renew them with `iso_sketch --kept tests/data/iso` after an
// intended change, and look at them again), and no picture is blank.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString sketchPath()
{
    return QStringLiteral(BRAX_BINARY_DIR "/tools/iso_sketch/iso_sketch");
}

// Blocks until the program ends, then returns its standard output one line per entry. Empty lines
// are dropped, so the trailing newline adds no nameless picture. A crash sets exitCode to -1, so
// the callers' check against 0 catches it as well.
QStringList run(const QStringList &args, int *exitCode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(sketchPath(), args);
    EXPECT_TRUE(process.waitForFinished(120000));
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Looks at every fourth pixel both ways: 320 × 200 = 64,000 samples for a 1280 × 800 picture.
// Colours that fall between samples are missed, so the result is a lower bound.
int distinctColours(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            seen.insert(image.pixel(x, y));
    }
    return static_cast<int>(seen.size());
}

} // namespace

TEST(IsoSketch, KeptPicturesAreDrawnExactlyAsStored)
{
    ASSERT_TRUE(QFile::exists(sketchPath())) << qPrintable(sketchPath());
    QTemporaryDir out;
    int code = -1;
    const QStringList names = run({QStringLiteral("--kept"), out.path()}, &code);
    ASSERT_EQ(code, 0);
    const QDir kept(QStringLiteral(BRAX_SOURCE_DIR "/tests/data/iso"));
    // The loop below visits only the printed names. Comparing the counts also catches a stored
    // picture that the program no longer draws.
    ASSERT_EQ(names.size(), static_cast<int>(kept.entryList({QStringLiteral("*.png")}).size()));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage drawn(QDir(out.path()).filePath(name));
        const QImage stored(kept.filePath(name));
        ASSERT_FALSE(stored.isNull());
        // A drawn file that is missing or unreadable loads as a null image of size 0 × 0, so it
        // fails here.
        ASSERT_EQ(drawn.size(), stored.size());
        // QImage's comparison also depends on the pixel format, so both sides are brought to the
        // same one. RGB32 leaves transparency out of the comparison.
        EXPECT_TRUE(drawn.convertToFormat(QImage::Format_RGB32) == stored.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(IsoSketch, DrawsEveryPictureOnBothGrounds)
{
    QTemporaryDir out;
    int code = -1;
    const QStringList names = run({out.path()}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(names.filter(QStringLiteral("_dark.png")).size(), names.filter(QStringLiteral("_light.png")).size());
    // Without a minimum, an empty list would pass: 0 dark equals 0 light and the loop never runs.
    EXPECT_GE(names.size(), 20);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(QDir(out.path()).filePath(name));
        ASSERT_EQ(image.size(), QSize(1280, 800));
        EXPECT_GT(distinctColours(image), 8);
    }
}
