/*
 * Speaks the client side of WebSocket over one QTcpSocket: it sends the HTTP upgrade, checks the
 * answer, then turns bytes into messages and back. open() resets the state and starts connecting,
 * the connected handler writes the request, and onReadyRead() gathers bytes until the answer's
 * head is whole. From then on m_open is true and parseFrames() cuts frames from m_buffer, joins
 * fragments in m_message and emits the result. Outgoing messages, pongs and close frames all go
 * through sendFrame(), while m_closeSent and m_closedEmitted keep the close frame and the closed()
 * signal from repeating within a connection.
 */
#include "tools/test_agent/ws_client.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cstring>

namespace {

const QByteArray kGuid = QByteArrayLiteral("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        out[i] = char(QRandomGenerator::global()->bounded(256));
    return out;
}

} // namespace

WsClient::WsClient(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &WsClient::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        m_open = false;
        // The disconnected and error handlers can both run for one connection; whichever comes
        // first sets the flag and emits.
        if (!std::exchange(m_closedEmitted, true))
            emit closed();
    });
    // A connection attempt that fails never emits disconnected, so closed() has to come from here.
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_open = false;
            if (!std::exchange(m_closedEmitted, true))
                emit closed();
        }
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        const QByteArray hostLine = m_socket.peerName().isEmpty()
                                        ? m_socket.peerAddress().toString().toLatin1()
                                        : m_socket.peerName().toLatin1();
        QByteArray request = "GET " + m_path + " HTTP/1.1\r\nHost: " + hostLine + ':'
                             + QByteArray::number(m_socket.peerPort()) + "\r\n";
        m_key = randomBytes(16).toBase64();
        if (m_upgrade) {
            request += "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key
                       + "\r\nSec-WebSocket-Version: 13\r\n";
        }
        request += "\r\n";
        m_socket.write(request);
    });
}

WsClient::~WsClient()
{
    // abort() can emit disconnected, and its handler would then emit closed() from an object being
    // destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

void WsClient::open(const QHostAddress &host, quint16 port, const QHostAddress &source, const QByteArray &path,
                    bool upgrade)
{
    // Leftovers of an earlier connection would otherwise be read as the start of the new answer.
    m_buffer.clear();
    m_message.clear();
    m_answerLine.clear();
    m_open = false;
    m_closeSent = false;
    m_closedEmitted = false;
    m_upgrade = upgrade;
    m_path = path;
    m_socket.abort();
    // To Qt 0 means no limit; with 1 it holds a single byte and leaves the rest in the kernel.
    m_socket.setReadBufferSize(m_reading ? 0 : 1);
    m_socket.bind(source.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : source, 0);
    // Set after bind(), which creates the native socket, and before connecting, so the size
    // already counts in the TCP handshake.
    if (m_receiveBuffer > 0)
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, m_receiveBuffer);
    m_socket.connectToHost(host, port);
}

void WsClient::sendText(const QByteArray &utf8)
{
    sendFrame(0x1, utf8);
}

void WsClient::sendBinary(const QByteArray &bytes)
{
    sendFrame(0x2, bytes);
}

void WsClient::sendRaw(const QByteArray &bytes)
{
    m_socket.write(bytes);
}

void WsClient::close()
{
    if (m_open && !m_closeSent) {
        m_closeSent = true;
        // The bytes 03 e8 are 1000, the normal closure status. disconnectFromHost() writes out
        // pending data before it closes, so this frame still leaves.
        sendFrame(0x8, QByteArray("\x03\xe8", 2));
    }
    m_socket.disconnectFromHost();
}

void WsClient::abort()
{
    m_open = false;
    m_socket.abort();
}

void WsClient::setReading(bool on)
{
    m_reading = on;
    m_socket.setReadBufferSize(on ? 0 : 1);
    // Bytes that arrived during the pause may bring no further readyRead, so they are fetched by
    // hand.
    if (on)
        onReadyRead();
}

