/*
 * Runs Xvfb as a child process, reads the display number it prints and accepts the display only
 * after an xprop probe has got through. start() repeats that whole sequence through startOnce()
 * and collects the reason of each failed attempt. The process, name and error are shared members,
 * so an object runs one server at a time and each attempt begins with stop().
 */
#include "support/virtual_display.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// Limits only the wait for the number; answerLimitMs starts to count afterwards.
constexpr int numberLimitMs = 20000;

} // namespace

VirtualDisplay::VirtualDisplay(QSize screen) : m_screen(screen) {}

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

bool VirtualDisplay::start(int attempts, int answerLimitMs)
{
    QStringList failures;
    for (int i = 0; i < attempts; ++i) {
        if (startOnce(answerLimitMs))
            return true;
        failures << m_error;
    }
    // One reason per attempt, each on its own lines. A successful start does not clear m_error, so
    // error() is meaningful only after false.
    m_error = failures.join(QLatin1String("\n"));
    return false;
}

void VirtualDisplay::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        // A terminated Xvfb can still remove its lock file and socket; the kill is for one that
        // does not react within 5 seconds.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    m_name.clear();
}

bool VirtualDisplay::startOnce(int answerLimitMs)
{
    stop();
    const QString log = m_logs.filePath(QStringLiteral("xvfb.log"));
    // Callers format their reason before stop() clears m_name. Stopping first also means the log
    // is complete when read.
    const auto fail = [&](const QString &why) {
        stop();
        QFile file(log);
        // Only the last 600 bytes are quoted. QProcess truncates the file at each start, so they
        // belong to this attempt.
        const QByteArray said = file.open(QIODevice::ReadOnly) ? file.readAll().right(600) : QByteArray();
        m_error = why + QLatin1String("; Xvfb said: ") + QString::fromLocal8Bit(said).trimmed();
        return false;
    };

    // Xvfb's warnings go to a file: a pipe nobody reads could stall it.
    m_server.setStandardErrorFile(log);
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    m_server.start();
    if (!m_server.waitForStarted(10000))
        return fail(QStringLiteral("Xvfb did not start (%1)").arg(m_server.errorString()));

    QElapsedTimer clock;
    clock.start();
    // Waiting for a whole line keeps a half-written number from being read. The short waits below
    // let the state and time checks come round again.
    while (!m_server.canReadLine()) {
        if (m_server.state() == QProcess::NotRunning)
            return fail(QStringLiteral("Xvfb ended before it told its display"));
        if (clock.elapsed() > numberLimitMs)
            return fail(QStringLiteral("Xvfb told no display in %1 ms").arg(numberLimitMs));
        m_server.waitForReadyRead(100);
    }
    const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
    bool isNumber = false;
    number.toInt(&isNumber);
    if (!isNumber)
        return fail(QStringLiteral("Xvfb told '%1' as its display").arg(number));

    // The display counts once a client gets through.
    m_name = QLatin1Char(':') + number;
    clock.restart();
    while (!answers()) {
        if (m_server.state() == QProcess::NotRunning)
            return fail(QStringLiteral("Xvfb on %1 ended before it answered").arg(m_name));
        // The limit is checked between probes, and one probe may itself take 5 seconds, so the
        // real wait can be longer.
        if (clock.elapsed() > answerLimitMs)
            return fail(QStringLiteral("nothing answered on %1 in %2 ms").arg(m_name).arg(answerLimitMs));
        QThread::msleep(50);
    }
    return true;
}

// Only a normal exit with 0 counts; the property's content is thrown away. A probe that hangs is
// killed and counts as no answer, so startOnce() can try again.
bool VirtualDisplay::answers() const
{
    QProcess probe;
    probe.setProgram(QStringLiteral("xprop"));
    probe.setArguments({QStringLiteral("-display"), m_name, QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTED")});
    probe.setStandardOutputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start();
    if (!probe.waitForFinished(5000)) {
        probe.kill();
        probe.waitForFinished(1000);
        return false;
    }
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}
