/*
 * Answers HTTP requests on loopback sockets, driven by Qt's event loop. Arriving bytes collect in
 * a buffer per connection; process() cuts whole requests out of it, dispatch() picks a scripted
 * answer or the route's handler, and write() sends the result. Scripts, delays and counts share
 * one text key of method and pattern, which also labels matched requests in the log. A connection
 * marked busy has an answer outstanding and takes no further request until the mark is cleared.
 */
#include "tools/cloud_standin/http_standin_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Checked only while the end of the head has not arrived; past it the client gets 431.
constexpr qsizetype maxHeadBytes = 64 * 1024;
constexpr qsizetype maxBodyBytes = 4 * 1024 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Empty parts are dropped from patterns and request paths alike, so "/a//b/" matches the route
// "/a/b".
QStringList segmentsOf(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

nlohmann::json HttpRequest::json() const
{
    if (body.isEmpty())
        return nullptr;
    // The last argument turns exceptions off: a malformed body comes back as a discarded value,
    // which becomes null below.
    auto value = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    return value.is_discarded() ? nlohmann::json(nullptr) : value;
}

QString HttpRequest::bearerToken() const
{
    // process() stores header names in lower case, so the lookup must use lower case too. The
    // "Bearer " prefix itself is compared with its case.
    const QByteArray value = headers.value("authorization");
    if (!value.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(value.mid(7)).trimmed();
}

HttpResponse HttpResponse::json(int status, const nlohmann::json &value)
{
    HttpResponse r;
    r.status = status;
    // The replace handler puts a substitute character for invalid UTF-8, where the default one
    // would throw.
    r.body = QByteArray::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return r;
}

HttpResponse HttpResponse::html(int status, const QByteArray &page)
{
    HttpResponse r;
    r.status = status;
    r.body = page;
    r.contentType = "text/html; charset=utf-8";
    return r;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse r;
    r.status = status;
    return r;
}

HttpResponse HttpResponse::hangUp()
{
    HttpResponse r;
    r.hang = true;
    return r;
}

HttpResponse HttpResponse::dropConnection()
{
    HttpResponse r;
    r.drop = true;
    return r;
}

HttpStandinServer::HttpStandinServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpStandinServer::onNewConnection);
}

// Cuts the sockets' signals to this object first, so none of the connection lambdas runs while
// m_connections is being torn down.
HttpStandinServer::~HttpStandinServer()
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        it.key()->disconnect(this);
}

bool HttpStandinServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 HttpStandinServer::port() const
{
    return m_server->serverPort();
}

QString HttpStandinServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// The pattern goes in as written. dispatch() rebuilds it with one leading slash and no empty
// segments, so script(), setDelay() and count() must be given that form: "/a/b", not "/a/b/".
QString HttpStandinServer::keyOf(const QByteArray &method, const QString &pattern)
{
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + pattern;
}

void HttpStandinServer::route(const QByteArray &method, const QString &pattern, Handler handler)
{
    const QByteArray verb = method.toUpper();
    const QStringList segments = segmentsOf(pattern);
    for (auto &r : m_routes) {
        // Placeholder names count here: "/a/{id}" and "/a/{name}" are two routes. A replaced
        // handler keeps its place in the table, and with it its precedence.
        if (r.method == verb && r.segments == segments) {
            r.handler = std::move(handler);
            return;
        }
    }
    m_routes.push_back(Route{verb, segments, std::move(handler)});
}

void HttpStandinServer::script(const QByteArray &method, const QString &pattern, HttpResponse response, int times)
{
    m_scripts[keyOf(method, pattern)].push_back(Script{std::move(response), times});
}

void HttpStandinServer::setDelay(const QByteArray &method, const QString &pattern, int delayMs)
{
    m_delays[keyOf(method, pattern)] = delayMs;
}

// Routes, counts and the log stay as they are.
void HttpStandinServer::clearScripts()
{
    m_scripts.clear();
    m_delays.clear();
    m_delayAll = 0;
}

int HttpStandinServer::count(const QByteArray &method, const QString &pattern) const
{
    const auto it = m_counts.find(keyOf(method, pattern));
    return it == m_counts.end() ? 0 : it->second;
}

std::optional<HttpRequest> HttpStandinServer::lastRequest(const QByteArray &method, const QString &pattern) const
{
    const QString key = keyOf(method, pattern);
    // Walks backwards to find the newest entry first. A request without a route is logged under
    // its own path, so it can be found by that path.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return std::nullopt;
}

void HttpStandinServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The entry must exist before the signals are connected, because process() ignores a
        // socket it does not find here.
        m_connections.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { process(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

// Runs when bytes arrive and again after a delayed answer. Each pass takes one whole request off
// the front of the buffer, so requests sent back to back are answered in order.
void HttpStandinServer::process(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer.append(socket->readAll());

    while (true) {
        // Looked up afresh on each pass, since the handler and the write of the previous pass may
        // have changed the hash.
        it = m_connections.find(socket);
        if (it == m_connections.end() || it->busy)
            return;
        QByteArray &buffer = it->buffer;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > maxHeadBytes)
                write(socket, HttpResponse::empty(431), true);
            return;
        }
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3) {
            write(socket, HttpResponse::empty(400), true);
            return;
        }
        HttpRequest request;
        request.method = requestLine[0].toUpper();
        const QUrl target(QString::fromLatin1(requestLine[1]));
        request.path = target.path(QUrl::FullyEncoded);
        request.query = QUrlQuery(target.query(QUrl::FullyEncoded));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a name before the colon are skipped; when a header is repeated, the
            // last value stays.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Only Content-Length tells where a body ends here, so chunked bodies are refused with
        // 411.
        if (request.headers.contains("transfer-encoding")) {
            write(socket, HttpResponse::empty(411), true);
            return;
        }
        bool ok = true;
        const qsizetype length = request.headers.value("content-length", "0").toLongLong(&ok);
        if (!ok || length < 0 || length > maxBodyBytes) {
            write(socket, HttpResponse::empty(413), true);
            return;
        }
        // The body is incomplete: nothing is consumed, and the head is parsed again when more
        // bytes come. A head of 100 bytes with a length of 20 needs 124, the 4 being the blank
        // line.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);

        const bool close = request.headers.value("connection").toLower() == "close"
                           || requestLine[2].trimmed() == "HTTP/1.0";
        HttpResponse response = dispatch(request);
        if (response.drop) {
            // The entry and the connections go before abort(), which emits disconnected and would
            // otherwise run the clean-up lambda as well.
            m_connections.remove(socket);
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            return;
        }
        if (response.hang) {
            // The socket stays open and its later bytes only pile up in the buffer, until the
            // client disconnects.
            it->busy = true;
            return;
        }
        if (response.stallAfter >= 0) {
            // The connection takes no further requests.
            it->busy = true;
            write(socket, response, false);
            return;
        }
        if (response.delayMs > 0) {
            it->busy = true;
            // The guard turns null if the socket is deleted during the wait; the lookup in
            // m_connections also catches one that is disconnected but not deleted yet.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(response.delayMs, this, [this, guard, response, close] {
                if (!guard || !m_connections.contains(guard))
                    return;
                m_connections[guard].busy = false;
                write(guard, response, close);
                // Requests that arrived during the wait were only buffered, so the loop has to be
                // started again for them.
                if (!close)
                    process(guard);
            });
            return;
        }
        write(socket, response, close);
        if (close)
            return;
    }
}

HttpResponse HttpStandinServer::dispatch(HttpRequest &request)
{
    // Segments are split before they are decoded, so an encoded "/" stays inside its segment.
    QStringList segments = segmentsOf(request.path);
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toLatin1());
    const Route *match = nullptr;
    // The first fitting route in order of registration wins: with "/a/{id}" added before
    // "/a/list", a request for "/a/list" goes to the former with "list" as its parameter.
    for (const auto &r : m_routes) {
        if (r.method != request.method || r.segments.size() != segments.size())
            continue;
        QStringList params;
        bool fits = true;
        for (qsizetype i = 0; i < segments.size() && fits; ++i) {
            const QString &want = r.segments[i];
            if (want.startsWith(QLatin1Char('{')) && want.endsWith(QLatin1Char('}')))
                params.append(segments[i]);
            else
                fits = want == segments[i];
        }
        if (fits) {
            match = &r;
            request.params = params;
            break;
        }
    }
    if (!match) {
        m_log.emplace_back(keyOf(request.method, request.path), request);
        return HttpResponse::json(404, {{"statusCode", 404}, {"message", "Not Found"}});
    }

    // Built from the pattern, not the path, so "/gamenets/7" is counted under "GET
    // /gamenets/{id}". Count and log come before the answer, so a handler that throws still leaves
    // its trace.
    const QString key = keyOf(match->method, QLatin1Char('/') + match->segments.join(QLatin1Char('/')));
    ++m_counts[key];
    m_log.emplace_back(key, request);

    HttpResponse response;
    auto scripts = m_scripts.find(key);
    if (scripts != m_scripts.end() && !scripts->second.empty()) {
        Script &next = scripts->second.front();
        // Copied before the erase below, which destroys the entry. With times = 2 the count goes
        // 2, 1, 0 and the entry leaves after the second answer; a count of 0 or less from the
        // start never runs out.
        response = next.response;
        if (next.times > 0 && --next.times == 0)
            scripts->second.erase(scripts->second.begin());
    } else {
        // An exception from a handler becomes a 500 here and does not travel on into the event
        // loop.
        try {
            response = match->handler(request);
        } catch (...) {
            response = HttpResponse::json(500, {{"statusCode", 500}, {"message", "Internal server error"}});
        }
    }
    // The answer's own delay comes first, then the route's, then the general one. A route delay of
    // 0 therefore exempts the route from the general delay.
    if (const auto delay = m_delays.find(key); delay != m_delays.end() && response.delayMs == 0)
        response.delayMs = delay->second;
    else if (response.delayMs == 0)
        response.delayMs = m_delayAll;
    return response;
}

void HttpStandinServer::write(QTcpSocket *socket, const HttpResponse &response, bool close)
{
    // Without a length the client can tell the end of the body only by the close.
    close = close || response.noLength;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    if (!response.noLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    socket->write(head);
    // Content-Length above states the whole body even when it is cut short: 100 bytes with
    // stallAfter = 10 announce 100 and send 10, so the client keeps waiting.
    socket->write(response.stallAfter >= 0 ? response.body.left(response.stallAfter) : response.body);
    // Pending bytes are still sent before the socket closes.
    if (close)
        socket->disconnectFromHost();
}
