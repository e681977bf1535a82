// Runs the built gallery program and checks every picture it lists.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString galleryPath()
{
    return QStringLiteral(BRAX_BINARY_DIR "/tools/gallery/gallery");
}

// The leak checker's stop-the-world tracer sometimes crashes at exit on a
// busy machine; that is the only failure worth a second run, and only when
// no sanitizer reported anything.
bool leakCheckerItselfFailed(const QByteArray &errors)
{
    return errors.contains("Tracer caught signal") && errors.contains("LeakSanitizer has encountered a fatal error") &&
           !errors.contains("ERROR: AddressSanitizer") && !errors.contains("ERROR: LeakSanitizer") &&
           !errors.contains("runtime error:") && !errors.contains("SUMMARY:");
}

bool isFlat(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

QStringList run(const QStringList &args, int *exitCode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(galleryPath(), args);
    EXPECT_TRUE(process.waitForFinished(240000));
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(Gallery, WritesEveryListedPictureAndNoneIsBlank)
{
    ASSERT_TRUE(QFile::exists(galleryPath())) << qPrintable(galleryPath());
    int code = -1;
    const QStringList expected = run({QStringLiteral("--list")}, &code);
    ASSERT_EQ(code, 0);
    ASSERT_FALSE(expected.isEmpty());

    // Eight processes render a share each, side by side.
    QTemporaryDir out;
    // The shards' own temporary folders go here, and go when they end.
    QTemporaryDir scratch;
    constexpr int kShards = 8;
    std::vector<std::unique_ptr<QProcess>> shards;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), scratch.path());
    for (int i = 0; i < kShards; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(galleryPath(), {out.path(), QStringLiteral("--shard"), QStringLiteral("%1/%2").arg(i).arg(kShards)});
        shards.push_back(std::move(process));
    }
    for (int i = 0; i < kShards; ++i) {
        QProcess *process = shards[i].get();
        ASSERT_TRUE(process->waitForFinished(240000));
        QByteArray errors = process->readAllStandardError();
        if (process->exitCode() != 0 && leakCheckerItselfFailed(errors)) {
            // The leak checker's own crash at exit says nothing of the
            // program: run the shard once more.
            process->start(galleryPath(),
                           {out.path(), QStringLiteral("--shard"), QStringLiteral("%1/%2").arg(i).arg(kShards)});
            ASSERT_TRUE(process->waitForFinished(240000));
            errors = process->readAllStandardError();
        }
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << errors.toStdString();
    }
    QStringList left;
    for (QDirIterator it(scratch.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        left.append(QDir(scratch.path()).relativeFilePath(it.next()));
    EXPECT_EQ(left, QStringList()) << "files a shard left behind";
    for (const QString &name : expected) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(name.endsWith(QLatin1String(".png")));
        const QImage image(QDir(out.path()).filePath(name));
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 0);
        EXPECT_FALSE(isFlat(image));
    }
    // Both themes of every shot, unless a shot is made for one.
    EXPECT_TRUE(expected.contains(QStringLiteral("theme-palette-dark.png")));
    EXPECT_TRUE(expected.contains(QStringLiteral("theme-palette-light.png")));
}
