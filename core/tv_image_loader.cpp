/*
 * Fetches pictures by address, decodes them and keeps recent results in a small cache. load
 * answers from the cache or joins the callers already waiting for the same address; just the first
 * of them starts a request. Every request ends in finish, which stores the result, evicts old ones
 * and then calls all waiters.
 */
#include "core/tv_image_loader.h"

#include "core/http_fetch.h"
#include "core/safe_call.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimer>
#include <QUrl>

TvImageLoader::TvImageLoader(QObject *parent) : QObject(parent), m_client(new HttpFetch(this)) {}

TvImageLoader::~TvImageLoader()
{
    m_client->close();
}

bool TvImageLoader::acceptable(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QImage TvImageLoader::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is read before any pixels are decoded, so a small file that declares a huge picture
    // costs no memory. A format that cannot tell its size is refused; 8192 by 2048 is exactly the
    // limit and passes.
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

std::optional<QImage> TvImageLoader::cached(const QString &url) const
{
    const auto it = m_done.constFind(url);
    if (it == m_done.constEnd())
        return std::nullopt;
    return *it;
}

void TvImageLoader::load(const QString &url, QObject *context, std::function<void(QImage)> done)
{
    ContextCallback<QImage> callback(context, std::move(done));
    auto deliver = [callback](const QImage &image) { callback("TvImageLoader", image); };
    if (const auto hit = cached(url)) {
        // Goes through the event loop so that a cached answer arrives as late as a fetched one,
        // after load has returned.
        QTimer::singleShot(0, this, [deliver, image = *hit] { deliver(image); });
        return;
    }
    auto &waiters = m_waiting[url];
    waiters.push_back(deliver);
    // A request for this address is already under way, and its finish will serve this caller too.
    if (waiters.size() > 1)
        return;
    if (!acceptable(url)) {
        QTimer::singleShot(0, this, [this, url] { finish(url, QImage()); });
        return;
    }
    HttpFetch::Request request;
    request.url = QUrl(url, QUrl::StrictMode);
    request.timeout = std::chrono::milliseconds(timeoutMs);
    request.maxBytes = maxBytes;
    m_client->get(request, this, [this, url](HttpFetch::Result result) {
        finish(url, result.status == 200 ? decode(result.body) : QImage());
    });
}

void TvImageLoader::finish(const QString &url, const QImage &image)
{
    if (const auto it = m_done.constFind(url); it != m_done.constEnd())
        m_keptBytes -= it->sizeInBytes();
    else
        m_order.append(url);
    // Failures are kept as null images, so a failed address is not fetched again until it is
    // evicted.
    m_done.insert(url, image);
    m_keptBytes += image.sizeInBytes();
    // Evicts in order of arrival, not of last use. Stopping at one entry spares the newest even
    // when it alone exceeds keptBytes.
    while (m_order.size() > 1 && (m_order.size() > kept || m_keptBytes > keptBytes))
        m_keptBytes -= m_done.take(m_order.takeFirst()).sizeInBytes();
    // Taken out of the table before the calls, so a callback that calls load again cannot change
    // the list being walked.
    const auto waiters = m_waiting.take(url);
    for (const auto &deliver : waiters)
        callSafely("TvImageLoader", deliver, image);
}
