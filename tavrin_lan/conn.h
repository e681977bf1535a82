#pragma once

#include "tavrin_lan/frame.h"
#include "tavrin_lan/seq_guard.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <optional>

class AgentServer;
class QTcpSocket;
class QWebSocket;

// One agent's WebSocket connection: "welcome" with a fresh challenge, then
// either a pairing (answered, then closed) or the hello handshake, after
// which every frame both ways is signed with the session key and numbered.
// Made and owned by the AgentServer.
class Conn : public QObject
{
    Q_OBJECT

public:
    Conn(AgentServer &server, QWebSocket *socket, QTcpSocket *tcp, const QString &remoteAddress);
    ~Conn() override;

    const QString &remoteAddress() const { return m_remoteAddress; }
    const QString &challenge() const { return m_challenge; }
    const std::optional<QString> &agentId() const { return m_agentId; }
    qint64 openedAt() const { return m_openedAt; }
    qint64 lastActivity() const { return m_lastActivity; }
    bool isAuthenticated() const { return m_sessionKey.has_value(); }
    bool isPaired() const { return m_paired; }
    bool isClosing() const { return m_closing; }
    bool isDone() const { return m_done; }
    // Bytes of sent frames not yet taken by the system: queued or held by
    // the socket.
    qint64 unsentBytes() const;

    // Signs and sends a hall frame; nothing before the handshake or once
    // closing.
    void send(const QString &type, nlohmann::ordered_json payload,
              const std::optional<QString> &requestId = std::nullopt);
    // Queues the frame for the server's next output turn unless closing; a
    // peer holding more than the unsent limit is dropped.
    void sendFrame(const Frame &frame);
    // Hands the queued frames to the system, what it does not take to the
    // socket (the server's output turn, and before a close).
    void flushOutbox();

    // Closes the socket (a close frame, then a hard close if the peer does
    // not finish) and ends the connection.
    void close();
    // Ends the connection and drops the socket at once.
    void abort();
    // Marks a connection replaced by a newer one of the same agent: its end
    // reports nothing.
    void markReplaced() { m_done = true; }
    // A first frame waiting for its turn of the server.
    bool isHelloPending() const { return m_helloPending; }
    // The handshake in the server's turn: an unknown agent or a first frame
    // other than "hello" gets "fatal", a hello that fails its check ends the
    // connection; otherwise the agent joins the server's agents, gets
    // "config" and "state" and is reported online, and what came meanwhile
    // is handled.
    void completeHello();

private:
    void onData(const QString &message);
    void onDone();
    void unsigned_(const QString &type, qint64 seq, nlohmann::ordered_json payload);
    void beforeHandshake(const Frame &frame, const QString &message);
    // Counts a held message against this connection's and the server's
    // backlog limits; false when it goes past either.
    bool holdBytes(const QString &message);
    // Gives the held messages' bytes back to the server.
    void releaseBacklog();
    void pairing(const Frame &frame);
    void afterHandshake(const Frame &frame);
    void login(const Frame &frame);
    void logout();

    AgentServer &m_server;
    QWebSocket *m_socket; // a child of this object
    QPointer<QTcpSocket> m_tcp;
    QString m_remoteAddress;
    QString m_challenge;
    std::optional<QString> m_agentId;
    std::optional<QByteArray> m_sessionKey;
    SeqGuard m_inbound;
    SeqGuard m_outbound;
    qint64 m_openedAt = 0;
    qint64 m_lastActivity = 0;
    bool m_closing = false;
    bool m_paired = false;
    bool m_pairing = false;
    bool m_helloPending = false;
    // The first frame of a connection that is not a pairing, waiting for the
    // server's turn, and the messages that came after it meanwhile.
    Frame m_helloFrame;
    QStringList m_backlog;
    qint64 m_backlogBytes = 0; // the hello and the backlog, as held
    bool m_done = false;
    // Whole WebSocket frames waiting for the server's output turn.
    QByteArray m_outbox;
    // What the socket held unsent after the last output turn.
    qint64 m_held = 0;
    QTimer m_proveTimer;
    QTimer m_hardClose;
};
