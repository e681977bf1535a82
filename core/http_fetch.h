#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// A small HTTP client of a service's own, apart from the API client: GET
// requests without a token, a time-out for the whole answer and a cap on the
// body. close() aborts what runs and drops its callbacks, so nothing reaches a
// service after it closed.
class HttpFetch : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        std::chrono::milliseconds timeout{20000};
        // A body growing past this many bytes fails the request (-1: no cap).
        qint64 maxBytes = -1;
    };

    struct Result
    {
        // The answer's status; 0 when no answer came (error says why).
        int status = 0;
        QByteArray body;
        QString error;

        // The body of a 200 answer as a JSON object, else none.
        std::optional<nlohmann::ordered_json> jsonObject() const;
    };

    explicit HttpFetch(QObject *parent = nullptr);
    ~HttpFetch() override;

    // done runs on the UI thread unless the context is gone or close() ran.
    void get(const Request &request, QObject *context, std::function<void(Result)> done);
    // Aborts the running requests without calling them back; later calls fail
    // at once (without their callbacks).
    void close();
    bool isClosed() const { return m_closed; }
    // Requests running now.
    int running() const { return int(m_replies.size()); }

private:
    QNetworkAccessManager *m_network = nullptr;
    QList<QPointer<QNetworkReply>> m_replies;
    bool m_closed = false;
};
