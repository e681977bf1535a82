/*
 * Plays the agent's side of the hall protocol over a WebSocket. connectToHall clears the session,
 * the hall's welcome brings a challenge, hello derives the session key from it, and the first
 * config frame marks the agent authenticated and starts the ping and telemetry timers. Without an
 * identity the agent sends a pairing code instead, stores the id and secret it receives, and
 * connects again once the socket closes. Outgoing messages other than pair are built by frame,
 * which numbers them, and signed by sendSigned, so hello must come before them.
 */
#include "tools/test_agent/test_agent.h"

#include "tavrin_lan/json_read.h"
#include "tavrin_lan/lan_bytes.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

using Json = nlohmann::ordered_json;

QString textOf(const Json &payload, const char *key)
{
    return JsonRead::text(JsonRead::member(payload, key)).value_or(QString());
}

} // namespace

TestAgent::TestAgent(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    connect(&m_ws, &WsClient::textReceived, this, &TestAgent::onText);
    connect(&m_ws, &WsClient::closed, this, &TestAgent::onClosed);
    // The timers are merely wired here; onText starts them after the first config frame.
    connect(&m_ping, &QTimer::timeout, this, [this] { ping(QDateTime::currentMSecsSinceEpoch()); });
    connect(&m_telemetry, &QTimer::timeout, this, [this] { telemetry(sampleTelemetry()); });
}

TestAgent::~TestAgent() = default;

void TestAgent::setIdentity(const QString &agentId, const QString &secretHex)
{
    m_options.agentId = agentId;
    m_options.secretHex = secretHex;
}

void TestAgent::connectToHall()
{
    // Key, challenge and both counters belong to one connection and start afresh. The identity and
    // the received frames are kept, so last and count also see earlier connections.
    m_challenge.clear();
    m_sessionKey.clear();
    m_outbound = SeqGuard();
    m_inbound = SeqGuard();
    m_lastSent.reset();
    m_authenticated = false;
    m_ws.open(m_options.hall, m_options.port, m_options.source);
}

void TestAgent::disconnectFromHall()
{
    m_ping.stop();
    m_telemetry.stop();
    m_ws.close();
}

// ---- the protocol ----

void TestAgent::pair(const QString &code)
{
    // Built by hand and sent unsigned, since there is no secret to sign with yet. It carries a
    // fixed sequence number and no agent id, and leaves m_outbound alone.
    Frame f;
    f.f = QStringLiteral("a");
    f.s = 1;
    f.y = QStringLiteral("pair");
    f.d = Json{{"code", JsonRead::str(code)},
               {"machineId", JsonRead::str(m_options.machineId)},
               {"name", JsonRead::str(m_options.name)}};
    sendUnsigned(f);
}

void TestAgent::hello(const nlohmann::ordered_json &payload)
{
    // Needs the challenge from welcome. A secret that is not valid hex is treated as empty, so the
    // hello is still sent.
    const auto secret = tryHexDecode(m_options.secretHex);
    m_sessionKey = deriveSessionKey(secret.value_or(QByteArray()), m_challenge, m_options.agentId);
    sendSigned(frame(QStringLiteral("hello"), payload));
}

void TestAgent::hello()
{
    hello(Json{{"version", JsonRead::str(m_options.version)}, {"name", JsonRead::str(m_options.name)}});
}

void TestAgent::ping(const nlohmann::ordered_json &t)
{
    sendSigned(frame(QStringLiteral("ping"), Json{{"t", t}}));
}

void TestAgent::event(const QString &kind, const nlohmann::ordered_json &data)
{
    sendSigned(frame(QStringLiteral("event"), Json{{"kind", JsonRead::str(kind)}, {"data", data}}));
}

void TestAgent::telemetry(const nlohmann::ordered_json &sample)
{
    event(QStringLiteral("telemetry"), sample);
}

nlohmann::ordered_json TestAgent::sampleTelemetry(const QString &app)
{
    auto *random = QRandomGenerator::global();
    // bounded excludes its upper end: cpu runs from 5 to 59 and the uptime from 3600 to 4599.
    return Json{{"cpu", random->bounded(5, 60)},
                {"ram", random->bounded(30, 70)},
                {"ramMb", 16384},
                {"diskFree", 180.5},
                {"diskTotal", 476.9},
                {"up", 3600 + random->bounded(1000)},
                {"app", JsonRead::str(app)},
                {"rx", 120000},
                {"tx", 30000},
                {"braxMs", 1},
                {"gw", {{"sent", 4}, {"lost", 0}, {"ms", 1}}},
                {"net", {{"sent", 4}, {"lost", 0}, {"ms", 38}}}};
}

void TestAgent::updateProgress(const QString &stage, int pct, const std::optional<QString> &version)
{
    Json data{{"stage", JsonRead::str(stage)}, {"pct", pct}};
    // Without a version the key is left out entirely, not sent as null.
    if (version)
        data["version"] = JsonRead::str(*version);
    event(QStringLiteral("update-progress"), data);
}

void TestAgent::inventory(const nlohmann::ordered_json &games, const nlohmann::ordered_json &local)
{
    event(QStringLiteral("inventory"), Json{{"games", games}, {"local", local}});
}

