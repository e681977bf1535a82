#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

// One request as the server read it.
struct HttpRequest
{
    QByteArray method;
    QString path;             // without the query, as sent (percent-encoded)
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QStringList params;       // values of the route's {name} segments, in order

    // The body as JSON; null when it is empty or not JSON.
    nlohmann::json json() const;
    // The bearer token of the Authorization header, or empty.
    QString bearerToken() const;
};

// One answer. `delayMs` holds it back; `hang` never answers; `drop` closes
// the connection without answering; `stallAfter` sends the head and that many
// bytes of the body, then nothing more; `noLength` sends no Content-Length and
// ends the body by closing the connection.
struct HttpResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool hang = false;
    bool drop = false;
    qsizetype stallAfter = -1;
    bool noLength = false;

    static HttpResponse json(int status, const nlohmann::json &value);
    static HttpResponse html(int status, const QByteArray &page);
    static HttpResponse empty(int status);
    static HttpResponse hangUp();
    static HttpResponse dropConnection();
};

// A small HTTP/1.1 server on a loopback port for the cloud stand-in: a table
// of routes ("GET /brax/gamenets", "GET /gamenets/{id}"), answers scripted per
// route for the next requests, delays, and a count of requests per route.
class HttpStandinServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpStandinServer(QObject *parent = nullptr);
    ~HttpStandinServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Adds or replaces the handler of a method and a path pattern; a segment
    // written {name} matches any one segment.
    void route(const QByteArray &method, const QString &pattern, Handler handler);

    // The next `times` requests of the route get this answer instead of the
    // handler's (times < 0: every request from now on).
    void script(const QByteArray &method, const QString &pattern, HttpResponse response, int times = 1);
    // Every answer of the route is held back this long.
    void setDelay(const QByteArray &method, const QString &pattern, int delayMs);
    // Every answer of a route without a delay of its own is held back this long.
    void setDelayAll(int delayMs) { m_delayAll = delayMs; }
    // Forgets scripts and delays.
    void clearScripts();

    // Requests that reached the route (answered or not).
    int count(const QByteArray &method, const QString &pattern) const;
    // Every request, in arrival order, with "METHOD pattern" as key.
    const std::vector<std::pair<QString, HttpRequest>> &log() const { return m_log; }
    std::optional<HttpRequest> lastRequest(const QByteArray &method, const QString &pattern) const;

private:
    struct Route
    {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    struct Script
    {
        HttpResponse response;
        int times = 1;
    };
    struct Connection
    {
        QByteArray buffer;
        bool busy = false;
    };

    static QString keyOf(const QByteArray &method, const QString &pattern);
    void onNewConnection();
    void process(QTcpSocket *socket);
    HttpResponse dispatch(HttpRequest &request);
    void write(QTcpSocket *socket, const HttpResponse &response, bool close);

    QTcpServer *m_server = nullptr;
    std::vector<Route> m_routes;
    std::map<QString, std::vector<Script>> m_scripts;
    std::map<QString, int> m_delays;
    int m_delayAll = 0;
    std::map<QString, int> m_counts;
    std::vector<std::pair<QString, HttpRequest>> m_log;
    QHash<QTcpSocket *, Connection> m_connections;
};
