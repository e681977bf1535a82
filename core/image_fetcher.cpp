/*
 * Fetches pictures and shares the work between callers: a finished address is answered from
 * m_done, a running one gains another waiter, and only the first caller starts a request. Success
 * and failure both end in finish(), which stores the image and answers all the waiters.
 */
#include "core/image_fetcher.h"

#include "core/safe_call.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

ImageFetcher::ImageFetcher(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // Without this call the manager would make a cookie jar of its own when first needed.
    m_network->setCookieJar(nullptr);
}

ImageFetcher::~ImageFetcher() = default;

void ImageFetcher::setLimits(qint64 maxBytes, int timeoutMs)
{
    m_maxBytes = maxBytes;
    m_timeoutMs = timeoutMs;
}

std::optional<QImage> ImageFetcher::cached(const QString &url) const
{
    const auto it = m_done.constFind(url);
    // No value means that no fetch has finished; a failed one gives a value holding a null image,
    // so it is not tried again.
    if (it == m_done.constEnd())
        return std::nullopt;
    return *it;
}

void ImageFetcher::fetch(const QString &url, QObject *context, std::function<void(QImage)> done)
{
    ContextCallback<QImage> callback(context, std::move(done));
    auto deliver = [callback](const QImage &image) { callback("ImageFetcher", image); };
    if (const auto hit = cached(url)) {
        // Delivered through the event loop, so done never runs inside fetch().
        QTimer::singleShot(0, this, [deliver, image = *hit] { deliver(image); });
        return;
    }
    auto &waiters = m_waiting[url];
    waiters.push_back(deliver);
    // A longer list means that a request for this exact text is already under way.
    if (waiters.size() > 1)
        return;

    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // A refused address takes the same path as a failed download, but later, so that callers
        // joining meanwhile are answered too.
        QTimer::singleShot(0, this, [this, url] { finish(url, QImage()); });
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = m_network->get(request);
    // Too big: stop reading as soon as it shows, in the header or the body.
    auto tooBig = [this, reply] {
        // The announced length may be missing, so the buffered bytes count as well. Nothing is
        // read before the end, which makes them the whole body so far.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return (length.isValid() && length.toLongLong() > m_maxBytes) || reply->bytesAvailable() > m_maxBytes;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooBig] {
        if (tooBig())
            reply->abort();
    });
    connect(reply, &QIODevice::readyRead, this, [reply, tooBig] {
        if (tooBig())
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, tooBig] {
        reply->deleteLater();
        QImage image;
        // An aborted reply has an error and so leaves the image null, as does data that cannot be
        // decoded.
        if (reply->error() == QNetworkReply::NoError && !tooBig())
            image.loadFromData(reply->readAll());
        finish(url, image);
    });
}

void ImageFetcher::finish(const QString &url, const QImage &image)
{
    m_done.insert(url, image);
    // The answer is stored and the waiters are taken out before any is called, so a callback may
    // fetch the same address again without touching the list being walked.
    const auto waiters = m_waiting.take(url);
    for (const auto &deliver : waiters)
        callSafely("ImageFetcher", deliver, image);
}
