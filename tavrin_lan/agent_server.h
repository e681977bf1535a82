#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <optional>

class AgentHost;
class Conn;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class QWebSocketServer;

// Where the agent server listens. Port 0 takes any free port (tests).
struct AgentServerOptions
{
    QHostAddress address = QHostAddress::AnyIPv4;
    quint16 httpPort = 47321;
    quint16 udpPort = 47322;
    // Connections not yet proven (head, upgrade, pair or hello) at once;
    // more are cut off at accept.
    int maxHandshakes = 1000;
    // What a connection whose hello waits for its turn may hold (the hello
    // and the messages after it, in bytes as held), and what all such
    // connections may hold together; a connection that would go past either
    // is closed.
    qint64 maxBacklogBytes = 256 * 1024;
    qint64 maxBacklogTotalBytes = 16 * 1024 * 1024;
};

// The hall's side of the agent link: UDP discovery, HTTP with the WebSocket
// upgrade at "/agent", pairing with its rate limit, the challenge handshake
// and signed, sequenced frames with every authenticated agent. It decides
// nothing about the hall: every question goes to its host.
//
// Everything runs on the UI thread. The server owns every connection it
// accepted, from the first byte of the request to the end of the socket.
class AgentServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kProveMs = 10 * 1000;         // pair or hello within
    static constexpr qint64 kSilentMs = 45 * 1000;        // authenticated and silent
    static constexpr int kReapMs = 10 * 1000;
    static constexpr qint64 kAttemptWindowMs = 60 * 1000; // pairing attempts per address
    static constexpr int kAttemptsPerWindow = 5;
    static constexpr qint64 kHeadMs = 5 * 1000;           // the request head must come within
    static constexpr qsizetype kMaxHeadBytes = 8 * 1024;
    static constexpr qint64 kMaxUnsentBytes = 256 * 1024; // a peer that stops reading
    // Request heads and hellos are answered in turns of the event loop of at
    // most this long each, so that many PCs starting at once do not hold the
    // UI thread in one go.
    static constexpr int kTurnMs = 8;
    // Upgrades handed to the WebSocket side and not yet through.
    static constexpr int kUpgradesAtOnce = 16;

    AgentServer(AgentHost &host, const QString &name, const AgentServerOptions &options = {},
                QObject *parent = nullptr);
    ~AgentServer() override;
    AgentServer(const AgentServer &) = delete;
    AgentServer &operator=(const AgentServer &) = delete;

    // Binds HTTP (a failure answers its text and starts nothing), then starts
    // the reaper and binds discovery (a failure there only leaves discovery
    // off). Answers none once listening.
    std::optional<QString> start();
    // Closes every accepted connection (authenticated ones report their agent
    // offline), discovery and the HTTP server. start may be called again.
    void stop();
    bool isListening() const;

    // The bound HTTP port; the configured one before binding.
    quint16 port() const;
    // The bound discovery port, 0 while discovery is off.
    quint16 discoveryPort() const;
    const QString &name() const { return m_name; }
    AgentHost &host() const { return m_host; }

    // The "config" payload: admin, gid, gn, gl, apps, hk, sp and, with fresh
    // weather, wx.
    nlohmann::ordered_json configPayload();
    // "config" to every authenticated agent.
    void pushConfig();
    // "state" to the agent when it is connected.
    void pushState(const QString &agentId);
    // "state" to every authenticated agent, each its own.
    void broadcastState();
    // "command" {"kind": kind, ...extra} to the agent; false when it is not
    // connected.
    bool command(const QString &agentId, const QString &kind,
                 const nlohmann::ordered_json &extra = nlohmann::ordered_json::object());
    // Ends the agent's authenticated connection at once (a revoked agent).
    void disconnectAgent(const QString &agentId);
    bool isConnected(const QString &agentId) const;
    QList<QString> connectedAgents() const { return m_conns.keys(); }

    // Closes authenticated connections silent for more than 45 s, unproven
    // ones older than 10 s and request heads older than 5 s, and forgets
    // pairing addresses without recent attempts. Runs every 10 s.
    void reap();
    // Whether a pairing attempt from the address may go on (at most 5 per 60 s).
    bool allowAttempt(const QString &address);

    // Accepted connections, from the TCP accept to the end of the socket.
    int connectionCount() const;
    // Those not yet authenticated, paired or closing.
    int handshakeCount() const;
    // Addresses with pairing attempts in the last 60 s.
    int attemptAddressCount() const { return int(m_attempts.size()); }
    // Bytes held by connections whose hello waits for its turn.
    qint64 backlogBytes() const { return m_backlogBytes; }
    // Bytes of sent frames not yet taken by the system: waiting for the
    // output turn or held by the connections' sockets.
    qint64 unsentBytes() const;
    // Keeps hellos waiting for their turn until released (tests fill the
    // backlogs with it).
    void holdHellos(bool held);

private:
    friend class Conn;

    struct Head
    {
        qint64 openedAt = 0;
    };

    void onNewTcpConnection();
    void onHead(QTcpSocket *socket);
    void answerHead(QTcpSocket *socket);
    void scheduleTurn();
    void runTurn();
    void answerNotFound(QTcpSocket *socket);
    void dropSocket(QTcpSocket *socket);
    void onWebSocket();
    void onDiscovery();

    // Called by a connection.
    void queueHello(Conn *conn);
    // Frames of the connection wait for the next output turn.
    void queueOutput(Conn *conn);
    // Hands queued frames to the system, connection by connection, for at
    // most a turn's time; the rest go in the next turn.
    void runOutput();
    void authenticated(Conn *conn);
    void connectionEnded(Conn *conn);
    void release(Conn *conn);
    // Takes bytes of the backlog budget of all connections; false when they
    // are not there.
    bool reserveBacklog(qint64 bytes);
    void releaseBacklog(qint64 bytes);

    AgentHost &m_host;
    QString m_name;
    AgentServerOptions m_options;

    QTcpServer *m_httpServer = nullptr;
    QWebSocketServer *m_ws = nullptr;
    QUdpSocket *m_udpSocket = nullptr;
    QTimer m_reaper;
    QTimer m_turn;
    QTimer m_output;
    QList<Conn *> m_outgoing;                    // with frames waiting for the output turn (live ones in m_all)
    QList<QPointer<Conn>> m_hellos;              // verified, waiting for completion
    QList<QPointer<QTcpSocket>> m_readyHeads;    // complete heads waiting for an answer

    QHash<QString, Conn *> m_conns;              // authenticated, by agent id
    QSet<Conn *> m_all;                          // every live connection
    QHash<QTcpSocket *, Head> m_heads;           // waiting for their request head
    QHash<QTcpSocket *, qint64> m_upgrading;     // handed to the WebSocket side
    QHash<QString, QList<qint64>> m_attempts;    // pairing attempt times per address
    qint64 m_backlogBytes = 0;                   // held by waiting hellos, all together
    bool m_hellosHeld = false;
};
