#include "ui/glass/backdrop_blur.h"

#include "ui/glass/backdrop_source.h"
#include "ui/glass/blur.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

struct Entry
{
    QPointer<const QWidget> widget;
    quint64 version = 0;
    int sigma10 = 0;
    QImage image;   // blurred, reduced
    QSizeF covers;  // the source widget size the image stands for
    quint64 used = 0;
};

// The mix of two blurred pictures last made for a source.
struct MixEntry
{
    QPointer<const QWidget> widget;
    int sigma10 = 0;
    quint64 first = 0;
    quint64 second = 0;
    qreal t = 0;
    QSizeF covers;
    Entry mixed;
};

// Blurred pictures kept per source and blur (the two ends of a blend and the
// picture after it).
constexpr int kKeptPerSource = 4;

// A blur kept by the picture it was made of, whichever source gave it: a
// new source with the same picture (a dialog opened again over an unchanged
// window) takes it without blurring again.
struct ByPicture
{
    qint64 pictureKey = 0;
    int sigma10 = 0;
    QSizeF covers;
    QImage image;
};
constexpr int kKeptByPicture = 4;

struct State
{
    QList<Entry> entries;
    QList<MixEntry> mixes;
    QList<ByPicture> byPicture; // newest last
    int blurs = 0;
    quint64 clock = 0;
};

State &state()
{
    static State s;
    return s;
}

const BackdropSource *asSource(const QWidget *w)
{
    return dynamic_cast<const BackdropSource *>(w);
}

// The blurred picture of one version of a source; picture() makes the
// picture when it is not blurred yet.
const Entry *blurredVersion(const QWidget *sourceWidget, quint64 version, qreal sigma,
                            const std::function<QImage()> &picture)
{
    State &s = state();
    const int sigma10 = int(std::lround(sigma * 10));
    const QSizeF size = sourceWidget->size();
    // Drop entries of deleted widgets.
    s.entries.removeIf([](const Entry &e) { return e.widget.isNull(); });
    s.mixes.removeIf([](const MixEntry &e) { return e.widget.isNull(); });
    for (Entry &e : s.entries) {
        if (e.widget == sourceWidget && e.sigma10 == sigma10 && e.version == version && e.covers == size) {
            e.used = ++s.clock;
            return &e;
        }
    }
    const QImage source = picture();
    if (source.isNull())
        return nullptr;
    QImage blurred;
    for (qsizetype i = 0; i < s.byPicture.size(); ++i) {
        const ByPicture &b = s.byPicture.at(i);
        if (b.pictureKey == source.cacheKey() && b.sigma10 == sigma10 && b.covers == size) {
            blurred = b.image;
            s.byPicture.move(i, s.byPicture.size() - 1);
            break;
        }
    }
    if (blurred.isNull()) {
        // Blur at a reduced size: sigma 4 at the reduced scale looks the same.
        const qreal factor = std::max<qreal>(1, sigma / 4);
        const QSize reduced = (size / factor).toSize().expandedTo(QSize(1, 1));
        QImage small = source.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Pad with the edge pixels so the borders do not darken.
        const int pad = int(std::ceil(3 * sigma / factor));
        QImage padded(small.width() + 2 * pad, small.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < padded.height(); ++y) {
            const auto *src =
                reinterpret_cast<const QRgb *>(small.constScanLine(std::clamp(y - pad, 0, small.height() - 1)));
            auto *dst = reinterpret_cast<QRgb *>(padded.scanLine(y));
            for (int x = 0; x < padded.width(); ++x)
                dst[x] = src[std::clamp(x - pad, 0, small.width() - 1)];
        }
        Blur::gaussian(padded, sigma / factor);
        ++s.blurs;
        blurred = padded.copy(pad, pad, small.width(), small.height());
        if (s.byPicture.size() >= kKeptByPicture)
            s.byPicture.removeFirst();
        s.byPicture.append({source.cacheKey(), sigma10, size, blurred});
    }
    // Keep the newest few of this source and blur.
    QList<qsizetype> same;
    for (qsizetype i = 0; i < s.entries.size(); ++i) {
        const Entry &e = s.entries.at(i);
        if (e.widget == sourceWidget && e.sigma10 == sigma10)
            same.append(i);
    }
    if (same.size() >= kKeptPerSource) {
        const auto oldest = std::min_element(same.begin(), same.end(), [&](qsizetype a, qsizetype b) {
            return s.entries.at(a).used < s.entries.at(b).used;
        });
        s.entries.removeAt(*oldest);
    }
    s.entries.append({sourceWidget, version, sigma10, blurred, size, ++s.clock});
    return &s.entries.last();
}

// (1 - t) x a + t x b, channel by channel.
QImage mixImages(const QImage &a, const QImage &b, qreal t)
{
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    const int k = int(std::lround(std::clamp<qreal>(t, 0, 1) * 256));
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        auto *po = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const auto mix = [&](int ca, int cb) { return ca + (((cb - ca) * k + 128) >> 8); };
            po[x] = qRgba(mix(qRed(pa[x]), qRed(pb[x])), mix(qGreen(pa[x]), qGreen(pb[x])),
                          mix(qBlue(pa[x]), qBlue(pb[x])), mix(qAlpha(pa[x]), qAlpha(pb[x])));
        }
    }
    return out;
}

