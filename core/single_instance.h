#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One main application per user: a lock file in a per-user folder and a
// local server beside it. A second start finds the lock taken, asks the
// running instance to show its window and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *activateMessage = "activate\n";

    // `folder` holds the lock and the socket; empty takes the per-user default.
    explicit SingleInstance(QString folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first (it then listens for later
    // starts); false when another instance runs, which has been asked to
    // show itself.
    bool claim();

    // Asks the running instance to show its window.
    void askRunningInstance() const;

    const QString &folder() const { return m_folder; }
    QString lockPath() const;
    QString serverName() const;

signals:
    // A later start asked this instance to show, restore and raise its window.
    void activateRequested();

private:
    void listen();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

// The process-wide guard of the entry point: on Windows first the named mutex
// and the hand-over to the window titled "Tavrin Brax", then the lock and the
// local server of `instance`. True when this process may continue.
bool singleInstanceGuard(SingleInstance &instance);
