/*
 * Keeps a display list's pixels as a grid of square tiles and draws them at any offset. ensure()
 * renders the tiles an area lacks, repaint() redraws the changed parts of tiles already held,
 * draw() puts them on a painter and trim() limits their number by last use. Rendering is shared
 * out over the thread pool, but the tile table itself is changed only on the calling thread,
 * before or after the jobs run. reset() must set the scales before tiles are made, as all of them
 * are rendered for one scale.
 */
#include "features/iso/paint/iso_static_tiles.h"

#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Plain division cuts towards zero and would put pixel -1 in tile 0 beside pixel 0. For b = 256
// this gives -1 for both -1 and -256, and -2 for -257. b must be positive.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Runs job(0..n-1) on the global pool's threads and waits for them. The
// calling thread draws nothing itself: the raster engine splits a large fill
// made outside the pool into pool tasks and waits for each, which costs more
// than the fill; on a pool thread it fills in place.
void runAll(int n, const std::function<void(int)> &job)
{
    if (n <= 0)
        return;
    QThreadPool *pool = QThreadPool::globalInstance();
    // A pool thread that waited here for other pool tasks could block for ever once all threads
    // were waiting, so it does the jobs itself.
    if (pool->contains(QThread::currentThread())) {
        for (int k = 0; k < n; ++k)
            job(k);
        return;
    }
    std::atomic<int> next{0};
    QSemaphore done;
    const int workers = std::clamp(pool->maxThreadCount(), 1, n);
    for (int w = 0; w < workers; ++w) {
        // Each worker takes the next free index until none is left, so slow tiles don't hold up
        // the others and no job runs twice. The captures by reference hold because the caller
        // waits for all workers below.
        pool->start([&] {
            for (int k = next.fetch_add(1); k < n; k = next.fetch_add(1))
                job(k);
            done.release();
        });
    }
    done.acquire(workers);
}

} // namespace

void IsoStaticTiles::reset(quint64 key, double scale, double r)
{
    m_tiles.clear();
    m_key = key;
    m_scale = scale;
    m_r = r;
    signature.reset();
}

void IsoStaticTiles::clear()
{
    m_tiles.clear();
    m_key.reset();
    signature.reset();
}

