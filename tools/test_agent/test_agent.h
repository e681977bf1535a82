#pragma once

#include "tavrin_lan/frame.h"
#include "tavrin_lan/seq_guard.h"
#include "tools/test_agent/ws_client.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <optional>

// An agent program of our own for tests, benchmarks and trying the hall out:
// it finds the hall, pairs, says hello, pings, reports telemetry, update
// progress and inventories, and signs customers in and out, as the hall's side
// of the link expects. On request it also misbehaves: replays, bad
// signatures, wrong sequences, foreign agent ids, oversized or deeply nested
// messages, no hello, no reading.
class TestAgent : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QHostAddress hall = QHostAddress::LocalHost;
        quint16 port = 47321;
        // The address to connect from, e.g. 127.0.1.7 to act as another PC.
        QHostAddress source;
        QString machineId = QStringLiteral("test-machine");
        QString name = QStringLiteral("Test PC");
        QString version = QStringLiteral("1.0.0");
        // Known once paired.
        QString agentId;
        QString secretHex;
        // Pair with this code when no identity is known yet.
        QString pairCode;
        // On "welcome": pair or say hello by itself; after pairing,
        // reconnect and say hello.
        bool autoHandshake = true;
        // After the hello: ping and report telemetry at these periods (0: not).
        int pingMs = 0;
        int telemetryMs = 0;
    };

    explicit TestAgent(const Options &options, QObject *parent = nullptr);
    ~TestAgent() override;

    const Options &options() const { return m_options; }
    const QString &agentId() const { return m_options.agentId; }
    const QString &secretHex() const { return m_options.secretHex; }
    void setIdentity(const QString &agentId, const QString &secretHex);

    // Opens the connection; "welcome" follows.
    void connectToHall();
    void disconnectFromHall();
    bool isConnected() const { return m_ws.isOpen(); }
    // Hello answered with "config".
    bool isAuthenticated() const { return m_authenticated; }
    WsClient &socket() { return m_ws; }

    // ---- the protocol ----
    void pair(const QString &code);
    void hello(const nlohmann::ordered_json &payload);
    void hello();
    void ping(const nlohmann::ordered_json &t);
    void event(const QString &kind, const nlohmann::ordered_json &data);
    void telemetry(const nlohmann::ordered_json &sample);
    // A plausible sample: the given app in the foreground, healthy otherwise.
    static nlohmann::ordered_json sampleTelemetry(const QString &app = QStringLiteral("steam.exe"));
    void updateProgress(const QString &stage, int pct, const std::optional<QString> &version = std::nullopt);
    void inventory(const nlohmann::ordered_json &games, const nlohmann::ordered_json &local);
    // Answers the request id used.
    QString login(const QString &ticket);
    void logout();

    // ---- frames as they are made and sent ----
    // The next agent frame: f "a", the next sequence, a = the agent id.
    Frame frame(const QString &type, const nlohmann::ordered_json &payload = nlohmann::ordered_json::object());
    // Signs with the session key (or the given key) and sends.
    void sendSigned(const Frame &frame);
    void sendSigned(const Frame &frame, const QByteArray &key);
    void sendUnsigned(const Frame &frame);
    void sendText(const QByteArray &utf8) { m_ws.sendText(utf8); }
    void sendBinary(const QByteArray &bytes) { m_ws.sendBinary(bytes); }
    // The last signed frame again, unchanged.
    void replayLast();
    // Sequence numbers from now on start after this one.
    void setSequence(qint64 last) { m_outbound.last = last; }
    void setReading(bool on) { m_ws.setReading(on); }

    // A pairing flood: `count` "pair" attempts, each on a connection of its own.
    void floodPairing(int count, const QString &code);

    // ---- what the hall sent ----
    const QList<Frame> &received() const { return m_received; }
    // The newest received frame of the type.
    std::optional<Frame> last(const QString &type) const;
    int count(const QString &type) const;
    void clearReceived() { m_received.clear(); }
    // Signed hall frames whose signature or sequence was wrong.
    int badHallFrames() const { return m_badHallFrames; }
    const QString &challenge() const { return m_challenge; }
    const QByteArray &sessionKey() const { return m_sessionKey; }
    // Connections this agent saw closed.
    int closedCount() const { return m_closedCount; }

signals:
    void welcomed();
    void paired(const QString &agentId, const QString &secretHex);
    void pairFailed(const QString &message);
    void fatal(const QString &reason);
    void authenticated();
    void frameReceived(const Frame &frame);
    void closed();

private:
    void onText(const QByteArray &utf8);
    void onClosed();

    Options m_options;
    WsClient m_ws;
    QString m_challenge;
    QByteArray m_sessionKey;
    SeqGuard m_outbound;
    SeqGuard m_inbound;
    std::optional<Frame> m_lastSent;
    QList<Frame> m_received;
    int m_badHallFrames = 0;
    int m_closedCount = 0;
    int m_requests = 0;
    bool m_authenticated = false;
    bool m_reconnectAfterPairing = false;
    QTimer m_ping;
    QTimer m_telemetry;
};
