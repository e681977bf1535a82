/*
 * Carries one agent's frames between its socket and the server. Input enters through onData, which
 * decodes a message and handles it by stage, or holds it while a hello waits for the server's turn
 * in completeHello. Output goes through sendFrame into m_outbox, which flushOutbox empties.
 * Closing, aborting and losing the socket all lead to onDone, which sets m_closing; handlers test
 * that flag because a send can end the connection beneath them. Deletion goes through deleteLater,
 * so a call in progress can still use the members.
 */
#include "tavrin_lan/conn.h"

#include "base/clock.h"
#include "tavrin_lan/agent_host.h"
#include "tavrin_lan/agent_server.h"
#include "tavrin_lan/json_read.h"
#include "tavrin_lan/lan_bytes.h"

#include <QTcpSocket>
#include <QWebSocket>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#endif

namespace {

using Json = nlohmann::ordered_json;

const QString kBadTicket = QStringLiteral("ورود تأیید نشد؛ دوباره امتحان کن");
const QString kLoginError = QStringLiteral("خطا در ورود؛ به صندوق مراجعه کنید");
const QString kTooManyAttempts = QStringLiteral("تلاشهای زیاد؛ یک دقیقه بعد دوباره امتحان کن");
const QString kWrongCode = QStringLiteral("کد اشتباه است یا منقضی شده");
const QString kDefaultPcName = QStringLiteral("کامپیوتر");

// A peer that does not answer our close frame is cut off after this long.
constexpr int kHardCloseMs = 3000;
// Messages kept while a hello waits for its turn (their bytes are limited by
// the server's options).
constexpr qsizetype kMaxBacklog = 64;

QString textMember(const Json &payload, const char *key)
{
    return JsonRead::text(JsonRead::member(payload, key)).value_or(QString());
}

// One unmasked, final WebSocket text frame (RFC 6455 5.2), as a server sends it.
QByteArray textFrame(const std::string &utf8)
{
    // The length takes one byte below 126, two bytes after a 126 marker up to 65535, and eight
    // after a 127 marker, high byte first. A text of 300 bytes (0x012c) gets the header 81 7e 01
    // 2c. The longest header is 10 bytes, which the reserve allows for.
    const quint64 n = utf8.size();
    QByteArray frame;
    frame.reserve(qsizetype(n) + 10);
    frame.append(char(0x81));
    if (n < 126) {
        frame.append(char(n));
    } else if (n <= 0xffff) {
        frame.append(char(126));
        frame.append(char(n >> 8));
        frame.append(char(n & 0xff));
    } else {
        frame.append(char(127));
        for (int i = 7; i >= 0; --i)
            frame.append(char((n >> (8 * i)) & 0xff));
    }
    frame.append(utf8.data(), qsizetype(utf8.size()));
    return frame;
}

} // namespace

Conn::Conn(AgentServer &server, QWebSocket *socket, QTcpSocket *tcp, const QString &remoteAddress)
    : QObject(&server),
      m_server(server),
      m_socket(socket),
      m_tcp(tcp),
      m_remoteAddress(remoteAddress),
      m_challenge(randomHex(16))
{
    m_socket->setParent(this);
    m_socket->setMaxAllowedIncomingMessageSize(quint64(Frame::kMaxMessageBytes));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(Frame::kMaxMessageBytes));
    m_openedAt = m_lastActivity = Clock::nowMs();

    unsigned_(QStringLiteral("welcome"), 0,
              Json{{"challenge", JsonRead::str(m_challenge)}, {"v", 1}, {"name", JsonRead::str(server.name())}});

    connect(m_socket, &QWebSocket::textMessageReceived, this, &Conn::onData);
    // Frames are text; anything binary ends the connection.
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [this] { close(); });
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        onDone();
        deleteLater();
    });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] { onDone(); });

    m_proveTimer.setSingleShot(true);
    connect(&m_proveTimer, &QTimer::timeout, this, [this] {
        if (!m_agentId && !m_paired)
            close();
    });
    m_proveTimer.start(int(AgentServer::kProveMs));

    m_hardClose.setSingleShot(true);
    connect(&m_hardClose, &QTimer::timeout, this, [this] {
        m_socket->abort();
        deleteLater();
    });

    // A socket that dropped before the signals were connected will not report it again, so its end
    // is handled here.
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        onDone();
        deleteLater();
    }
}