// Returns a rectangle in tile numbers, not pixels, or an empty one if nothing overlaps. QRect's
// right and bottom are inclusive, so an area of pixels 0..255 gives tile 0 alone.
QRect IsoStaticTiles::tilesOf(const QRect &area, const QRectF &bounds) const
{
    const QRect content = QTransform::fromScale(m_scale, m_scale).mapRect(bounds).toAlignedRect();
    const QRect a = area.intersected(content);
    if (a.isEmpty())
        return {};
    const int x0 = floorDiv(a.left(), tileSize), y0 = floorDiv(a.top(), tileSize);
    const int x1 = floorDiv(a.right(), tileSize), y1 = floorDiv(a.bottom(), tileSize);
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Tiles already held are only stamped with use, which trim() reads later. They aren't compared
// with the list, so changes in it have to go through repaint() or reset().
int IsoStaticTiles::ensure(const IsoDisplayList &list, const QRect &area, quint64 use)
{
    const QRect range = tilesOf(area, list.bounds());
    std::vector<std::pair<QPoint, QImage>> jobs;
    for (int ty = range.top(); ty <= range.bottom() && !range.isEmpty(); ++ty) {
        for (int tx = range.left(); tx <= range.right(); ++tx) {
            const auto it = m_tiles.find(QPoint(tx, ty));
            if (it != m_tiles.end())
                it->lastUse = use;
            else
                jobs.emplace_back(QPoint(tx, ty), QImage(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied));
        }
    }
    const double s = m_scale;
    // Each job paints its own image and leaves m_tiles alone; the images go into the table after
    // all jobs are done, so it needs no lock.
    runAll(static_cast<int>(jobs.size()), [&](int k) {
        auto &[at, image] = jobs[static_cast<std::size_t>(k)];
        image.fill(Qt::transparent);
        // Scales first, then brings the tile's corner to 0,0: tile (2, -1) is moved by -512, +256.
        list.rasterise(image, QTransform::fromScale(s, s) *
                                  QTransform::fromTranslate(-at.x() * tileSize, -at.y() * tileSize),
                       1);
    });
    for (auto &[at, image] : jobs)
        m_tiles.insert(at, Tile{std::move(image), use});
    return static_cast<int>(jobs.size());
}

int IsoStaticTiles::repaint(const IsoDisplayList &list, const std::vector<QRectF> &dirty, const QRect &area,
                            quint64 use)
{
    if (dirty.empty() || m_tiles.isEmpty())
        return 0;
    const QTransform toDevice = QTransform::fromScale(m_scale, m_scale);
    // Device pixels, with a margin for anti-aliasing.
    std::vector<QRect> rects;
    rects.reserve(dirty.size());
    for (const QRectF &d : dirty) {
        if (d.isEmpty())
            continue;
        // Overlapping rectangles (an entry's old and new look) are drawn as
        // one.
        QRect r = toDevice.mapRect(d).toAlignedRect().adjusted(-2, -2, 2, 2);
        for (auto it = rects.begin(); it != rects.end();) {
            if (it->intersects(r)) {
                r |= *it;
                rects.erase(it);
                // The grown rectangle may now reach ones already passed over, so the search starts
                // again. It ends because each merge removes a rectangle, and those left don't
                // overlap.
                it = rects.begin();
            } else {
                ++it;
            }
        }
        rects.push_back(r);
    }
    // One more tile on each side counts as in sight, so a small pan after a change still finds its
    // tiles ready.
    const QRect seen = area.adjusted(-tileSize, -tileSize, tileSize, tileSize);
    struct Job
    {
        QPoint at;
        QImage *image = nullptr;
        std::vector<QRect> local;
    };
    // Gives the changed parts of one tile in that tile's own pixels, or nothing if the change
    // misses it.
    const auto touched = [&](const QPoint &at) {
        const QRect t(at.x() * tileSize, at.y() * tileSize, tileSize, tileSize);
        std::vector<QRect> local;
        for (const QRect &r : rects) {
            if (r.intersects(t))
                local.push_back(r.intersected(t).translated(-t.topLeft()));
        }
        return local;
    };
    // Out of sight: dropped (erasing moves entries, so before taking
    // pointers to the others).
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        const QRect t(it.key().x() * tileSize, it.key().y() * tileSize, tileSize, tileSize);
        // Only tiles both out of sight and changed go; unchanged ones are still right and stay for
        // a later pan.
        it = !t.intersects(seen) && !touched(it.key()).empty() ? m_tiles.erase(it) : std::next(it);
    }
    std::vector<Job> jobs;
    for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
        std::vector<QRect> local = touched(it.key());
        if (local.empty())
            continue;
        it->lastUse = use;
        // The pointer into m_tiles holds until the jobs end, as nothing is inserted or erased in
        // between.
        jobs.push_back(Job{it.key(), &it->image, std::move(local)});
    }
    const double s = m_scale;
    runAll(static_cast<int>(jobs.size()), [&](int k) {
        Job &job = jobs[static_cast<std::size_t>(k)];
        const QTransform base =
            QTransform::fromScale(s, s) * QTransform::fromTranslate(-job.at.x() * tileSize, -job.at.y() * tileSize);
        for (const QRect &r : job.local)
            list.redraw(*job.image, base, r);
    });
    return static_cast<int>(jobs.size());
}

void IsoStaticTiles::draw(QPainter &p, const QRect &area) const
{
    const int x0 = floorDiv(area.left(), tileSize), y0 = floorDiv(area.top(), tileSize);
    const int x1 = floorDiv(area.right(), tileSize), y1 = floorDiv(area.bottom(), tileSize);
    // Tiles are in device pixels but p works in view pixels: with m_r = 2 a tile of 256 covers
    // 128. Tiles not held are left out.
    const double edge = tileSize / m_r;
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            const auto it = m_tiles.constFind(QPoint(tx, ty));
            if (it != m_tiles.constEnd())
                p.drawImage(QRectF(tx * edge, ty * edge, edge, edge), it->image);
        }
    }
}

// maxTiles must not be negative. Past the first check at least one tile has to go, so drop - 1 is
// a valid index.
void IsoStaticTiles::trim(int maxTiles)
{
    if (m_tiles.size() <= maxTiles)
        return;
    std::vector<quint64> uses;
    uses.reserve(static_cast<std::size_t>(m_tiles.size()));
    for (const Tile &t : std::as_const(m_tiles))
        uses.push_back(t.lastUse);
    const std::size_t drop = uses.size() - static_cast<std::size_t>(maxTiles);
    // Puts the drop-th smallest use in its sorted place without a full sort. Uses 3, 5, 5, 9 with
    // maxTiles 2 give drop 2 and limit 5. Several tiles can share the limit, so the loop below
    // also stops by count: two go, and the one used at 9 stays.
    std::nth_element(uses.begin(), uses.begin() + static_cast<std::ptrdiff_t>(drop - 1), uses.end());
    const quint64 limit = uses[drop - 1];
    std::size_t dropped = 0;
    for (auto it = m_tiles.begin(); it != m_tiles.end() && dropped < drop;) {
        if (it->lastUse <= limit) {
            it = m_tiles.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
}
