/*
 * Runs GET requests and turns each outcome into one Result. The time-out and the size cap only set
 * a flag and abort the reply; the finished handler then builds the Result, so there is one place
 * that calls back. close() cuts the replies off from that handler before it aborts them.
 */
#include "core/http_fetch.h"

#include "core/safe_call.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

std::optional<nlohmann::ordered_json> HttpFetch::Result::jsonObject() const
{
    if (status != 200 || body.isEmpty())
        return std::nullopt;
    // Parsing with exceptions off gives a discarded value for malformed text. Valid JSON that is
    // not an object, such as [1], is refused as well.
    auto value = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

HttpFetch::HttpFetch(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

HttpFetch::~HttpFetch()
{
    close();
}

void HttpFetch::close()
{
    m_closed = true;
    // The list is emptied first and each reply is disconnected before abort(), which emits
    // finished() at once and would otherwise run the callback.
    const auto replies = std::exchange(m_replies, {});
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (!reply)
            continue;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpFetch::get(const Request &request, QObject *context, std::function<void(Result)> done)
{
    if (m_closed)
        return;
    ContextCallback<Result> callback(context, std::move(done));
    QNetworkRequest r(request.url);
    for (const auto &[name, value] : request.headers)
        r.setRawHeader(name, value);
    QNetworkReply *reply = m_network->get(r);
    m_replies.append(reply);

    struct State
    {
        bool timedOut = false;
        bool tooLarge = false;
        QByteArray body;
    };
    auto state = std::make_shared<State>();
    // The timer belongs to the reply and goes away with it. It is not restarted when data comes,
    // so it limits the whole request.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    timer->start(request.timeout);

    const qint64 maxBytes = request.maxBytes;
    // Read as it comes, so a cap stops a large body early.
    connect(reply, &QNetworkReply::readyRead, this, [reply, state, maxBytes] {
        state->body += reply->readAll();
        // With a cap of 2000, a body of 2000 bytes passes and one of 2001 is dropped. The flag
        // must be set before abort(), as finished() runs inside it.
        if (maxBytes >= 0 && state->body.size() > maxBytes) {
            state->tooLarge = true;
            state->body.clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, timer, state, callback] {
        timer->stop();
        m_replies.removeAll(reply);
        reply->deleteLater();
        Result result;
        // The flags come first, since an aborted reply may already carry a status such as 200.
        if (state->timedOut) {
            result.error = QStringLiteral("time-out");
        } else if (state->tooLarge) {
            result.error = QStringLiteral("body too large");
        } else {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A 404 is an answer too: it gives its status and body, and no error text.
            if (status.isValid()) {
                result.status = status.toInt();
                state->body += reply->readAll();
                result.body = std::move(state->body);
            } else {
                result.error = reply->errorString();
            }
        }
        callback("HttpFetch", std::move(result));
    });
}
