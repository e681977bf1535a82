/*
 * Finds the picture source lying behind a widget, blurs its picture at a reduced size and paints
 * the matching slice. paintBehind goes through behind, which locates the source with sourceBehind,
 * gets the blurred image from entryFor and converts the wanted rectangle into that image's pixels.
 * The images sit in one process-wide list with one entry per source widget and sigma, replaced
 * when the source's version or size changes.
 */
#include "ui/backdrop_blur.h"

#include "ui/backdrop_source.h"
#include "ui/blur.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

struct Entry
{
    // Turns null when the widget is destroyed, so a later widget at the same address cannot match
    // this entry.
    QPointer<const QWidget> widget;
    quint64 version = 0;
    int sigma10 = 0;
    QImage image;   // blurred, reduced
    QSizeF covers;  // the source widget size the image stands for
};

struct State
{
    QList<Entry> entries;
    int blurs = 0;
};

State &state()
{
    static State s;
    return s;
}

const BackdropSource *asSource(const QWidget *w)
{
    // QWidget and BackdropSource are unrelated types, so only a dynamic cast can cross from one to
    // the other; a null widget gives null.
    return dynamic_cast<const BackdropSource *>(w);
}

const Entry *entryFor(const QWidget *sourceWidget, qreal sigma)
{
    const BackdropSource *source = asSource(sourceWidget);
    if (!source)
        return nullptr;
    State &s = state();
    const quint64 version = source->backdropVersion();
    // Sigmas are compared in tenths, so 12.0 and 12.04 share one blur and rounding noise does not
    // cause a new one.
    const int sigma10 = int(std::lround(sigma * 10));
    // Drop entries of deleted widgets.
    s.entries.removeIf([](const Entry &e) { return e.widget.isNull(); });
    for (Entry &e : s.entries) {
        if (e.widget == sourceWidget && e.sigma10 == sigma10) {
            // A match on widget and sigma with an old version or size is passed over here and
            // replaced after the new blur.
            if (e.version == version && e.covers == QSizeF(sourceWidget->size()))
                return &e;
        }
    }
    QImage picture = source->backdropPicture();
    if (picture.isNull())
        return nullptr;
    // Blur at a reduced size: sigma 4 at the reduced scale looks the same.
    const QSizeF size = sourceWidget->size();
    // Sigma 20 gives factor 5, so a 1000 × 600 source is blurred at 200 × 120 with sigma 4. A
    // sigma up to 4 keeps the full size.
    const qreal factor = std::max<qreal>(1, sigma / 4);
    const QSize reduced = (size / factor).toSize().expandedTo(QSize(1, 1));
    QImage small = picture.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pad with the edge pixels so the borders do not darken.
    const int pad = int(std::ceil(3 * sigma / factor));
    QImage padded(small.width() + 2 * pad, small.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < padded.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(small.constScanLine(std::clamp(y - pad, 0, small.height() - 1)));
        auto *dst = reinterpret_cast<QRgb *>(padded.scanLine(y));
        for (int x = 0; x < padded.width(); ++x)
            dst[x] = src[std::clamp(x - pad, 0, small.width() - 1)];
    }
    Blur::gaussian(padded, sigma / factor);
    ++s.blurs;
    s.entries.removeIf([&](const Entry &e) { return e.widget == sourceWidget && e.sigma10 == sigma10; });
    s.entries.append({sourceWidget, version, sigma10, padded.copy(pad, pad, small.width(), small.height()), size});
    // The pointer goes into the shared list and holds only until the next call changes it; behind
    // and blurred copy the image out at once.
    return &s.entries.last();
}

} // namespace

QWidget *BackdropBlur::sourceBehind(const QWidget *w)
{
    // Children are listed in stacking order, so lower indexes lie underneath. At each level the
    // siblings below the branch are tried before the parent, which paints beneath them all. A null
    // w ends with null.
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
    const Entry *entry = entryFor(sourceWidget, sigma);
    if (!entry)
        return std::nullopt;
    const QWidget *top = w->window();
    const QPointF origin = QPointF(w->mapTo(top, QPoint(0, 0))) - QPointF(sourceWidget->mapTo(top, QPoint(0, 0)));
    const QRectF inSource = rect.translated(origin);
    // With a 1000 × 600 source blurred to 200 × 120, a rectangle at (300, 200) sized 100 × 50
    // becomes (60, 40) sized 20 × 10.
    const qreal sx = entry->image.width() / entry->covers.width();
    const qreal sy = entry->image.height() / entry->covers.height();
    return Behind{entry->image,
                  QRectF(inSource.left() * sx, inSource.top() * sy, inSource.width() * sx, inSource.height() * sy)};
}

void BackdropBlur::paint(QPainter &p, const QRectF &rect, const Behind &behind)
{
    p.save();
    // The slice is usually enlarged, and without smoothing its pixels would show as blocks.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect, behind.image, behind.sourceRect);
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
