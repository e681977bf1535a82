/*
 * Turns a game's picture source into an opaque RGB32 image, and such an image into a plate cut for
 * an area. Files are read and decoded on the global thread pool; network pictures are fetched
 * first and only their bytes go to the pool. Both ways, and plate making too, end in one helper
 * that posts the image back to the loader and runs the caller's callback there. A failure travels
 * the same path as a null image, so callers have a single result to check.
 */
#include "ui/brand/art_picture_loader.h"

#include "core/http_fetch.h"
#include "core/safe_call.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

namespace {

constexpr qreal kMinZoom = 1.04;
constexpr qreal kMaxZoom = 1.09;

QImage decoded(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return QImage();
    // The limits keep the proportions: 5120 x 1600 becomes 2560 x 800. Smaller pictures are not
    // enlarged.
    if (image.width() > ArtPictureLoader::kMaxWidth || image.height() > ArtPictureLoader::kMaxHeight)
        image = image.scaled(ArtPictureLoader::kMaxWidth, ArtPictureLoader::kMaxHeight, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

ArtPictureLoader::ArtPictureLoader(QObject *parent) : QObject(parent), m_client(new HttpFetch(this)) {}

ArtPictureLoader::~ArtPictureLoader() = default;

void ArtPictureLoader::offThread(std::function<QImage()> work, std::function<void(QImage)> done)
{
    // Counts plates as well as loads, since makePlate comes through here too.
    ++m_pending;
    QPointer<ArtPictureLoader> self(this);
    QThreadPool::globalInstance()->start([self, work = std::move(work), done = std::move(done)] {
        QImage image;
        try {
            image = work();
        } catch (...) {
            // A throwing job still answers, with a null image; otherwise the count would never
            // drop.
            image = QImage();
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, image = std::move(image), done] {
                if (!self)
                    return;
                --self->m_pending;
                callSafely("ArtPictureLoader", done, image);
            },
            Qt::QueuedConnection);
    });
}

void ArtPictureLoader::load(const GameArtImage &source, std::function<void(QImage)> done)
{
    if (source.kind == GameArtImage::Kind::file) {
        const QString path = source.location;
        offThread(
            [path] {
                QFile file(path);
                // The size is checked before reading, so an oversized file never fills memory. A
                // missing file has size 0 and fails at open instead.
                if (file.size() > GameArtLibrary::kMaxBytes || !file.open(QIODevice::ReadOnly))
                    return QImage();
                return decoded(file.readAll());
            },
            std::move(done));
        return;
    }
    HttpFetch::Request request;
    request.url = QUrl(source.location, QUrl::TolerantMode);
    request.timeout = std::chrono::seconds(20);
    request.maxBytes = GameArtLibrary::kMaxBytes;
    ++m_pending;
    m_client->get(request, this, [this, done = std::move(done)](HttpFetch::Result result) mutable {
        // The fetch's count ends here and offThread adds one for the decoding, so a successful
        // load stays pending across both stages.
        --m_pending;
        if (result.status != 200) {
            callSafely("ArtPictureLoader", done, QImage());
            return;
        }
        offThread([bytes = std::move(result.body)] { return decoded(bytes); }, std::move(done));
    });
}

QSize ArtPictureLoader::plateSize(const QSize &area)
{
    // Rounded up so the plate is never short of the largest zoom: a width of 1000 gives 1048.08,
    // so 1049.
    return QSize(int(std::ceil(area.width() * kMaxZoom / kMinZoom)), int(std::ceil(area.height() * kMaxZoom / kMinZoom)));
}

QImage ArtPictureLoader::plateOf(const QImage &picture, const QSize &area)
{
    if (picture.isNull() || area.isEmpty())
        return QImage();
    // Cover the area, then keep what a zoom of 104 % still shows.
    const qreal k = std::max(qreal(area.width()) / picture.width(), qreal(area.height()) / picture.height());
    // In picture pixels. A 2080 x 2080 picture over an area of 1040 x 520 has k = max(0.5, 0.25) =
    // 0.5, so the crop is 2000 x 1000, starting at (40, 540).
    const QSizeF crop(area.width() / kMinZoom / k, area.height() / kMinZoom / k);
    const QRectF source(QPointF((picture.width() - crop.width()) / 2, (picture.height() - crop.height()) / 2), crop);
    const QRect cut = source.toAlignedRect() & picture.rect();
    return picture.copy(cut)
        .scaled(plateSize(area), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

void ArtPictureLoader::makePlate(const QImage &picture, const QSize &area, std::function<void(QImage)> done)
{
    offThread([picture, area] { return plateOf(picture, area); }, std::move(done));
}