Conn::~Conn() = default;

qint64 Conn::unsentBytes() const
{
    return m_outbox.size() + m_socket->bytesToWrite();
}

void Conn::unsigned_(const QString &type, qint64 seq, nlohmann::ordered_json payload)
{
    Frame f;
    f.f = QStringLiteral("h");
    f.s = seq;
    f.y = type;
    f.d = std::move(payload);
    sendFrame(f);
}

void Conn::send(const QString &type, nlohmann::ordered_json payload, const std::optional<QString> &requestId)
{
    if (!m_sessionKey || m_closing)
        return;
    Frame f;
    f.f = QStringLiteral("h");
    f.s = m_outbound.next();
    f.y = type;
    f.r = requestId;
    f.d = std::move(payload);
    f.a = m_agentId;
    try {
        // Frame::sign without its copy of the frame.
        f.g = hexEncode(hmacSha256(*m_sessionKey, f.signingBytes()));
    } catch (const std::exception &e) {
        qWarning("agent frame not signed: %s", e.what());
        return;
    }
    sendFrame(f);
}

void Conn::sendFrame(const Frame &frame)
{
    if (m_closing)
        return;
    try {
        const std::string text = frame.encode();
        if (m_tcp) {
            // Whole frames wait for the server's next output turn.
            const bool first = m_outbox.isEmpty();
            m_outbox += textFrame(text);
            // Only the frame that starts an empty outbox asks for a turn; later ones go out with
            // it, so the connection is queued once per batch.
            if (first)
                m_server.queueOutput(this);
        } else {
            m_socket->sendTextMessage(QString::fromUtf8(text.data(), qsizetype(text.size())));
            m_held = m_socket->bytesToWrite();
        }
    } catch (...) {
        // An encoding or write failure is dropped; the peer's silence ends it.
    }
    // What the socket held at the last output turn can only have shrunk
    // since: it is read again only when the sum could be past the limit.
    if (m_outbox.size() + m_held > AgentServer::kMaxUnsentBytes) {
        // With a limit of 100, 40 bytes queued and m_held at 70, the sum of 110 forces a fresh
        // reading; if the socket has drained to 20, the sum is 60 and the connection stays.
        m_held = m_socket->bytesToWrite();
        if (m_outbox.size() + m_held > AgentServer::kMaxUnsentBytes)
            abort();
    }
}

