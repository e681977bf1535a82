/*
 * Serves the agents on one event loop: a TCP listener takes sockets, a head check passes upgrades
 * for /agent to a QWebSocketServer, and a finished upgrade becomes a Conn. A socket goes from
 * m_heads to m_upgrading; its Conn then sits in m_all and, once authenticated, in m_conns under
 * its agent id. Heads and hellos wait in queues that runTurn works off in short slices, and
 * runOutput does the same for outgoing data. A reaper timer closes what stays silent or unproven
 * too long. The host is held by reference and must outlive the server, since stop() can still
 * report agents offline.
 */
#include "tavrin_lan/agent_server.h"

#include "base/clock.h"
#include "tavrin_lan/agent_host.h"
#include "tavrin_lan/conn.h"
#include "tavrin_lan/json_read.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using Json = nlohmann::ordered_json;

const QByteArray kDiscover = QByteArrayLiteral("TAVRIN-BRAX-DISCOVER");
const QByteArray kNotFound = QByteArrayLiteral("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");

// Whether a request head (up to its blank line) asks for the WebSocket
// upgrade at exactly "/agent". The WebSocket side checks the rest.
bool isAgentUpgrade(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return false;
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    // The target must match exactly, so "GET /agent?x=1 HTTP/1.1" is refused.
    if (request.size() != 3 || request[0] != "GET" || request[1] != "/agent")
        return false;
    bool upgrade = false;
    bool connection = false;
    bool version = false;
    bool key = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines without a colon and lines with nothing before it, the blank ones included.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Connection may list several tokens, as in "keep-alive, Upgrade", so one match among them
        // is enough; the other headers are compared as a whole.
        if (name == "upgrade")
            upgrade = value.toLower() == "websocket";
        else if (name == "connection")
            for (const QByteArray &token : value.toLower().split(','))
                connection = connection || token.trimmed() == "upgrade";
        else if (name == "sec-websocket-version")
            version = value == "13";
        else if (name == "sec-websocket-key")
            key = !value.isEmpty();
    }
    return upgrade && connection && version && key;
}

// Linux grows a process's table of open files by doubling it, and in a
// process with threads each growth waits for other CPUs (tens of ms): with
// hundreds of agents connecting at once that pause would fall on the UI
// thread. The table is grown once, up front, to hold the connections.
void reserveFileTable(int count)
{
#ifdef Q_OS_LINUX
    // The duplicate gets the lowest free descriptor at or above count, which forces the table to
    // grow that far. Closing it leaves the table grown. If the call fails, nothing is lost but the
    // early growth.
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, count);
    if (fd >= 0)
        ::close(fd);
#else
    Q_UNUSED(count);
#endif
}

QString addressText(const QHostAddress &address)
{
    if (address.isNull())
        return QString();
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

AgentServer::AgentServer(AgentHost &host, const QString &name, const AgentServerOptions &options, QObject *parent)
    : QObject(parent), m_host(host), m_name(name), m_options(options)
{
    m_reaper.setInterval(kReapMs);
    connect(&m_reaper, &QTimer::timeout, this, &AgentServer::reap);
    m_turn.setSingleShot(true);
    // A zero interval fires on the next pass of the event loop, so input and painting get their
    // chance between two turns.
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &AgentServer::runTurn);
    m_output.setSingleShot(true);
    m_output.setInterval(0);
    connect(&m_output, &QTimer::timeout, this, &AgentServer::runOutput);
}

AgentServer::~AgentServer()
{
    stop();
}