QString TestAgent::login(const QString &ticket)
{
    // Gives r1, r2 and so on. The counter is not reset on reconnecting, so ids do not repeat
    // during the agent's life; the caller can use the returned id to match an answer.
    const QString rid = QStringLiteral("r%1").arg(++m_requests);
    Frame f = frame(QStringLiteral("login"), Json{{"ticket", JsonRead::str(ticket)}});
    f.r = rid;
    sendSigned(f);
    return rid;
}

void TestAgent::logout()
{
    sendSigned(frame(QStringLiteral("logout")));
}

// ---- frames ----

Frame TestAgent::frame(const QString &type, const nlohmann::ordered_json &payload)
{
    Frame f;
    f.f = QStringLiteral("a");
    // Each call uses up a sequence number, even if the frame is never sent, so build frames in the
    // order they are to go out.
    f.s = m_outbound.next();
    f.y = type;
    // Anything but an object becomes {}, as for a message without content.
    f.d = payload.is_object() ? payload : Json::object();
    f.a = m_options.agentId;
    return f;
}

void TestAgent::sendSigned(const Frame &frame)
{
    sendSigned(frame, m_sessionKey);
}

void TestAgent::sendSigned(const Frame &frame, const QByteArray &key)
{
    const Frame signedFrame = frame.sign(key);
    // Kept with its number and signature, so replayLast can repeat the frame unchanged.
    m_lastSent = signedFrame;
    sendUnsigned(signedFrame);
}

void TestAgent::sendUnsigned(const Frame &frame)
{
    m_ws.sendText(QByteArray::fromStdString(frame.encode()));
}

void TestAgent::replayLast()
{
    // Empty until a signed frame has gone out on this connection; a pair request does not count.
    if (m_lastSent)
        sendUnsigned(*m_lastSent);
}

void TestAgent::floodPairing(int count, const QString &code)
{
    for (int i = 0; i < count; ++i) {
        Options o = m_options;
        // With no id the attempt takes the pairing branch in onText. Each one is a full agent with
        // its own socket.
        o.agentId.clear();
        o.secretHex.clear();
        o.pairCode = code;
        o.autoHandshake = true;
        auto *attempt = new TestAgent(o, this);
        connect(attempt, &TestAgent::closed, attempt, &QObject::deleteLater);
        // Signals are chained to this agent's own, so listeners need to know just the parent.
        connect(attempt, &TestAgent::paired, this, &TestAgent::paired);
        connect(attempt, &TestAgent::pairFailed, this, &TestAgent::pairFailed);
        attempt->connectToHall();
    }
}

// ---- what the hall sends ----

std::optional<Frame> TestAgent::last(const QString &type) const
{
    // Searches from the newest frame backwards.
    for (auto it = m_received.crbegin(); it != m_received.crend(); ++it)
        if (it->y == type)
            return *it;
    return std::nullopt;
}

int TestAgent::count(const QString &type) const
{
    int n = 0;
    for (const Frame &f : m_received)
        n += f.y == type ? 1 : 0;
    return n;
}

void TestAgent::onText(const QByteArray &utf8)
{
    const std::optional<Frame> f = Frame::decode(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!f) {
        ++m_badHallFrames;
        return;
    }
    m_received.append(*f);
    // Unsigned frames such as welcome skip these checks, as the key does not exist before hello.
    // The order of the tests matters: a frame with a bad signature never reaches m_inbound and
    // cannot move its counter.
    if (!f->g.isEmpty()) {
        if (m_sessionKey.isEmpty() || !f->verify(m_sessionKey) || !m_inbound.accept(f->s)
            || f->a != m_options.agentId)
            ++m_badHallFrames;
    }

    if (f->y == QLatin1String("welcome")) {
        // Stored before the signal, so a handler of welcomed can call hello itself when
        // autoHandshake is off.
        m_challenge = textOf(f->d, "challenge");
        emit welcomed();
        if (m_options.autoHandshake) {
            if (!m_options.agentId.isEmpty())
                hello();
            else if (!m_options.pairCode.isEmpty())
                pair(m_options.pairCode);
        }
    } else if (f->y == QLatin1String("paired")) {
        setIdentity(textOf(f->d, "agentId"), textOf(f->d, "secret"));
        // Nothing is sent on this connection now. onClosed reconnects, and the next welcome then
        // finds an id and leads to hello.
        m_reconnectAfterPairing = m_options.autoHandshake;
        emit paired(m_options.agentId, m_options.secretHex);
    } else if (f->y == QLatin1String("pairFail")) {
        emit pairFailed(textOf(f->d, "message"));
    } else if (f->y == QLatin1String("fatal")) {
        emit fatal(textOf(f->d, "reason"));
    } else if (f->y == QLatin1String("config") && !m_authenticated) {
        // Later config frames skip this branch, so the timers are not restarted and authenticated
        // is emitted once per connection.
        m_authenticated = true;
        if (m_options.pingMs > 0)
            m_ping.start(m_options.pingMs);
        if (m_options.telemetryMs > 0)
            m_telemetry.start(m_options.telemetryMs);
        emit authenticated();
    }
    // Comes last, so listeners see the state this frame has already changed.
    emit frameReceived(*f);
}

void TestAgent::onClosed()
{
    ++m_closedCount;
    m_authenticated = false;
    m_ping.stop();
    m_telemetry.stop();
    emit closed();
    // exchange clears the flag while reading it, which gives one reconnect per pairing. The zero
    // timer lets the socket finish its close handling before it is opened again.
    if (std::exchange(m_reconnectAfterPairing, false))
        QTimer::singleShot(0, this, &TestAgent::connectToHall);
}
