/*
 * Draws the brand picture as a rounded square, either as a widget of its own or through the static
 * paint() onto another painter. Both ways end in paint(), which looks up a ready-made picture by
 * its pixel size and radius and calls makeLogo() only when none is held. The decoded source image
 * and the cache are shared by every caller in the process and have no lock, so painting belongs on
 * one thread.
 */
#include "ui/brand/logo_mark.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QImage &sourceImage()
{
    // Decoded once, at the first logo that has to be made; if loading fails, the null image stays
    // and makeLogo() returns a transparent square.
    static const QImage image = QImage(LogoMark::assetPath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// The logo scaled and clipped for one size and corner radius in device pixels.
QImage makeLogo(int px, qreal r)
{
    QImage out(px, px, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QImage &src = sourceImage();
    if (src.isNull())
        return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, px, px), r, r);
    p.setClipPath(clip);
    p.drawImage(QRectF(0, 0, px, px), src.scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return out;
}

} // namespace

LogoMark::LogoMark(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LogoMark::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

qreal LogoMark::cornerRadius() const
{
    // A negative radius means the default and follows the size: 40 gives 9.6.
    return m_radius < 0 ? 0.24 * m_size : m_radius;
}

void LogoMark::paint(QPainter &p, const QPointF &topLeft, qreal size, qreal radius)
{
    static QCache<qint64, QImage> cache(8 * 1024 * 1024);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int px = std::max(1, int(std::lround(size * dpr)));
    // The radius is kept in sixteenths of a device pixel, so that it is a whole number for the
    // key. Size 40 at a ratio of 1.5 gives px 60 and rpx 230, drawn as 14.375.
    const int rpx = radius < 0 ? int(std::lround(0.24 * px * 16)) : int(std::lround(radius * dpr * 16));
    // Pixel size in the upper 32 bits, radius in the lower; rpx must not be negative, or its sign
    // would overwrite the size.
    const qint64 key = qint64(px) << 32 | rpx;
    QImage *logo = cache.object(key);
    if (!logo) {
        logo = new QImage(makeLogo(px, rpx / 16.0));
        const qsizetype cost = logo->sizeInBytes();
        cache.insert(key, logo, cost);
        // The cache owns the picture and deletes it at once when it alone costs more than the 8
        // MiB limit, so the pointer is fetched again before use.
        logo = cache.object(key);
        if (!logo)
            return;
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(topLeft, QSizeF(size, size)), *logo);
    p.restore();
}

void LogoMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QPointF(0, 0), m_size, m_radius);
}