std::optional<QString> AgentServer::start()
{
    // A second start while listening changes nothing and counts as success; a returned text is
    // always an error.
    if (m_httpServer)
        return std::nullopt;
    auto *http = new QTcpServer(this);
    http->setListenBacklogSize(1024);
    // Connections are taken in batches, each in its own turn of the event loop.
    http->setMaxPendingConnections(32);
    if (!http->listen(m_options.address, m_options.httpPort)) {
        const QString error = http->errorString();
        // m_httpServer is still null here, so after a failed listen isListening() stays false and
        // start() can be called again.
        delete http;
        return error.isEmpty() ? QStringLiteral("listen failed") : error;
    }
    m_httpServer = http;
    connect(m_httpServer, &QTcpServer::newConnection, this, &AgentServer::onNewTcpConnection);
    // With maxHandshakes at 100 this asks for 264 descriptors.
    reserveFileTable(2 * m_options.maxHandshakes + 64);

    // This server does not listen itself; answerHead hands it sockets that the TCP server has
    // accepted.
    m_ws = new QWebSocketServer(m_name, QWebSocketServer::NonSecureMode, this);
    m_ws->setMaxPendingConnections(m_options.maxHandshakes);
    m_ws->setHandshakeTimeout(int(kHeadMs));
    connect(m_ws, &QWebSocketServer::newConnection, this, &AgentServer::onWebSocket);

    m_reaper.start();

    auto *udp = new QUdpSocket(this);
    if (udp->bind(m_options.address, m_options.udpPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        m_udpSocket = udp;
        connect(m_udpSocket, &QUdpSocket::readyRead, this, &AgentServer::onDiscovery);
    } else {
        // A failed bind is not an error for start(): agents can still connect, discovery goes
        // unanswered and discoveryPort() gives 0.
        delete udp;
    }
    return std::nullopt;
}

void AgentServer::stop()
{
    m_reaper.stop();
    m_turn.stop();
    m_output.stop();
    // The queues are emptied before the connections and sockets they point to are taken down.
    m_outgoing.clear();
    m_hellos.clear();
    m_readyHeads.clear();
    delete m_udpSocket;
    m_udpSocket = nullptr;

    // Every accepted connection, proven or not; the authenticated ones report
    // their agent offline. Answers of the host that come later find them gone.
    const QList<Conn *> conns = m_all.values();
    for (Conn *conn : conns)
        conn->abort();
    m_all.clear();
    m_conns.clear();

    // A copy of the keys, because dropSocket removes entries from the map.
    const QList<QTcpSocket *> heads = m_heads.keys();
    for (QTcpSocket *socket : heads)
        dropSocket(socket);
    const QList<QTcpSocket *> upgrading = m_upgrading.keys();
    for (QTcpSocket *socket : upgrading)
        dropSocket(socket);
    m_heads.clear();
    m_upgrading.clear();

    if (m_httpServer) {
        m_httpServer->close();
        m_httpServer->disconnect(this);
        // Deferred deletion keeps the object valid if stop() is reached from one of its own
        // signals.
        m_httpServer->deleteLater();
        m_httpServer = nullptr;
    }
    if (m_ws) {
        m_ws->disconnect(this);
        m_ws->deleteLater();
        m_ws = nullptr;
    }
}

bool AgentServer::isListening() const
{
    return m_httpServer != nullptr;
}

quint16 AgentServer::port() const
{
    // Once listening, this is the port really bound, which differs from the option when that is 0
    // and the system picks one.
    return m_httpServer ? m_httpServer->serverPort() : m_options.httpPort;
}

quint16 AgentServer::discoveryPort() const
{
    return m_udpSocket ? m_udpSocket->localPort() : 0;
}

int AgentServer::connectionCount() const
{
    return int(m_heads.size() + m_upgrading.size() + m_all.size());
}

qint64 AgentServer::unsentBytes() const
{
    qint64 bytes = 0;
    for (const Conn *conn : m_all)
        bytes += conn->unsentBytes();
    return bytes;
}

int AgentServer::handshakeCount() const
{
    int n = int(m_heads.size() + m_upgrading.size());
    // Authenticated, paired and closing connections no longer count against maxHandshakes.
    for (const Conn *conn : m_all)
        if (!conn->isAuthenticated() && !conn->isPaired() && !conn->isClosing())
            ++n;
    return n;
}

// ---- HTTP and the upgrade ----

void AgentServer::onNewTcpConnection()
{
    while (m_httpServer && m_httpServer->hasPendingConnections()) {
        QTcpSocket *socket = m_httpServer->nextPendingConnection();
        if (!socket)
            break;
        // Over the limit the socket is cut without an answer, and the loop goes on so that the
        // waiting connections are still drained.
        if (handshakeCount() >= m_options.maxHandshakes) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_heads.insert(socket, Head{Clock::nowMs()});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onHead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropSocket(socket); });
        // The socket is the timer's context, so the timer dies with it. The lookup spares a socket
        // that has already left the head stage.
        QTimer::singleShot(int(kHeadMs), socket, [this, socket] {
            if (m_heads.contains(socket))
                dropSocket(socket);
        });
        // Bytes that came before readyRead was connected would give no signal of their own, so
        // they are looked at now.
        if (socket->bytesAvailable() > 0)
            onHead(socket);
    }
}

