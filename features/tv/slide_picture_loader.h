#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <optional>
#include <utility>

class HttpFetch;

// Loads the pictures of the news slides: http or https with a host only, at
// most 8 MB in 20 s, decoded only when the picture's size is sane and cut
// down to at most 1920 × 1200 while decoding. Anything else answers a null
// image, and the slide keeps its drawn art. The last pictures are kept.
class SlidePictureLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kMaxPixels = 8192 * 8192;
    static constexpr int kKeep = 12;

    explicit SlidePictureLoader(QObject *parent = nullptr);
    ~SlidePictureLoader() override;

    // done runs later on this thread, unless context is gone.
    void load(const QString &url, QObject *context, std::function<void(QImage)> done);
    // A picture loaded before.
    std::optional<QImage> kept(const QString &url) const;

    // The picture of the bytes, or a null image (not a picture, a broken
    // header, more than kMaxPixels).
    static QImage decode(const QByteArray &bytes);
    static bool usableUrl(const QString &url);

private:
    void keep(const QString &url, const QImage &image);

    HttpFetch *m_client;
    std::list<std::pair<QString, QImage>> m_kept;
};
