// The window tests' virtual X server: a first server that fails in the ways
// a busy or fresh machine has shown is replaced by one that answers.
#include "support/virtual_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool answers(const QString &display)
{
    QProcess probe;
    probe.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-root")});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Puts an "Xvfb" first on PATH that behaves as `first` on its first start
// and runs the real Xvfb after that.
class FirstXvfb
{
public:
    FirstXvfb(const QString &real, const QString &first) : m_path(qgetenv("PATH"))
    {
        const QString script = m_dir.filePath(QStringLiteral("Xvfb"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "if [ ! -e '%1/started' ]; then touch '%1/started'; %2; fi\n"
                                  "exec '%3' \"$@\"\n")
                       .arg(m_dir.path(), first, real)
                       .toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", (m_dir.path() + QLatin1Char(':')).toUtf8() + m_path);
    }
    ~FirstXvfb() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace

TEST(VirtualDisplay, AFirstServerThatFailsIsReplacedByOneThatAnswers)
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (real.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "Xvfb or xprop is missing (scripts/setup installs them)";

    struct Case
    {
        const char *name;
        QString first; // shell commands of the first start
    };
    const Case cases[] = {
        {"ends before it tells a display", QStringLiteral("echo 'cannot start' >&2; exit 1")},
        // The failure seen on a fresh machine: a display was told, nothing answered there.
        {"tells a display nobody answers on", QStringLiteral("echo 9731; exec sleep 60")},
        {"tells no number", QStringLiteral("echo ready; exec sleep 60")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FirstXvfb xvfb(real, c.first);
        VirtualDisplay display;
        ASSERT_TRUE(display.start(3, 2000)) << qPrintable(display.error());
        EXPECT_NE(display.name(), QStringLiteral(":9731"));
        EXPECT_TRUE(answers(display.name()));
    }
}

TEST(VirtualDisplay, SaysWhyWhenNoServerAnswers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    FirstXvfb xvfb(QStringLiteral("/bin/false"), QStringLiteral("echo 'cannot open the log' >&2; exit 1"));
    VirtualDisplay display;
    EXPECT_FALSE(display.start(1));
    EXPECT_TRUE(display.name().isEmpty());
    EXPECT_TRUE(display.error().contains(QLatin1String("ended before it told its display"))) << qPrintable(display.error());
    EXPECT_TRUE(display.error().contains(QLatin1String("cannot open the log"))) << qPrintable(display.error());
}