void AgentServer::onHead(QTcpSocket *socket)
{
    // readyRead can fire again while the head waits for its turn; the second test keeps the socket
    // in the queue once.
    if (!m_heads.contains(socket) || m_readyHeads.contains(socket))
        return;
    // Peeking leaves the bytes in the buffer, where the WebSocket side needs to find them.
    const QByteArray peeked = socket->peek(kMaxHeadBytes + 4);
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    // A head without its blank line waits for more data until kMaxHeadBytes have come. A complete
    // head may fill exactly kMaxHeadBytes, blank line included; a longer one is dropped.
    if (end < 0 || end + 4 > kMaxHeadBytes) {
        if (end >= 0 || peeked.size() >= kMaxHeadBytes)
            dropSocket(socket);
        return;
    }
    // Answered in its turn: a hall full of PCs connecting at once does not
    // hold the UI thread in one go.
    m_readyHeads.append(socket);
    scheduleTurn();
}

void AgentServer::answerHead(QTcpSocket *socket)
{
    if (!m_heads.contains(socket))
        return;
    const QByteArray peeked = socket->peek(kMaxHeadBytes + 4);
    const QByteArray head = peeked.left(peeked.indexOf("\r\n\r\n"));
    m_heads.remove(socket);
    // Takes off the head stage's handlers, so that a disconnect from here on is not handled by
    // dropSocket as well.
    socket->disconnect(this);
    if (!isAgentUpgrade(head) || !m_ws) {
        answerNotFound(socket);
        return;
    }
    // The WebSocket side reads the head from the socket's buffer itself.
    m_upgrading.insert(socket, Clock::nowMs());
    // Either signal frees an upgrade slot. remove() succeeds once per socket, so whichever comes
    // first does the work, and here the dying socket serves merely as a key.
    connect(socket, &QObject::destroyed, this, [this, socket] {
        if (m_upgrading.remove(socket))
            scheduleTurn();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_upgrading.remove(socket)) {
            socket->deleteLater();
            scheduleTurn();
        }
    });
    // Comes last, because onWebSocket looks the socket up in m_upgrading.
    m_ws->handleConnection(socket);
}