void WsClient::sendFrame(int opcode, const QByteArray &payload)
{
    QByteArray frame;
    // The longest header is 14 bytes: 2 fixed, 8 of length, 4 of mask.
    frame.reserve(payload.size() + 14);
    frame.append(char(0x80 | opcode));
    const quint64 n = quint64(payload.size());
    // Lengths up to 125 fit the second byte; 300 is sent as 126, then 01 2c.
    if (n < 126) {
        frame.append(char(0x80 | n));
    } else if (n < 65536) {
        frame.append(char(0x80 | 126));
        frame.append(char(n >> 8));
        frame.append(char(n & 0xff));
    } else {
        frame.append(char(0x80 | 127));
        for (int i = 7; i >= 0; --i)
            frame.append(char((n >> (8 * i)) & 0xff));
    }
    const QByteArray mask = randomBytes(4);
    frame.append(mask);
    const qsizetype start = frame.size();
    frame.append(payload);
    char *p = frame.data() + start;
    for (qsizetype i = 0; i < payload.size(); ++i)
        p[i] = char(p[i] ^ mask[i % 4]);
    m_socket.write(frame);
}

void WsClient::onReadyRead()
{
    if (!m_reading)
        return;
    m_buffer.append(m_socket.readAll());
    if (!m_open) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        m_answerLine = head.left(head.indexOf("\r\n") < 0 ? head.size() : head.indexOf("\r\n"));
        // The server proves it understood the upgrade by returning the Base64 SHA-1 of our key
        // plus the fixed GUID.
        const QByteArray accept =
            QCryptographicHash::hash(m_key + kGuid, QCryptographicHash::Sha1).toBase64();
        if (!m_answerLine.contains(" 101 ") || !head.contains(accept)) {
            emit refused(m_answerLine);
            m_socket.disconnectFromHost();
            return;
        }
        // Set before opened(), so that slots see an open socket. Frames that came along with the
        // head are still in m_buffer and are parsed below.
        m_open = true;
        emit opened();
    }
    parseFrames();
}

void WsClient::parseFrames()
{
    // A frame is removed only once it is whole; every early return leaves m_buffer untouched for
    // the next read. An unmasked 300-byte payload has 126, 01, 2c after its first byte, giving n =
    // 256 + 44 and at = 4, so it waits for 304 bytes.
    while (m_open || !m_buffer.isEmpty()) {
        if (m_buffer.size() < 2)
            return;
        const auto *b = reinterpret_cast<const uchar *>(m_buffer.constData());
        const bool fin = b[0] & 0x80;
        const int opcode = b[0] & 0x0f;
        const bool masked = b[1] & 0x80;
        quint64 n = b[1] & 0x7f;
        qsizetype at = 2;
        if (n == 126) {
            if (m_buffer.size() < 4)
                return;
            n = (quint64(b[2]) << 8) | b[3];
            at = 4;
        } else if (n == 127) {
            if (m_buffer.size() < 10)
                return;
            n = 0;
            for (int i = 0; i < 8; ++i)
                n = (n << 8) | b[2 + i];
            at = 10;
        }
        QByteArray mask;
        if (masked) {
            if (m_buffer.size() < at + 4)
                return;
            mask = m_buffer.mid(at, 4);
            at += 4;
        }
        if (quint64(m_buffer.size() - at) < n)
            return;
        QByteArray payload = m_buffer.mid(at, qsizetype(n));
        m_buffer.remove(0, at + qsizetype(n));
        if (masked)
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ mask[i % 4]);

        if (opcode == 0x8) {
            if (!m_closeSent) {
                m_closeSent = true;
                // Echoes the status code, the first two bytes of the payload, unless our own close
                // frame went out before.
                sendFrame(0x8, payload.left(2));
            }
            m_open = false;
            m_socket.disconnectFromHost();
            return;
        }
        // Control frames may arrive between the fragments of a message, so they are handled
        // without touching m_message.
        if (opcode == 0x9) {
            sendFrame(0xA, payload);
            continue;
        }
        if (opcode == 0xA)
            continue;
        // A continuation frame has opcode 0 and keeps the type of the first fragment: text "He"
        // without fin, then "llo" with it, gives one text "Hello".
        if (opcode == 0x1 || opcode == 0x2)
            m_messageOpcode = opcode;
        m_message.append(payload);
        if (!fin)
            continue;
        const QByteArray message = std::exchange(m_message, QByteArray());
        if (m_messageOpcode == 0x1)
            emit textReceived(message);
        else
            emit binaryReceived(message);
    }
}
