/*
 * Replays recorded drawing operations onto a painter or an image. Shapes and images refer by index
 * to a stored painter state, while nested lists and layers carry a list of their own. replay(),
 * redraw() and rasterise() differ only in the target and offset they set up; all three end in
 * replayInto(), which skips what lies outside the clip and changes painter settings only where
 * needed. Since rasterise() runs it on several threads at once, the list must not change
 * meanwhile.
 */
#include "features/iso/paint/iso_display_list.h"

#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

void IsoDisplayList::clear()
{
    m_states.clear();
    m_clips.clear();
    m_ops.clear();
    m_bounds = QRectF();
}

// Shares the part instead of copying its operations. Null and empty parts are dropped here, so
// replayInto() can use op.part without a check.
void IsoDisplayList::append(std::shared_ptr<const IsoDisplayList> part)
{
    if (!part || part->empty())
        return;
    Op op;
    op.kind = Kind::list;
    // Read before the move below, which leaves part null.
    op.bounds = part->bounds();
    op.part = std::move(part);
    m_bounds = m_bounds.isNull() ? op.bounds : m_bounds.united(op.bounds);
    m_ops.push_back(std::move(op));
}

void IsoDisplayList::replay(QPainter &p) const
{
    if (m_ops.empty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QTransform base = p.worldTransform();
    const QRectF target = p.device() ? QRectF(0, 0, p.device()->width(), p.device()->height())
                                     : base.mapRect(m_bounds);
    p.save();
    replayInto(p, base, target, dpr);
    p.restore();
}

void IsoDisplayList::replayInto(QPainter &p, const QTransform &base, const QRectF &clip, qreal dpr) const
{
    // These remember what the painter is set to now; -1 and false mean unknown and force a full
    // setup at the next operation.
    int applied = -1;
    bool transformed = false;
    QTransform lastTransform;
    int lastHints = -1;
    const auto forget = [&] {
        applied = -1;
        transformed = false;
        lastHints = -1;
    };
    for (const Op &op : m_ops) {
        // QRectF::intersects is false for a rectangle without width or height, so even a straight
        // line needs bounds with some area to be drawn.
        if (!base.mapRect(op.bounds).intersects(clip))
            continue;
        if (op.kind == Kind::list) {
            op.part->replayInto(p, base, clip, dpr);
            // The nested list left its own settings on the painter, so none of the remembered ones
            // hold.
            forget();
            continue;
        }
        if (op.kind == Kind::layer) {
            if (!op.layer)
                continue;
            // The layer's pixels at the device's resolution.
            const QTransform toDevice = base * QTransform::fromScale(dpr, dpr);
            // Only the visible part gets pixels, rounded outward to whole ones: at a ratio of 2, x
            // from 10.3 to 20.6 becomes 20.6 to 41.2, then 20 to 42.
            const QRect r = toDevice.mapRect(op.bounds)
                                .intersected(QRectF(clip.topLeft() * dpr, clip.size() * dpr))
                                .toAlignedRect();
            if (r.isEmpty())
                continue;
            QImage img(r.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            {
                QPainter q(&img);
                // Moves the visible corner to the image's origin. The ratio is 1.0 because
                // toDevice already holds the scale.
                op.layer->replayInto(q, toDevice * QTransform::fromTranslate(-r.x(), -r.y()),
                                     QRectF(0, 0, r.width(), r.height()), 1.0);
            }
            img.setDevicePixelRatio(dpr);
            p.resetTransform();
            // Applied to the finished image, so overlapping shapes in the layer fade as one and do
            // not show through each other.
            p.setOpacity(op.layerOpacity);
            p.drawImage(QPointF(r.x() / dpr, r.y() / dpr), img);
            forget();
            continue;
        }
        const State &s = m_states[static_cast<std::size_t>(op.state)];
        if (op.state != applied) {
            // Most states differ from the last in the pen or brush alone;
            // a new transform or new hints cost the engine more.
            if (!transformed || s.transform != lastTransform) {
                // Qt applies the left transform first: the state's own, then base.
                p.setTransform(s.transform * base);
                lastTransform = s.transform;
                transformed = true;
            }
            p.setPen(s.pen);
            p.setBrush(s.brush);
            const int hints = (s.antialias ? 1 : 0) | (s.smoothPixmaps ? 2 : 0);
            if (hints != lastHints) {
                p.setRenderHint(QPainter::Antialiasing, s.antialias);
                p.setRenderHint(QPainter::SmoothPixmapTransform, s.smoothPixmaps);
                lastHints = hints;
            }
            p.setOpacity(s.opacity);
            applied = op.state;
        }
        // The clip path is in the list's coordinates, not the state's, so it is set under base and
        // the state's transform is put back after it. The save and restore keep it to this one
        // operation, and the remembered settings stay true because they were made before the save.
        if (s.clip >= 0) {
            p.save();
            p.setTransform(base);
            p.setClipPath(m_clips[static_cast<std::size_t>(s.clip)], Qt::IntersectClip);
            p.setTransform(s.transform * base);
        }
        switch (op.kind) {
        case Kind::path:
            p.drawPath(op.path);
            break;
        case Kind::polygon:
            p.drawPolygon(op.polygon, op.fillRule);
            break;
        case Kind::polyline:
            p.drawPolyline(op.polygon);
            break;
        case Kind::rects:
            p.drawRect(op.rect);
            break;
        case Kind::ellipse:
            p.drawEllipse(op.rect);
            break;
        case Kind::image:
            p.drawImage(op.rect, op.image, op.source);
            break;
        case Kind::layer:
        case Kind::list:
            break;
        }
        if (s.clip >= 0)
            p.restore();
    }
}

void IsoDisplayList::redraw(QImage &image, const QTransform &base, const QRect &rect) const
{
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return;
    // Drawn on an image of the rectangle's size: the engine rasterises a
    // shape over the whole device, whatever the clip.
    QImage part(r.size(), image.format());
    part.fill(Qt::transparent);
    {
        QPainter q(&part);
        replayInto(q, base * QTransform::fromTranslate(-r.x(), -r.y()), QRectF(QPointF(0, 0), r.size()), 1.0);
    }
    QPainter q(&image);
    // Source replaces the old pixels, also with transparent ones; blending would leave the old
    // drawing under the new.
    q.setCompositionMode(QPainter::CompositionMode_Source);
    q.drawImage(r.topLeft(), part);
}

void IsoDisplayList::rasterise(QImage &image, const QTransform &base, int bands) const
{
    if (m_ops.empty() || image.isNull())
        return;
    const int h = image.height();
    if (bands <= 0)
        bands = std::clamp(QThread::idealThreadCount(), 1, 16);
    // Keeps bands at 32 rows or more where possible: 200 rows allow 6 bands, and 20 rows give 0,
    // raised to 1.
    bands = std::clamp(std::min(bands, h / 32), 1, 64);
    uchar *bits = image.bits(); // detaches here, on the calling thread
    const qsizetype bpl = image.bytesPerLine();
    const int w = image.width();
    const QImage::Format format = image.format();
    const auto drawBand = [&, bits](int k) {
        // Each band ends where the next begins: 100 rows in 3 bands give 0 to 33, 33 to 66 and 66
        // to 100.
        const int y0 = h * k / bands, y1 = h * (k + 1) / bands;
        if (y1 <= y0)
            return;
        // Wraps the image's own rows without copying. Bands share no row, so they need no lock;
        // nothing is cleared first, so drawing goes over what the image holds.
        QImage band(bits + bpl * y0, w, y1 - y0, bpl, format);
        QPainter q(&band);
        replayInto(q, base * QTransform::fromTranslate(0, -y0), QRectF(0, 0, w, y1 - y0), 1.0);
    };
    // Every band on a pool thread: the raster engine splits a large fill
    // made outside the pool into pool tasks and waits for each, which costs
    // more than the fill itself.
    QThreadPool *pool = QThreadPool::globalInstance();
    // A pool thread that waited for queued bands could block for good if all the others waited
    // too, so it draws them itself.
    if (pool->contains(QThread::currentThread())) {
        for (int k = 0; k < bands; ++k)
            drawBand(k);
        return;
    }
    QSemaphore done;
    for (int k = 0; k < bands; ++k) {
        pool->start([&drawBand, &done, k] {
            drawBand(k);
            done.release();
        });
    }
    // The tasks hold references to locals of this function, so it must not return before every
    // band has released.
    done.acquire(bands);
}
