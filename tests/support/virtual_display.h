#pragma once

// A virtual X server (Xvfb) of a test's own. Xvfb picks a free display and
// tells its number (-displayfd); the display counts as started only once an
// X client has connected to it. A server that tells no number, ends or does
// not answer is ended and another one started.

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class VirtualDisplay
{
public:
    explicit VirtualDisplay(QSize screen = {1920, 1080});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Starts a server and waits until it answers; false when none of the
    // attempts did (error() says why).
    bool start(int attempts = 3, int answerLimitMs = 15000);
    void stop();

    // ":N" once started.
    QString name() const { return m_name; }
    QString error() const { return m_error; }

private:
    bool startOnce(int answerLimitMs);
    bool answers() const;

    QSize m_screen;
    QTemporaryDir m_logs;
    QProcess m_server;
    QString m_name;
    QString m_error;
};
