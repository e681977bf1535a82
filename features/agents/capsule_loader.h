#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

class HttpFetch;

// The capsule pictures of Steam games for the Steam card, fetched on first
// sight, a few at a time (the newest asked first), and kept for the loader's
// life. Anything but a picture of sensible size within the byte cap and the
// time limit (an error status, not a picture, too big, too slow) is kept as
// a failure, which the card draws as a plain box.
class CapsuleLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 defaultMaxBytes = 2 * 1024 * 1024;
    static constexpr int defaultTimeoutMs = 8000;
    static constexpr int parallel = 6;
    // The largest picture decoded, each way.
    static constexpr int maxSide = 1024;

    explicit CapsuleLoader(QObject *parent = nullptr);
    ~CapsuleLoader() override;

    void setLimits(qint64 maxBytes, int timeoutMs);

    // The picture when it is here, a null image when it failed, none while
    // it is on its way (asked now if it was not yet).
    std::optional<QImage> capsule(qint64 appId);
    int running() const { return m_running; }

    // The bytes as a picture: none unless they decode, within maxSide, to
    // one.
    static std::optional<QImage> decode(const QByteArray &bytes);

signals:
    void arrived(qint64 appId);

private:
    void pump();

    HttpFetch *m_fetch;
    qint64 m_maxBytes = defaultMaxBytes;
    int m_timeoutMs = defaultTimeoutMs;
    QHash<qint64, QImage> m_done;
    QList<qint64> m_queue; // newest last
    QSet<qint64> m_fetching;
    int m_running = 0;
};
