/*
 * Lets one process per folder be the main instance and turns later starts into a request to it.
 * claim() tries the lock file: the winner goes on to listen(), while a loser calls
 * askRunningInstance(), which connects to the winner's server and writes activateMessage. The
 * winner gathers what each peer sends and emits activateRequested on an exact match. The lock has
 * to be held before listen(), because listen() removes whatever server name it finds.
 */
#include "core/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_WIN
#include "core/windows_instance.h"
#endif

namespace {

QString defaultFolder()
{
#ifdef Q_OS_WIN
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    return base + QLatin1String("/tavrin-brax");
}

// The activate message is 9 bytes long, so 64 leaves room for it while bounding what one peer can
// make the server buffer.
constexpr int maxMessageBytes = 64;

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

// Defined here, where QLockFile is a complete type, as the unique_ptr in the header needs.
// Destroying the lock object releases a held lock.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return m_folder + QLatin1String("/instance.lock");
}

QString SingleInstance::serverName() const
{
#ifdef Q_OS_WIN
    // Pipe names are machine-wide: one per user folder.
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(m_folder).toLower().toUtf8(),
                                                     QCryptographicHash::Sha256).toHex().left(24);
    // The path is cleaned and lower-cased before hashing, so C:/Data/ and c:/data lead to the same
    // pipe.
    return QStringLiteral("TavrinBrax-") + QString::fromLatin1(hash);
#else
    return m_folder + QLatin1String("/instance.sock");
#endif
}

bool SingleInstance::claim()
{
    // The folder must exist before the lock file can be created in it.
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a crashed run is taken over (its process is gone).
    m_lock->setStaleLockTime(0);
    // Zero means one try without waiting, so a second start goes straight on to asking the first.
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    m_lock.reset();
    askRunningInstance();
    return false;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left behind belongs to a dead run.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName())) {
        qWarning("single instance: cannot listen for later starts: %s", qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            // The message may arrive in pieces, such as "activ" and then "ate\n", so the bytes are
            // kept between readyRead signals.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->read(maxMessageBytes - buffer->size()));
                // The whole buffer must match: "activate\nx" in one read is dropped by the branch
                // below, since it holds a line end but is not equal.
                if (*buffer == activateMessage) {
                    socket->disconnectFromServer();
                    emit activateRequested();
                } else if (buffer->size() >= maxMessageBytes || buffer->contains('\n')) {
                    socket->abort();
                }
            });
            // A peer that says nothing is dropped.
            QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
        }
    });
}

// Works without an event loop by blocking: 20 attempts of up to 250 ms plus a 100 ms pause take
// about 7 seconds at worst.
void SingleInstance::askRunningInstance() const
{
    // The first instance may still be starting: try for a few seconds.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(250)) {
            socket.write(activateMessage);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            // Disconnecting may finish at once, and waiting on a socket that is already
            // unconnected would only give a warning.
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(500);
            return;
        }
        QThread::msleep(100);
    }
    qWarning("single instance: the running instance did not answer");
}

bool singleInstanceGuard(SingleInstance &instance)
{
#ifdef Q_OS_WIN
    if (!WindowsInstance::takeMutex()) {
        WindowsInstance::showWindowTitled(L"Tavrin Brax");
        instance.askRunningInstance();
        return false;
    }
#endif
    return instance.claim();
}
