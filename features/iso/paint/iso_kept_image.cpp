/*
 * Draws a list or callback once into a transparent image and afterwards copies that image to the
 * painter. prepare takes scale, phase and pixel rectangle from the painter, rasterise fills the
 * pixels from those fields, and draw puts them at the painter's whole-pixel position, so the calls
 * must come in that order. drawList runs the sequence for one list, while rasteriseAll fills many
 * prepared images on the global thread pool.
 */
#include "features/iso/paint/iso_kept_image.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

// Larger images are replayed as vectors instead.
constexpr qint64 kMaxPixels = 4096LL * 4096LL;

qreal dprOf(const QPainter &p)
{
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

} // namespace

// Rotation, shear, mirroring and unequal scales are refused. The tolerance is relative to the
// scale, so rounding noise in the transform does not matter.
bool IsoKeptImage::drawable(const QPainter &p)
{
    const QTransform &w = p.worldTransform();
    return w.type() <= QTransform::TxScale && w.m11() > 0 && std::abs(w.m11() - w.m22()) < 1e-9 * w.m11();
}

std::optional<IsoKeptImage::Place> IsoKeptImage::placeOf(const QPainter &p) const
{
    if (!drawable(p))
        return std::nullopt;
    const QTransform &w = p.worldTransform();
    const qreal dpr = dprOf(p);
    Place out;
    out.scale = w.m11() * dpr;
    const double tx = w.dx() * dpr, ty = w.dy() * dpr;
    if (m_snap) {
        out.whole = QPoint(static_cast<int>(std::lround(tx)), static_cast<int>(std::lround(ty)));
        return out;
    }
    // Rounding to eighths before taking the floor keeps the phase within 0..7. An offset of 10.3
    // becomes 82 eighths, so pixel 10 and phase 2; -0.3 becomes -2 eighths, so pixel -1 and phase
    // 6; 9.99 carries over to pixel 10 and phase 0.
    const double ex = std::round(tx * 8), ey = std::round(ty * 8);
    const double fx = std::floor(ex / 8), fy = std::floor(ey / 8);
    out.whole = QPoint(static_cast<int>(fx), static_cast<int>(fy));
    out.phaseX = static_cast<int>(ex - fx * 8);
    out.phaseY = static_cast<int>(ey - fy * 8);
    return out;
}

// Asks a default, non-snapping image, since a snapping one would report phase 0 everywhere.
int IsoKeptImage::phaseOf(const QPainter &p)
{
    const auto place = IsoKeptImage().placeOf(p);
    return place ? place->phaseX * 8 + place->phaseY : -1;
}

bool IsoKeptImage::fits(const QPainter &p) const
{
    if (!m_ready)
        return false;
    const auto place = placeOf(p);
    // The comparison is exact: any change of scale, however small, means new pixels.
    return place && place->scale == m_scale && place->phaseX == m_phaseX && place->phaseY == m_phaseY &&
           dprOf(p) == m_dpr;
}

bool IsoKeptImage::prepare(const IsoDisplayList &list, const QPainter &p)
{
    return prepare(list.bounds(), p);
}

bool IsoKeptImage::prepare(const QRectF &b, const QPainter &p)
{
    m_ready = false;
    m_image = QImage();
    const auto place = placeOf(p);
    if (!place)
        return false;
    m_scale = place->scale;
    m_phaseX = place->phaseX;
    m_phaseY = place->phaseY;
    m_dpr = dprOf(p);
    // toAlignedRect rounds outwards, so pixels the drawing only partly covers are kept.
    m_rect = QRectF(b.x() * m_scale + m_phaseX / 8.0, b.y() * m_scale + m_phaseY / 8.0, b.width() * m_scale,
                    b.height() * m_scale)
                 .toAlignedRect();
    // Widened to 64 bits before multiplying so that a huge area cannot overflow. An oversized
    // result also returns false, with m_ready still false, so fits keeps refusing it.
    return static_cast<qint64>(m_rect.width()) * m_rect.height() <= kMaxPixels;
}

