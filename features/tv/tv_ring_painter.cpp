/*
 * Paints a ring gauge in two parts: a cached picture, and a spark drawn fresh on top. paint()
 * turns value into a sweep angle, looks the picture up by Key, has makePicture() build it when
 * missing and keeps it at the front of the list, so the least recently used one falls out. The
 * list and the counter are shared by all instances without a lock, so painting must stay on one
 * thread.
 */
#include "features/tv/tv_ring_painter.h"

#include "ui/glass/blur.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::size_t kKeep = 24;

struct Key
{
    QSize pixels;
    qreal dpr = 1;
    int value = 0; // sweep in ten-thousandths of the circle
    QRgb color = 0;
    QRgb track = 0;

    bool operator==(const Key &) const = default;
};

struct Kept
{
    Key key;
    QImage image;
};

std::list<Kept> &kept()
{
    static std::list<Kept> pictures;
    return pictures;
}

int g_made = 0;

QRectF circleRect(const QPointF &c, double r)
{
    return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
}

// Runs clockwise from the top, hence the negative span: a sweep of π/2 starts at 1440 and spans
// -1440.
void drawArc(QPainter &p, const QPointF &c, double r, double sweep, const QPen &pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts angles counter-clockwise in sixteenths of a degree.
    p.drawArc(circleRect(c, r), 90 * 16, -int(std::lround(sweep * 180 / kPi * 16)));
}

QImage makePicture(const Key &key, const QSizeF &size, double sweep, const QColor &color, const QColor &track)
{
    QImage image(key.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.dpr);
    image.fill(Qt::transparent);
    const QPointF c(size.width() / 2, size.height() / 2);
    // At 100 × 100 r is 46, so the track, 6 wide, ends at 49, inside the picture.
    const double r = std::min(size.width(), size.height()) / 2 - 4;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(track, 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
    }
    // Up to 0.02 rad, about 0.3 % of the circle, the picture holds the track alone; paint() leaves
    // out the spark at the same limit.
    if (sweep > 0.02) {
        QImage glow(key.pixels, QImage::Format_ARGB32_Premultiplied);
        glow.setDevicePixelRatio(key.dpr);
        glow.fill(Qt::transparent);
        {
            // This painter has to end before the blur changes the image's pixels, hence the block.
            QPainter g(&glow);
            g.setRenderHint(QPainter::Antialiasing, true);
            QColor soft = color;
            soft.setAlphaF(0.22 * color.alphaF());
            drawArc(g, c, r, sweep, QPen(soft, 11, Qt::SolidLine, Qt::FlatCap));
        }
        Blur::gaussian(glow, 5 * key.dpr);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawImage(QPointF(0, 0), glow);
        drawArc(p, c, r, sweep, QPen(color, 6, Qt::SolidLine, Qt::RoundCap));
    }
    return image;
}

} // namespace

int TvRingPainter::picturesMade()
{
    return g_made;
}

void TvRingPainter::paint(QPainter &p, const QSizeF &size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // Infinities and NaN count as 0; clamp() alone would let NaN through.
    const double sweep = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0) * 2 * kPi;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The sweep is rounded to ten-thousandths, so 0.25 gives 2500 and tiny changes of value reuse
    // a picture.
    const Key key{QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))), dpr,
                  int(std::lround(sweep / (2 * kPi) * 10000)), color.rgba(), track.rgba()};
    auto &pictures = kept();
    auto found = std::find_if(pictures.begin(), pictures.end(), [&](const Kept &k) { return k.key == key; });
    if (found == pictures.end()) {
        pictures.push_front(Kept{key, makePicture(key, size, sweep, color, track)});
        ++g_made;
        if (pictures.size() > kKeep)
            pictures.pop_back();
        found = pictures.begin();
    } else if (found != pictures.begin()) {
        // Relinks the node without copying its image.
        pictures.splice(pictures.begin(), pictures, found);
        found = pictures.begin();
    }
    p.drawImage(QPointF(0, 0), found->image);
    if (sweep <= 0.02)
        return;
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = std::min(size.width(), size.height()) / 2 - 4;
    // The fraction of 0.35 t restarts about every 2.86 units of t. With y pointing down, angles
    // grow clockwise from the top at -π/2: sweep π and t = 1 give -0.15π.
    const double angle = sweep * (0.35 * t - std::floor(0.35 * t)) - kPi / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 217));
    p.drawEllipse(c + QPointF(std::cos(angle), std::sin(angle)) * r, 3.2, 3.2);
    p.restore();
}
