/*
 * Fetches pictures over HTTP, decodes them to a bounded size and remembers the latest results. For
 * a usable address the reply passes through decode, then keep, then the caller's callback. load
 * does not look in the kept list itself, so a caller that wants to spare a fetch asks kept first.
 */
#include "features/tv/slide_picture_loader.h"

#include "core/http_fetch.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QTimer>
#include <QUrl>

SlidePictureLoader::SlidePictureLoader(QObject *parent) : QObject(parent), m_client(new HttpFetch(this)) {}

SlidePictureLoader::~SlidePictureLoader()
{
    m_client->close();
}

bool SlidePictureLoader::usableUrl(const QString &url)
{
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QImage SlidePictureLoader::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The size is asked for before the pixels are decoded, so an oversized picture is refused
    // early. The product is taken in 64 bits because 70000 × 70000 would overflow an int.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels)
        return QImage();
    const QSize bound(1920, 1200);
    // 4000 × 3000 becomes 1600 × 1200; a picture within the bound keeps its size.
    if (size.width() > bound.width() || size.height() > bound.height())
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QImage> SlidePictureLoader::kept(const QString &url) const
{
    for (const auto &[address, image] : m_kept) {
        if (address == url)
            return image;
    }
    return std::nullopt;
}

void SlidePictureLoader::keep(const QString &url, const QImage &image)
{
    // Dropping the old entry first leaves one per address. Lookups do not reorder the list, so the
    // oldest result is evicted first.
    m_kept.remove_if([&](const auto &entry) { return entry.first == url; });
    m_kept.emplace_front(url, image);
    while (int(m_kept.size()) > kKeep)
        m_kept.pop_back();
}

void SlidePictureLoader::load(const QString &url, QObject *context, std::function<void(QImage)> done)
{
    QPointer<QObject> guard(context);
    auto deliver = [guard, done = std::move(done)](const QImage &image) {
        if (!guard || !done)
            return;
        try {
            done(image);
        } catch (...) {
        }
    };
    if (!usableUrl(url)) {
        // Answered from the event loop, so done does not run inside the caller's load.
        QTimer::singleShot(0, this, [deliver] { deliver(QImage()); });
        return;
    }
    HttpFetch::Request request;
    request.url = QUrl(url.trimmed());
    request.timeout = std::chrono::milliseconds(20000);
    request.maxBytes = kMaxBytes;
    m_client->get(request, this, [this, url, deliver](const HttpFetch::Result &result) {
        const QImage image = result.status == 200 ? decode(result.body) : QImage();
        // Failures are kept as null images, so kept can return a null image as well as no value.
        keep(url, image);
        deliver(image);
    });
}