void AgentServer::answerNotFound(QTcpSocket *socket)
{
    // Closing with unread input can make TCP reset the connection, and the peer might then lose
    // the answer.
    socket->readAll();
    socket->write(kNotFound);
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that does not finish the close in time is cut off. If the socket is deleted earlier,
    // the timer goes with it.
    QTimer::singleShot(int(kHeadMs), socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void AgentServer::dropSocket(QTcpSocket *socket)
{
    m_readyHeads.removeAll(socket);
    m_heads.remove(socket);
    // A freed upgrade slot may let a waiting head go ahead.
    if (m_upgrading.remove(socket) && m_httpServer)
        scheduleTurn();
    // Must come before abort(), which emits disconnected and would otherwise enter this method
    // again.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void AgentServer::onWebSocket()
{
    while (m_ws && m_ws->hasPendingConnections()) {
        QWebSocket *ws = m_ws->nextPendingConnection();
        if (!ws)
            break;
        // The TCP socket under it, to watch what the peer leaves unread.
        QTcpSocket *tcp = nullptr;
        // Finds the socket by its parent or, failing that, by the peer's address and port. Without
        // a match tcp stays null and is passed on as null.
        for (auto it = m_upgrading.cbegin(); it != m_upgrading.cend(); ++it) {
            QTcpSocket *s = it.key();
            if (s->parent() == ws
                || (s->peerPort() == ws->peerPort() && s->peerAddress() == ws->peerAddress())) {
                tcp = s;
                break;
            }
        }
        if (tcp) {
            m_upgrading.remove(tcp);
            tcp->disconnect(this);
        }
        scheduleTurn(); // the next heads may go up
        // The constructor below may throw after the WebSocket has been deleted; the guard then
        // reads null and the cleanup is skipped.
        const QPointer<QWebSocket> guard(ws);
        try {
            auto *conn = new Conn(*this, ws, tcp, addressText(ws->peerAddress()));
            if (!conn->isDone())
                m_all.insert(conn);
        } catch (const std::exception &e) {
            qWarning("agent connection refused: %s", e.what());
            if (guard) {
                guard->abort();
                guard->deleteLater();
            }
        }
    }
}

// ---- discovery ----

void AgentServer::onDiscovery()
{
    while (m_udpSocket && m_udpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udpSocket->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QString text = QString::fromUtf8(datagram.data()).trimmed();
        if (text != QLatin1String(kDiscover))
            continue;
        // Carries the HTTP port, not the discovery port: with port 8080 and the name Hall the
        // reply is "TAVRIN-BRAX|8080|Hall".
        const QByteArray reply = "TAVRIN-BRAX|" + QByteArray::number(port()) + '|' + m_name.toUtf8();
        m_udpSocket->writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

// ---- connections ----

void AgentServer::queueHello(Conn *conn)
{
    m_hellos.append(conn);
    scheduleTurn();
}

void AgentServer::scheduleTurn()
{
    // A turn already due is left alone, so many requests in one pass lead to a single turn.
    if (!m_turn.isActive())
        m_turn.start();
}

void AgentServer::runTurn()
{
    QElapsedTimer turn;
    turn.start();
    try {
        // Hellos go first; a head is taken when no hello can run and an upgrade slot is free. The
        // time is checked between items, so one slow item can exceed kTurnMs.
        while (turn.elapsed() < kTurnMs) {
            if (!m_hellos.isEmpty() && !m_hellosHeld) {
                const QPointer<Conn> conn = m_hellos.takeFirst();
                // The connection may have ended while its hello was waiting.
                if (conn && m_all.contains(conn.data()))
                    conn->completeHello();
            } else if (!m_readyHeads.isEmpty() && m_upgrading.size() < kUpgradesAtOnce) {
                const QPointer<QTcpSocket> socket = m_readyHeads.takeFirst();
                if (socket)
                    answerHead(socket);
            } else {
                break;
            }
        }
    } catch (const std::exception &e) {
        qWarning("agent server: %s", e.what());
    }
    // Repeats the loop's own conditions. Without the hold test, held hellos would restart the
    // zero-interval timer endlessly with nothing to do.
    if ((!m_hellos.isEmpty() && !m_hellosHeld) || (!m_readyHeads.isEmpty() && m_upgrading.size() < kUpgradesAtOnce))
        m_turn.start();
}

void AgentServer::queueOutput(Conn *conn)
{
    m_outgoing.append(conn);
    if (!m_output.isActive())
        m_output.start();
}

void AgentServer::runOutput()
{
    QElapsedTimer turn;
    turn.start();
    qsizetype done = 0;
    try {
        // The size is read anew each round, so entries queued during a flush can still go out in
        // this turn.
        while (done < m_outgoing.size() && turn.elapsed() < kTurnMs) {
            // Counted before the flush, so an entry that throws is removed with the others and not
            // tried again. The pointer is used only after m_all confirms it.
            Conn *conn = m_outgoing[done++];
            if (m_all.contains(conn))
                conn->flushOutbox();
        }
    } catch (const std::exception &e) {
        qWarning("agent output: %s", e.what());
    }
    m_outgoing.remove(0, done);
    if (!m_outgoing.isEmpty())
        m_output.start();
}

void AgentServer::holdHellos(bool held)
{
    m_hellosHeld = held;
    // runTurn does not restart itself for held hellos, so lifting the hold has to schedule the
    // turn.
    if (!held && !m_hellos.isEmpty())
        scheduleTurn();
}

bool AgentServer::reserveBacklog(qint64 bytes)
{
    // All or nothing: with a limit of 1000 and 900 taken, a request for 200 is refused and the
    // count stays at 900. Reserved bytes are given back through releaseBacklog.
    if (m_backlogBytes + bytes > m_options.maxBacklogTotalBytes)
        return false;
    m_backlogBytes += bytes;
    return true;
}

void AgentServer::releaseBacklog(qint64 bytes)
{
    m_backlogBytes = std::max<qint64>(0, m_backlogBytes - bytes);
}

void AgentServer::authenticated(Conn *conn)
{
    // The connection must already have its agent id, which is read here without a check.
    const QString id = *conn->agentId();
    Conn *old = m_conns.value(id);
    // The new connection is entered before the old one is closed. When the old one ends,
    // connectionEnded finds another connection under the id and does not report the agent offline.
    m_conns.insert(id, conn);
    if (old && old != conn) {
        old->markReplaced();
        old->close();
    }
}

void AgentServer::connectionEnded(Conn *conn)
{
    const std::optional<QString> &id = conn->agentId();
    if (!id || m_conns.value(*id) != conn)
        return;
    // Removed before the host is told, so isConnected() already answers false inside onPresence.
    m_conns.remove(*id);
    try {
        m_host.onPresence(*id, false, Json::object());
    } catch (const std::exception &e) {
        qWarning("agent presence: %s", e.what());
    } catch (...) {
    }
}

void AgentServer::release(Conn *conn)
{
    // From here on, queued entries that still name this connection are passed over, because the
    // queues check m_all.
    m_all.remove(conn);
}

bool AgentServer::isConnected(const QString &agentId) const
{
    return m_conns.contains(agentId);
}

void AgentServer::disconnectAgent(const QString &agentId)
{
    if (Conn *conn = m_conns.value(agentId))
        conn->close();
}

// ---- sends started by the owner ----

nlohmann::ordered_json AgentServer::configPayload()
{
    // A missing admin login or logo is sent as null, while missing weather leaves "wx" out
    // altogether.
    Json j = Json::object();
    const std::optional<AdminConfig> admin = m_host.adminConfig();
    j["admin"] = admin ? admin->toJson() : Json();
    j["gid"] = JsonRead::str(m_host.gamenetId());
    j["gn"] = JsonRead::str(m_host.gamenetName());
    const std::optional<QString> logo = m_host.logoUrl();
    j["gl"] = logo ? JsonRead::str(*logo) : Json();
    j["apps"] = m_host.launcherApps();
    j["hk"] = JsonRead::str(m_host.hotkey());
    j["sp"] = m_host.steamPolicy().toJson();
    if (const std::optional<Json> wx = m_host.weatherJson())
        j["wx"] = *wx;
    return j;
}

void AgentServer::pushConfig()
{
    if (m_conns.isEmpty())
        return;
    Json payload;
    try {
        // Built once for all agents; if the host throws, nobody is sent a partial config.
        payload = configPayload();
    } catch (const std::exception &e) {
        qWarning("agent config: %s", e.what());
        return;
    }
    // Works on a copy and checks m_all again, since a send may end connections while the loop
    // runs.
    const QList<Conn *> conns = m_conns.values();
    for (Conn *conn : conns)
        if (m_all.contains(conn))
            conn->send(QStringLiteral("config"), payload);
}

void AgentServer::pushState(const QString &agentId)
{
    Conn *conn = m_conns.value(agentId);
    if (!conn)
        return;
    try {
        const Json state = m_host.stateFor(agentId).toJson();
        // The host's code ran in between, and the agent may have gone or reconnected. The state is
        // sent only if the same connection is still the current one.
        if (m_conns.value(agentId) == conn)
            conn->send(QStringLiteral("state"), state);
    } catch (const std::exception &e) {
        qWarning("agent state: %s", e.what());
    }
}

void AgentServer::broadcastState()
{
    if (m_conns.isEmpty())
        return;
    std::vector<std::pair<QString, AgentState>> states;
    try {
        states = m_host.statesFor(m_conns.keys());
    } catch (const std::exception &e) {
        qWarning("agent states: %s", e.what());
        return;
    }
    // Looks the connection up again for each state, so agents that left while the host was working
    // are skipped.
    for (const auto &[id, state] : states)
        if (Conn *conn = m_conns.value(id))
            conn->send(QStringLiteral("state"), state.toJson());
}

bool AgentServer::command(const QString &agentId, const QString &kind, const nlohmann::ordered_json &extra)
{
    Conn *conn = m_conns.value(agentId);
    if (!conn)
        return false;
    Json payload = Json::object();
    payload["kind"] = JsonRead::str(kind);
    // Extra members are copied in after the kind, so one named "kind" replaces it. Anything but an
    // object is ignored.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it)
            payload[it.key()] = it.value();
    conn->send(QStringLiteral("command"), payload);
    // True means the command was handed to the connection, not that the agent carried it out.
    return true;
}

// ---- limits ----

void AgentServer::reap()
{
    try {
        const qint64 now = Clock::nowMs();
        const QList<Conn *> conns = m_all.values();
        for (Conn *conn : conns) {
            if (!m_all.contains(conn) || conn->isClosing())
                continue;
            // An authenticated connection is judged by its last activity, others by their age.
            // Paired connections and those whose hello is still queued are spared, so waiting for
            // a turn costs an agent nothing.
            if (conn->isAuthenticated()) {
                if (now - conn->lastActivity() > kSilentMs)
                    conn->close();
            } else if (!conn->isPaired() && !conn->isHelloPending() && now - conn->openedAt() >= kProveMs) {
                conn->close();
            }
        }
        // Collected first and dropped afterwards, because dropSocket changes the maps being
        // walked.
        QList<QTcpSocket *> late;
        for (auto it = m_heads.cbegin(); it != m_heads.cend(); ++it)
            if (now - it->openedAt >= kHeadMs)
                late.append(it.key());
        for (auto it = m_upgrading.cbegin(); it != m_upgrading.cend(); ++it)
            if (now - it.value() >= kHeadMs)
                late.append(it.key());
        for (QTcpSocket *socket : late)
            dropSocket(socket);
        // Also clears addresses that never came back, so the table does not keep growing.
        for (auto it = m_attempts.begin(); it != m_attempts.end();) {
            it->removeIf([now](qint64 t) { return t < now - kAttemptWindowMs; });
            it = it->isEmpty() ? m_attempts.erase(it) : std::next(it);
        }
    } catch (const std::exception &e) {
        qWarning("agent reaper: %s", e.what());
    }
}

bool AgentServer::allowAttempt(const QString &address)
{
    const qint64 now = Clock::nowMs();
    QList<qint64> &times = m_attempts[address];
    times.removeIf([now](qint64 t) { return t < now - kAttemptWindowMs; });
    // A refused attempt is not recorded, so an address is let in again as soon as its oldest
    // counted attempt leaves the window, however often it tried meanwhile.
    if (times.size() >= kAttemptsPerWindow)
        return false;
    times.append(now);
    return true;
}