void Conn::flushOutbox()
{
    if (m_outbox.isEmpty())
        return;
    // The outbox is emptied before anything is written, so the next sendFrame finds it empty and
    // queues a new turn. Without a connected TCP socket the bytes are dropped.
    const QByteArray bytes = std::exchange(m_outbox, QByteArray());
    if (!m_tcp || m_tcp->state() != QAbstractSocket::ConnectedState)
        return;
    qint64 sent = 0;
#ifdef Q_OS_UNIX
    // Bytes a socket keeps arm its write notifier until the event loop has
    // written them, and the event loop's bookkeeping of notifiers (glib's
    // list of polled descriptors) costs in proportion to the sockets open:
    // output through the sockets' buffers grows with the square of the
    // agents. While nothing waits in the socket, the frames go to the system
    // here; only what it does not take waits in the socket, in order.
    const qintptr fd = m_tcp->socketDescriptor();
    if (fd >= 0 && m_tcp->bytesToWrite() == 0) {
        while (sent < bytes.size()) {
            // MSG_DONTWAIT keeps a full system buffer from blocking the thread, and MSG_NOSIGNAL
            // makes a closed peer an error code instead of a SIGPIPE, which by default ends the
            // process.
            const ssize_t n = ::send(int(fd), bytes.constData() + sent, std::size_t(bytes.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return; // a broken connection: its read side reports the end
            else
                break;
        }
    }
#endif
    // If the system took 600 of 1000 bytes before reporting EAGAIN, the last 400 go to the socket.
    // That can split a frame, so later output must not overtake them.
    if (sent < bytes.size())
        m_tcp->write(bytes.constData() + sent, bytes.size() - sent);
    m_held = m_tcp->bytesToWrite();
}

void Conn::close()
{
    if (m_closing)
        return;
    // What was sent goes before the close frame.
    flushOutbox();
    // The flush has to come first because onDone clears m_outbox. The flag is set before the
    // socket closes, since closing can emit signals that lead back into this object.
    m_closing = true;
    m_proveTimer.stop();
    m_socket->close();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
    else
        m_hardClose.start(kHardCloseMs);
    onDone();
}

void Conn::abort()
{
    // Set first because aborting the socket can emit disconnected at once and run onDone from
    // within this call; the run below then reports nothing more.
    m_closing = true;
    m_outbox.clear();
    m_proveTimer.stop();
    m_hardClose.stop();
    m_socket->abort();
    onDone();
    deleteLater();
}

// Can run several times for one connection, since close, abort and the socket's signals each call
// it. The clearing can be repeated, and releaseBacklog gives back zero the second time. m_done
// limits connectionEnded to one call, and to none once markReplaced has set it.
void Conn::onDone()
{
    m_closing = true;
    m_outbox.clear();
    m_proveTimer.stop();
    m_helloPending = false;
    m_helloFrame = Frame();
    m_backlog.clear();
    releaseBacklog();
    m_server.release(this);
    if (m_done)
        return;
    m_done = true;
    m_server.connectionEnded(this);
}

void Conn::onData(const QString &message)
{
    if (m_closing)
        return;
    if (m_helloPending) {
        // Handled in order once the hello is through; an agent that will not
        // wait for its configuration is cut off.
        m_lastActivity = Clock::nowMs();
        // The hello counts towards the held bytes but not towards the 64 messages. The message
        // count is tested first, so a message past it reserves no bytes.
        if (m_backlog.size() >= kMaxBacklog || !holdBytes(message))
            close();
        else
            m_backlog.append(message);
        return;
    }
    try {
        m_lastActivity = Clock::nowMs();
        const std::optional<Frame> frame = Frame::decode(message);
        // Agent frames are marked "a" and the server's own "h", so a frame echoed back is refused
        // like one that does not decode.
        if (!frame || frame->f != QLatin1String("a")) {
            close();
            return;
        }
        if (m_sessionKey)
            afterHandshake(*frame);
        else
            beforeHandshake(*frame, message);
    } catch (const std::exception &e) {
        qWarning("agent connection: %s", e.what());
        close();
    } catch (...) {
        close();
    }
}

void Conn::beforeHandshake(const Frame &frame, const QString &message)
{
    // The connection ends with the pairing's answer; nothing else counts now.
    if (m_pairing)
        return;
    if (frame.y == QLatin1String("pair")) {
        pairing(frame);
        return;
    }
    // The agent is looked up and its hello checked in the server's turn, so
    // that a hall full of PCs starting at once does not hold the UI thread in
    // one go. What comes meanwhile waits.
    if (!holdBytes(message)) {
        close();
        return;
    }
    m_helloPending = true;
    m_helloFrame = frame;
    m_server.queueHello(this);
}

bool Conn::holdBytes(const QString &message)
{
    // A message counts by its UTF-16 size: 1000 code units are 2000 bytes. This connection's own
    // limit is tested first, so a message past it asks nothing of the shared reserve.
    const qint64 bytes = qint64(message.size()) * qint64(sizeof(QChar));
    if (m_backlogBytes + bytes > m_server.m_options.maxBacklogBytes || !m_server.reserveBacklog(bytes))
        return false;
    m_backlogBytes += bytes;
    return true;
}

void Conn::releaseBacklog()
{
    m_server.releaseBacklog(std::exchange(m_backlogBytes, 0));
}

void Conn::completeHello()
{
    // The connection may have ended between queueHello and this turn; onDone has then cleared the
    // flag.
    if (!m_helloPending || m_closing)
        return;
    m_helloPending = false;
    const Frame frame = std::exchange(m_helloFrame, Frame());
    // The backlog is handled below, or dropped with the connection.
    releaseBacklog();
    AgentHost &host = m_server.host();
    std::optional<AgentIdentity> identity;
    try {
        if (frame.a)
            identity = host.identity(*frame.a);
    } catch (const std::exception &e) {
        qWarning("agent identity: %s", e.what());
        close();
        return;
    }
    if (!identity || frame.y != QLatin1String("hello")) {
        unsigned_(QStringLiteral("fatal"), 1, Json{{"reason", "unknown-agent"}});
        close();
        return;
    }
    // The challenge sent in "welcome" goes into the key, which ties the hello's signature to this
    // connection as well as to the agent's secret and id.
    const QByteArray key = deriveSessionKey(identity->secret, m_challenge, identity->agentId);
    // The signature is checked before the number, so a frame that fails it does not touch
    // m_inbound.
    if (!frame.verify(key) || !m_inbound.accept(frame.s)) {
        close();
        return;
    }
    m_proveTimer.stop();
    // Key and id must be set before the sends below: send does nothing without the key and writes
    // the id into the frame.
    m_sessionKey = key;
    m_agentId = identity->agentId;
    m_server.authenticated(this);
    try {
        send(QStringLiteral("config"), m_server.configPayload());
        send(QStringLiteral("state"), host.stateFor(*m_agentId).toJson());
        // The sends above can pass the unsent limit and abort; the agent would then be reported
        // online after connectionEnded.
        if (!m_closing)
            host.onPresence(*m_agentId, true, frame.d);
    } catch (const std::exception &e) {
        qWarning("agent hello: %s", e.what());
        close();
        return;
    }
    // Moved out first because handling a message can end the connection, and onDone clears
    // m_backlog, which the loop would otherwise still be walking.
    const QStringList backlog = std::exchange(m_backlog, QStringList());
    for (const QString &message : backlog) {
        if (m_closing)
            break;
        onData(message);
    }
}

void Conn::pairing(const Frame &frame)
{
    if (!m_server.allowAttempt(m_remoteAddress)) {
        unsigned_(QStringLiteral("pairFail"), 1, Json{{"message", JsonRead::str(kTooManyAttempts)}});
        close();
        return;
    }
    const QString code = textMember(frame.d, "code").trimmed();
    const QString machineId = textMember(frame.d, "machineId");
    QString name = textMember(frame.d, "name").trimmed();
    if (name.isEmpty())
        name = kDefaultPcName;

    // The host may answer after this object is gone, so the callback holds a QPointer and checks
    // it first.
    QPointer<Conn> self(this);
    auto answer = [self](const std::optional<PairResult> &result) {
        if (!self || self->m_closing)
            return;
        if (!result) {
            self->unsigned_(QStringLiteral("pairFail"), 1, Json{{"message", JsonRead::str(kWrongCode)}});
        } else {
            self->m_paired = true;
            self->unsigned_(QStringLiteral("paired"), 1,
                            Json{{"agentId", JsonRead::str(result->agentId)},
                                 {"secret", JsonRead::str(result->secret)},
                                 {"device", result->device ? JsonRead::str(*result->device) : Json()}});
        }
        self->close();
    };
    // A code shorter than 4 characters after trimming, such as " 123 ", is answered as wrong
    // without asking the host.
    if (code.size() < 4 || machineId.isEmpty()) {
        answer(std::nullopt);
        return;
    }
    m_pairing = true;
    // Shared by the callback and the catch below: the first to flip it answers. If the host calls
    // back and then throws, no second answer follows.
    auto answered = std::make_shared<bool>(false);
    try {
        m_server.host().pair(code, machineId, name, [answer, answered](std::optional<PairResult> result) {
            if (std::exchange(*answered, true))
                return;
            try {
                answer(result);
            } catch (...) {
            }
        });
    } catch (...) {
        if (!std::exchange(*answered, true))
            answer(std::nullopt);
    }
}

void Conn::afterHandshake(const Frame &frame)
{
    // A frame without an agent id fails too, since an empty optional differs from m_agentId. The
    // number is accepted only after the signature verifies.
    if (!frame.verify(*m_sessionKey) || !m_inbound.accept(frame.s) || frame.a != m_agentId) {
        close();
        return;
    }
    const QString &type = frame.y;
    if (type == QLatin1String("ping")) {
        Json payload = Json::object();
        if (const auto t = JsonRead::integer(JsonRead::member(frame.d, "t")))
            payload["t"] = *t;
        send(QStringLiteral("pong"), payload);
    } else if (type == QLatin1String("login")) {
        login(frame);
    } else if (type == QLatin1String("logout")) {
        logout();
    } else if (type == QLatin1String("event")) {
        const QString kind = textMember(frame.d, "kind");
        Json data = Json::object();
        // Missing or null data becomes an empty object; data of another type, such as [1], drops
        // the event without closing the connection.
        if (const Json *d = JsonRead::member(frame.d, "data"); d && !d->is_null()) {
            if (!d->is_object())
                return;
            data = *d;
        }
        m_server.host().onAgentEvent(*m_agentId, kind, data);
    }
}

void Conn::login(const Frame &frame)
{
    const QString agentId = *m_agentId;
    const std::optional<QString> requestId = frame.r;
    AgentHost &host = m_server.host();

    std::optional<CustomerTicketData> ticket;
    try {
        // An exception means the check itself failed and is answered with "error"; an empty result
        // means a refused ticket and is answered with "bad-ticket", after which the state is
        // pushed.
        ticket = host.acceptTicket(textMember(frame.d, "ticket"));
    } catch (const std::exception &e) {
        qWarning("agent login: %s", e.what());
        send(QStringLiteral("loginResult"), LoginResult::fail(QStringLiteral("error"), kLoginError).toJson(), requestId);
        return;
    }
    if (!ticket) {
        send(QStringLiteral("loginResult"), LoginResult::fail(QStringLiteral("bad-ticket"), kBadTicket).toJson(),
             requestId);
        m_server.pushState(agentId);
        return;
    }

    QPointer<Conn> self(this);
    auto answered = std::make_shared<bool>(false);
    // May run at once, later or from the catch blocks below, and only the first call counts. An
    // empty result is sent as "error" with no state push; a given one is sent as it stands, and
    // the state is pushed after it.
    auto answer = [self, agentId, requestId, answered](const std::optional<LoginResult> &result) {
        if (std::exchange(*answered, true))
            return;
        // The connection may have ended while the login waited.
        if (!self || self->m_closing)
            return;
        try {
            if (!result) {
                self->send(QStringLiteral("loginResult"),
                           LoginResult::fail(QStringLiteral("error"), kLoginError).toJson(), requestId);
                return;
            }
            self->send(QStringLiteral("loginResult"), result->toJson(), requestId);
            if (self)
                self->m_server.pushState(agentId);
        } catch (...) {
        }
    };
    try {
        host.customerLogin(agentId, *ticket, answer);
    } catch (const std::exception &e) {
        qWarning("agent login: %s", e.what());
        answer(std::nullopt);
    } catch (...) {
        answer(std::nullopt);
    }
}

void Conn::logout()
{
    const QString agentId = *m_agentId;
    QPointer<Conn> self(this);
    auto answered = std::make_shared<bool>(false);
    // No reply frame is sent for a logout, only the pushed state. The catch blocks call done as
    // well, so a logout that throws still pushes it.
    auto done = [self, agentId, answered] {
        if (std::exchange(*answered, true) || !self || self->m_closing)
            return;
        try {
            self->m_server.pushState(agentId);
        } catch (...) {
        }
    };
    try {
        m_server.host().logout(agentId, done);
    } catch (const std::exception &e) {
        qWarning("agent logout: %s", e.what());
        done();
    } catch (...) {
        done();
    }
}
