#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class HttpFetch;

// Loads the TV wall's pictures (slide images, the gamenet logo): http(s) with
// a host only, no token, at most maxBytes within the time limit, decoded only
// when the picture declares at most maxPixels. Any failure answers a null
// image, and the caller shows its drawn art or emblem. The last few answers
// are kept per address, at most kept of them and keptBytes of pixels (the
// newest always).
class TvImageLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;
    static constexpr qint64 maxPixels = 4096LL * 4096LL;
    static constexpr int timeoutMs = 20000;
    static constexpr int kept = 24;
    static constexpr qint64 keptBytes = 32LL * 1024 * 1024;

    explicit TvImageLoader(QObject *parent = nullptr);
    ~TvImageLoader() override;

    // Whether the address may be fetched at all: http or https with a host.
    static bool acceptable(const QString &url);
    // Decodes a picture unless it is not one or declares too many pixels.
    static QImage decode(const QByteArray &bytes);

    // done runs once, later (never from inside the call), unless context is gone.
    void load(const QString &url, QObject *context, std::function<void(QImage)> done);
    std::optional<QImage> cached(const QString &url) const;

private:
    void finish(const QString &url, const QImage &image);

    HttpFetch *m_client;
    QHash<QString, QImage> m_done;
    QList<QString> m_order; // oldest first
    qint64 m_keptBytes = 0;
    QHash<QString, std::vector<std::function<void(QImage)>>> m_waiting;
};
