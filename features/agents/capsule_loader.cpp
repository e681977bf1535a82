/*
 * Fetches game pictures by app id and remembers each outcome. capsule() answers from m_done or
 * queues the id; pump() starts requests while slots are free, and each reply stores its result,
 * emits arrived() and pumps again.
 */
#include "features/agents/capsule_loader.h"

#include "core/http_fetch.h"
#include "features/agents/steam_cdn.h"

#include <QBuffer>
#include <QImageReader>

CapsuleLoader::CapsuleLoader(QObject *parent) : QObject(parent), m_fetch(new HttpFetch(this)) {}

CapsuleLoader::~CapsuleLoader()
{
    m_fetch->close();
}

void CapsuleLoader::setLimits(qint64 maxBytes, int timeoutMs)
{
    m_maxBytes = maxBytes;
    m_timeoutMs = timeoutMs;
}

std::optional<QImage> CapsuleLoader::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size is read before any pixel: a picture claiming more is
    // not decoded at all.
    reader.setAllocationLimit(16);
    // The limit just set is in megabytes and static in QImageReader, so it holds for the whole
    // process. A 1024 by 1024 picture at four bytes a pixel needs 4 MB.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> CapsuleLoader::capsule(qint64 appId)
{
    if (const auto it = m_done.constFind(appId); it != m_done.cend())
        return *it;
    if (m_fetching.contains(appId))
        return std::nullopt;
    // Asking again moves a waiting id to the end, where pump() takes from: 1, 2, 3 becomes 2, 3,
    // 1.
    m_queue.removeOne(appId);
    m_queue.append(appId);
    pump();
    return std::nullopt;
}

void CapsuleLoader::pump()
{
    while (m_running < parallel && !m_queue.isEmpty()) {
        const qint64 appId = m_queue.takeLast();
        ++m_running;
        m_fetching.insert(appId);
        HttpFetch::Request request;
        request.url = QUrl(SteamCdn::capsuleUrl(appId));
        request.timeout = std::chrono::milliseconds(m_timeoutMs);
        request.maxBytes = m_maxBytes;
        m_fetch->get(request, this, [this, appId](const HttpFetch::Result &result) {
            --m_running;
            m_fetching.remove(appId);
            QImage image;
            if (result.status == 200)
                image = decode(result.body).value_or(QImage());
            // Stored before arrived() is emitted, so a listener calling capsule() gets the result.
            m_done.insert(appId, image);
            emit arrived(appId);
            pump();
        });
    }
}