void IsoKeptImage::rasterise(const IsoDisplayList &list)
{
    rasterise([&list](QPainter &q) { list.replay(q); });
}

void IsoKeptImage::rasterise(const std::function<void(QPainter &)> &draw)
{
    // An empty drawing still counts as ready: fits can then succeed and draw does nothing, instead
    // of preparing it again every time.
    if (m_rect.isEmpty()) {
        m_image = QImage();
    } else {
        m_image = QImage(m_rect.size(), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        // Scales canvas units to pixels, then moves the corner of m_rect to the image's origin.
        const QTransform base = QTransform::fromScale(m_scale, m_scale) *
                                QTransform::fromTranslate(m_phaseX / 8.0 - m_rect.x(), m_phaseY / 8.0 - m_rect.y());
        QPainter q(&m_image);
        q.setTransform(base);
        draw(q);
        // Set only after painting, because base already includes the device ratio and would
        // otherwise be scaled twice.
        m_image.setDevicePixelRatio(m_dpr);
    }
    m_ready = true;
    ++m_renders;
}

// Does not check scale or phase; the caller establishes that through fits or prepare.
void IsoKeptImage::draw(QPainter &p) const
{
    if (!m_ready || m_image.isNull())
        return;
    const auto place = placeOf(p);
    if (!place)
        return;
    p.save();
    p.resetTransform();
    // The positions are in device pixels, but the painter still applies the device ratio after
    // resetTransform, hence the division.
    p.drawImage(QPointF((place->whole.x() + m_rect.x()) / m_dpr, (place->whole.y() + m_rect.y()) / m_dpr), m_image);
    p.restore();
}

void IsoKeptImage::drawList(QPainter &p, const IsoDisplayList &list)
{
    if (!fits(p)) {
        if (!prepare(list, p)) {
            list.replay(p);
            return;
        }
        rasterise(list);
    }
    draw(p);
}

void IsoKeptImage::rasteriseAll(const std::vector<std::pair<IsoKeptImage *, const IsoDisplayList *>> &jobs)
{
    std::vector<std::pair<IsoKeptImage *, std::function<void(QPainter &)>>> draws;
    draws.reserve(jobs.size());
    for (const auto &[image, list] : jobs)
        draws.emplace_back(image, [list](QPainter &q) { list->replay(q); });
    rasteriseAll(draws);
}

// Every image must be prepared and appear only once, as two threads would otherwise write to it
// together. The call blocks until all jobs are done.
void IsoKeptImage::rasteriseAll(const std::vector<std::pair<IsoKeptImage *, std::function<void(QPainter &)>>> &jobs)
{
    if (jobs.empty())
        return;
    // Pool threads take jobs from one counter; the calling thread only
    // waits: the raster engine splits a large fill made outside the pool
    // into pool tasks and waits for each, which costs more than the fill.
    struct Shared
    {
        std::vector<std::pair<IsoKeptImage *, std::function<void(QPainter &)>>> jobs;
        std::atomic<std::size_t> next{0};
        QSemaphore done;
    };
    // Shared ownership matters for a task that starts late: the others may have finished every job
    // and the caller returned, yet it still reads the counter.
    auto shared = std::make_shared<Shared>();
    shared->jobs = jobs;
    const auto work = [](Shared &s) {
        for (std::size_t k = s.next++; k < s.jobs.size(); k = s.next++) {
            s.jobs[k].first->rasterise(s.jobs[k].second);
            s.done.release();
        }
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    // A pool thread does the work itself; waiting here could block the very thread the queued
    // tasks need.
    if (pool->contains(QThread::currentThread())) {
        work(*shared);
        return;
    }
    const std::size_t workers =
        std::clamp<std::size_t>(static_cast<std::size_t>(pool->maxThreadCount()), 1, jobs.size());
    for (std::size_t k = 0; k < workers; ++k)
        pool->start(QRunnable::create([shared, work] { work(*shared); }));
    shared->done.acquire(static_cast<int>(jobs.size()));
}
