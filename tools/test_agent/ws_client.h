#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

// A small WebSocket client over a TCP socket of its own, so that it can
// connect from a chosen source address, stop reading, and send what a correct
// client never would (binary, oversized or raw bytes).
class WsClient : public QObject
{
    Q_OBJECT

public:
    explicit WsClient(QObject *parent = nullptr);
    ~WsClient() override;

    // Connects from `source` (any address when null) to host:port and asks for
    // the upgrade at `path`. With upgrade off, sends a plain GET instead.
    void open(const QHostAddress &host, quint16 port, const QHostAddress &source = QHostAddress(),
              const QByteArray &path = "/agent", bool upgrade = true);
    bool isOpen() const { return m_open; }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QHostAddress localAddress() const { return m_socket.localAddress(); }

    // One masked message, as a single frame.
    void sendText(const QByteArray &utf8);
    void sendBinary(const QByteArray &bytes);
    // Bytes straight onto the socket.
    void sendRaw(const QByteArray &bytes);
    // A close frame, then the socket closes once the server answers.
    void close();
    void abort();

    // With reading off nothing more is taken from the socket, so the kernel's
    // buffers and then the server's fill up.
    void setReading(bool on);
    // The kernel receive buffer (before open; small values make a slow peer).
    void setReceiveBuffer(int bytes) { m_receiveBuffer = bytes; }

    // The status line of the server's HTTP answer.
    const QByteArray &answerLine() const { return m_answerLine; }

signals:
    void opened();
    void textReceived(const QByteArray &utf8);
    void binaryReceived(const QByteArray &bytes);
    // The HTTP answer was not a switch to WebSocket.
    void refused(const QByteArray &statusLine);
    void closed();

private:
    void onReadyRead();
    void parseFrames();
    void sendFrame(int opcode, const QByteArray &payload);

    QTcpSocket m_socket;
    QByteArray m_path;
    QByteArray m_key;
    QByteArray m_buffer;
    QByteArray m_message;
    int m_messageOpcode = 0;
    QByteArray m_answerLine;
    bool m_upgrade = true;
    bool m_open = false;
    bool m_reading = true;
    bool m_closeSent = false;
    bool m_closedEmitted = false;
    int m_receiveBuffer = 0;
};
