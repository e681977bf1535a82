#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// Fetches small pictures from the web (gamenet logos): http(s) only, never
// with a token or cookies, at most maxBytes within timeoutMs. Any failure
// (another scheme, an error status, too big, too slow, not a picture)
// answers a null image. Answers are kept per address for the fetcher's life.
class ImageFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 defaultMaxBytes = 2 * 1024 * 1024;
    static constexpr int defaultTimeoutMs = 10000;

    explicit ImageFetcher(QObject *parent = nullptr);
    ~ImageFetcher() override;

    void setLimits(qint64 maxBytes, int timeoutMs);

    // done runs once (later, never from inside the call) unless context is gone.
    void fetch(const QString &url, QObject *context, std::function<void(QImage)> done);
    // The answer kept for the address, if it was fetched before.
    std::optional<QImage> cached(const QString &url) const;

private:
    void finish(const QString &url, const QImage &image);

    QNetworkAccessManager *m_network;
    qint64 m_maxBytes = defaultMaxBytes;
    int m_timeoutMs = defaultTimeoutMs;
    QHash<QString, QImage> m_done;
    QHash<QString, std::vector<std::function<void(QImage)>>> m_waiting;
};