// The blurred pictures of both ends of a source's mix, of one size, or nulls.
std::pair<QImage, QImage> blurredEnds(const QWidget *sourceWidget, const BackdropSource *source,
                                      const BackdropSource::Mix &mix, qreal sigma)
{
    // Copies: the second lookup may move the entries.
    const Entry *found =
        blurredVersion(sourceWidget, mix.first, sigma, [&] { return source->backdropPictureOf(mix.first); });
    const QImage first = found ? found->image : QImage();
    found = blurredVersion(sourceWidget, mix.second, sigma, [&] { return source->backdropPictureOf(mix.second); });
    const QImage second = found ? found->image : QImage();
    if (first.isNull() || second.isNull() || first.size() != second.size())
        return {};
    return {first, second};
}

const Entry *entryFor(const QWidget *sourceWidget, qreal sigma)
{
    const BackdropSource *source = asSource(sourceWidget);
    if (!source)
        return nullptr;
    if (const std::optional<BackdropSource::Mix> mix = source->backdropMix()) {
        const auto [first, second] = blurredEnds(sourceWidget, source, *mix, sigma);
        if (!first.isNull()) {
            State &s = state();
            const int sigma10 = int(std::lround(sigma * 10));
            const QSizeF size = sourceWidget->size();
            for (MixEntry &m : s.mixes) {
                if (m.widget == sourceWidget && m.sigma10 == sigma10 && m.first == mix->first &&
                    m.second == mix->second && m.t == mix->t && m.covers == size)
                    return &m.mixed;
            }
            s.mixes.removeIf([&](const MixEntry &m) { return m.widget == sourceWidget && m.sigma10 == sigma10; });
            MixEntry m{sourceWidget, sigma10, mix->first, mix->second, mix->t, size, {}};
            m.mixed = Entry{sourceWidget, 0, sigma10, mixImages(first, second, mix->t), size, 0};
            s.mixes.append(m);
            return &s.mixes.last().mixed;
        }
    }
    return blurredVersion(sourceWidget, source->backdropVersion(), sigma, [&] { return source->backdropPicture(); });
}

} // namespace

QWidget *BackdropBlur::sourceBehind(const QWidget *w)
{
    const QWidget *branch = w;
    for (QWidget *parent = w ? w->parentWidget() : nullptr; parent; branch = parent, parent = parent->parentWidget()) {
        // Siblings of the branch stacked below it, nearest first.
        const QObjectList &kids = parent->children();
        const int at = int(kids.indexOf(const_cast<QWidget *>(branch)));
        for (int i = at - 1; i >= 0; --i) {
            auto *sibling = qobject_cast<QWidget *>(kids.at(i));
            if (sibling && sibling->isVisible() && asSource(sibling) &&
                sibling->geometry().intersects(branch->geometry()))
                return sibling;
        }
        if (asSource(parent))
            return parent;
    }
    return nullptr;
}

std::optional<BackdropBlur::Behind> BackdropBlur::behind(const QWidget *w, const QRectF &rect, qreal sigma)
{
    const QWidget *sourceWidget = sourceBehind(w);
    if (!sourceWidget)
        return std::nullopt;
    const QWidget *top = w->window();
    const QPointF origin = QPointF(w->mapTo(top, QPoint(0, 0))) - QPointF(sourceWidget->mapTo(top, QPoint(0, 0)));
    const QRectF inSource = rect.translated(origin);
    const auto part = [&](const QImage &image) {
        const qreal sx = image.width() / qreal(sourceWidget->width());
        const qreal sy = image.height() / qreal(sourceWidget->height());
        return QRectF(inSource.left() * sx, inSource.top() * sy, inSource.width() * sx, inSource.height() * sy);
    };
    // A mix stays two pictures, to be mixed where they are laid.
    if (const BackdropSource *source = asSource(sourceWidget)) {
        if (const std::optional<BackdropSource::Mix> mix = source->backdropMix()) {
            const auto [first, second] = blurredEnds(sourceWidget, source, *mix, sigma);
            if (!first.isNull())
                return Behind{first, part(first), second, mix->t};
        }
    }
    const Entry *entry = entryFor(sourceWidget, sigma);
    if (!entry)
        return std::nullopt;
    return Behind{entry->image, part(entry->image), QImage(), 0};
}

void BackdropBlur::paint(QPainter &p, const QRectF &rect, const Behind &behind)
{
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect, behind.image, behind.sourceRect);
    if (!behind.second.isNull()) {
        // Both are opaque: the second at opacity t mixes them.
        p.setOpacity(p.opacity() * behind.t);
        p.drawImage(rect, behind.second, behind.sourceRect);
    }
    p.restore();
}

bool BackdropBlur::paintBehind(QPainter &p, const QWidget *w, const QRectF &rect, qreal sigma)
{
    const std::optional<Behind> found = behind(w, rect, sigma);
    if (!found)
        return false;
    paint(p, rect, *found);
    return true;
}

QImage BackdropBlur::blurred(const QWidget *sourceWidget, qreal sigma)
{
    const Entry *entry = entryFor(sourceWidget, sigma);
    return entry ? entry->image : QImage();
}

int BackdropBlur::blurCount()
{
    return state().blurs;
}
