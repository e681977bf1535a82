/*
 * Draws one frame of an isometric scene and decides what of it can come from the view's cache. A
 * frame runs from paint through paintFrame, which in pixel style goes by way of a small image, to
 * paintScene, which stacks the static layer, animation, edit marks and weather; the overlay comes
 * last. Validity rests on hashes built here: a changed signature has the static layer recorded
 * again, and entry keys decide which pictures outlive a scene. paintScene checks for a new scene
 * before it draws, because the per-entry caches are read after that.
 */
#include "features/iso/paint/iso_painter.h"

#include "features/iso/paint/iso_recorder.h"
#include "features/iso/paint/painter_save.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>

namespace {

// The result depends on the order of the calls, so values must be mixed in a fixed order. The
// constant added at the end keeps the result from being 0 when h equals the scrambled v.
quint64 mix(quint64 h, quint64 v)
{
    // 64-bit FNV-style step with a final avalanche of v.
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (h ^ v) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
}

// Rounds to a whole number, so callers scale v to the precision they need: with 1000 * zoom, zooms
// 1.2341 and 1.2344 both hash as 1234 and share a key.
quint64 mixD(quint64 h, double v)
{
    return mix(h, static_cast<quint64>(std::llround(v)));
}

qint64 roundHalfAway(double v)
{
    return static_cast<qint64>(std::round(v));
}

} // namespace

IsoPainter::IsoPainter(IsoPaintInput input) : m_in(std::move(input))
{
    // Reads m_in because input has been moved from. With its own cache a painter keeps results
    // only as long as it lives, so a view that wants reuse between frames must pass one.
    if (!m_in.cache)
        m_ownCache = std::make_shared<IsoPaintCache>();
    m_cache = m_in.cache ? m_in.cache : m_ownCache.get();
}

DeviceVisual IsoPainter::staffVisual()
{
    DeviceVisual v;
    v.color = 0xFF3B82F6;
    return v;
}

// Asks the input's callback once per device and paint, so the signature and the drawing see the
// same look. Returns a copy because a later insert may move the hash's entries.
DeviceVisual IsoPainter::visualOf(qint64 deviceId) const
{
    const auto it = m_visuals.constFind(deviceId);
    if (it != m_visuals.constEnd())
        return *it;
    DeviceVisual v = m_in.visual ? m_in.visual(deviceId) : DeviceVisual::grey();
    m_visuals.insert(deviceId, v);
    return v;
}

// Puts the projected middle of the grid at the middle of the view, shifted by the pan. At density
// 2 an x of 100.3 becomes round(200.6) / 2 = 100.5. The density clamp must match the one in
// rasterStatic, or its tiles would fall between device pixels.
QPointF IsoPainter::origin(const QSizeF &size) const
{
    const int gw = m_in.scene ? m_in.scene->gridW : isoGridW;
    const int gh = m_in.scene ? m_in.scene->gridH : isoGridH;
    const QPointF o =
        QPointF(size.width() / 2, size.height() / 2) + m_in.pan - isoProject(gw / 2.0, gh / 2.0, 0) * m_in.zoom;
    // On whole device pixels, so that a pan moves the static raster by whole
    // pixels.
    const double r = std::clamp<double>(m_in.dpr, 1, 3);
    return QPointF(std::round(o.x() * r) / r, std::round(o.y() * r) / r);
}

int IsoPainter::pixelScale() const
{
    // Zoom 1.3 gives round(2.6) = 3; zoom 0.5 gives 1, which is raised to 2.
    return static_cast<int>(std::clamp<qint64>(roundHalfAway(m_in.zoom * 2), 2, 4));
}

// Rounds the environment to steps so that slow changes don't redraw the static layer each frame:
// daylight 0.50 and 0.55 both give step 4 of 8, while 0.57 gives 5. The value 0 is kept for no
// environment, hence the 1 at the end.
quint64 IsoPainter::envKey(const std::optional<IsoEnv> &env)
{
    if (!env)
        return 0;
    quint64 h = 0x51ed270b27f4a1c3ULL;
    h = mix(h, static_cast<quint64>(roundHalfAway(env->daylight * 8)));
    h = mix(h, static_cast<quint64>(env->sky));
    h = mix(h, static_cast<quint64>(roundHalfAway(env->rain * 4)));
    h = mix(h, static_cast<quint64>(roundHalfAway(env->cloud * 4)));
    return h ? h : 1;
}

quint64 IsoPainter::staticSignature()
{
    const IsoScene &scene = *m_in.scene;
    IsoPaintCache &c = *m_cache;
    // The list of placed entries with a device is kept per scene serial. Serial 0 identifies no
    // scene, so the list is then built again on each call.
    if (c.deviceScene != scene.serial || scene.serial == 0) {
        c.devicePlaced.clear();
        for (std::size_t j = 0; j < scene.placed.size(); ++j) {
            if (scene.placed[j].deviceId)
                c.devicePlaced.push_back(static_cast<int>(j));
        }
        c.deviceScene = scene.serial;
    }
    quint64 h = 0xcbf29ce484222325ULL;
    h = mix(h, scene.serial);
    h = mix(h, m_in.edit);
    h = mix(h, m_in.accent.rgba());
    h = mix(h, m_in.background.rgba());
    h = mix(h, m_in.ink.rgba());
    // The keys are summed rather than chained because a QSet has no fixed iteration order; the
    // same set must give the same signature.
    quint64 dim = 0;
    for (const QString &k : m_in.dimKeys)
        dim += mix(0x1234, qHash(k));
    h = mix(h, dim);
    h = mix(h, m_in.pixel);
    // Zoom counts only in pixel style. In smooth style a zoom leaves the recording valid, and only
    // the tile key in rasterStatic changes.
    if (m_in.pixel) {
        h = mix(h, static_cast<quint64>(pixelScale()));
        h = mix(h, static_cast<quint64>(roundHalfAway(m_in.zoom * 8)));
    }
    h = mix(h, scene.city != nullptr);
    h = mix(h, envKey(m_in.env));
    // Just these three fields of a look are hashed. If static drawing comes to depend on another
    // one, it must be added here, or the old recording stays in use.
    for (int j : c.devicePlaced) {
        const IsoPlaced &e = scene.placed[static_cast<std::size_t>(j)];
        const DeviceVisual v = visualOf(*e.deviceId);
        quint64 d = mix(static_cast<quint64>(*e.deviceId), v.color);
        d = mix(d, v.busy);
        d = mix(d, v.screenOff);
        h = mix(h, d);
    }
    return h;
}

void IsoPainter::paint(QPainter &painter, const QSizeF &size)
{
    // Counted before drawing, because sprites and tiles are stamped with this number to tell how
    // recently they were used.
    ++m_cache->paints;
    m_bubbles.clear();
    m_visuals.clear();
    try {
        // The guard lives inside the try, so it has ended before a handler fills the background.
        PainterSave guard(painter);
        paintFrame(painter, size);
    } catch (const std::exception &e) {
        // A failure can leave the context set for pixel style, which would carry over into a later
        // paint by this painter.
        m_ctx = IsoDrawContext();
        if (m_cache->failures++ == 0)
            qWarning() << "iso painter: paint failed:" << e.what();
        m_bubbles.clear();
        painter.fillRect(QRectF(QPointF(0, 0), size), m_in.background);
    } catch (...) {
        m_ctx = IsoDrawContext();
        if (m_cache->failures++ == 0)
            qWarning() << "iso painter: paint failed";
        m_bubbles.clear();
        painter.fillRect(QRectF(QPointF(0, 0), size), m_in.background);
    }
}

void IsoPainter::paintFrame(QPainter &p, const QSizeF &size)
{
    if (!m_in.scene) {
        p.fillRect(QRectF(QPointF(0, 0), size), m_in.background);
        return;
    }
    if (!m_in.pixel) {
        paintScene(p, size);
    } else {
        const int s = pixelScale();
        // Rounded up so that the enlarged image covers the view: 800 wide at factor 3 gives 267
        // pixels, drawn 801 wide.
        const QSize low(std::max(1, static_cast<int>(std::ceil(size.width() / s))),
                        std::max(1, static_cast<int>(std::ceil(size.height() / s))));
        QImage image(low, QImage::Format_ARGB32_Premultiplied);
        image.fill(m_in.background);
        {
            // The inner block ends this painter before the image is drawn. Its 1/s scale lets
            // paintScene work in view coordinates as in smooth style.
            QPainter q(&image);
            q.scale(1.0 / s, 1.0 / s);
            m_ctx.pixelMode = true;
            // The width of one low-resolution pixel in canvas units: factor 3 at zoom 1.5 gives 2
            // units, which is 3 view pixels.
            m_ctx.pixelLine = s / m_in.zoom;
            try {
                paintScene(q, size);
            } catch (...) {
                m_ctx = IsoDrawContext();
                throw;
            }
            // Back to the normal context, since the overlay below is drawn straight on p at full
            // resolution.
            m_ctx = IsoDrawContext();
        }
        PainterSave guard(p);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(0, 0, low.width() * s, low.height() * s), image);
    }
    paintOverlay(p, size);
}

void IsoPainter::paintScene(QPainter &p, const QSizeF &size)
{
    const IsoScene &scene = *m_in.scene;
    IsoPaintCache &c = *m_cache;
    p.fillRect(QRectF(QPointF(0, 0), size), m_in.background);
    m_origin = origin(size);
    const double zoom = m_in.zoom;
    // The view mapped back to canvas units, with 60 units to spare on each side. With the origin
    // at x 400, zoom 2 and a width of 800 it runs from -260 to 260.
    m_visible = QRectF(-m_origin.x() / zoom - 60, -m_origin.y() / zoom - 60, size.width() / zoom + 120,
                       size.height() / zoom + 120);
    if (c.scene != scene.serial || scene.serial == 0) {
        // The pictures and orders of an entry drawn alike are kept (group
        // pictures are checked against the new scene when drawn).
        c.itemRects.clear();
        c.staff.clear();
        c.groups.clear();
        c.groupScene = 0;
        c.scene = scene.serial;
        c.entryKeys.clear();
        // Called for its side effect of filling entryKeys for the whole scene. The clear before it
        // forces this even when the serial stays 0, and keepEntries needs the full list to know
        // what to drop.
        entryKey(0);
        c.keepEntries(QSet<quint64>(c.entryKeys.begin(), c.entryKeys.end()));
    }
    const quint64 sig = staticSignature();
    // An empty staticSig compares unequal to any signature, so the first frame records. The layer
    // must exist from here on, as both raster paths dereference staticPic.
    if (!c.staticPic || c.staticSig != sig)
        recordStatic(sig);
    {
        PainterSave guard(p);
        p.translate(m_origin);
        p.scale(zoom, zoom);
        drawStaticLayer(p, size);
        if (m_in.animate)
            paintAnimated(p, m_visible);
        if (m_in.hoverCell && m_in.edit)
            paintHoverCell(p, m_in.hoverCell->x(), m_in.hoverCell->y(), m_in.accent);
        if (m_in.selectedKey) {
            if (const IsoPlaced *e = scene.byKey(*m_in.selectedKey))
                paintSelection(p, *e);
        }
        if (m_in.ghost)
            paintGhost(p, *m_in.ghost);
    }
    // Drawn after the guard has ended, so in view coordinates and over the edit marks.
    if (m_in.animate)
        drawWeather(p, size, m_in.time);
}

void IsoPainter::drawStaticLayer(QPainter &p, const QSizeF &size)
{
    if (m_in.pixel)
        pixelStatic(p, size);
    else
        rasterStatic(p, size);
}

void IsoPainter::rasterStatic(QPainter &p, const QSizeF &size)
{
    IsoPaintCache &c = *m_cache;
    const IsoDisplayList &pic = *c.staticPic;
    const double zoom = m_in.zoom;
    const double r = std::clamp<double>(m_in.dpr, 1, 3);
    const QPointF o = m_origin;
    // The tiles are kept relative to the origin (on whole device pixels), so
    // that a pan moves them without drawing them again.
    quint64 key = mixD(0x7113, 1000 * zoom);
    key = mixD(key, 10 * r);
    IsoStaticTiles &tiles = c.tiles;

    // The view in device pixels relative to the origin.
    const QRect area = QRectF(-o * r, size * r).toAlignedRect();
    // A new layer on the same tiles: draw again only where it changed.
    if (tiles.key() == key && tiles.signature != c.staticSig) {
        // The dirty areas describe one step, from staticFrom to the present signature. Tiles that
        // missed a recording, such as tiles still at A when the layer went from A to B to C, can't
        // be patched and start over.
        if (tiles.signature && tiles.signature == c.staticFrom && !c.staticDirtyAll)
            c.tileRepaints += tiles.repaint(pic, c.staticDirty, area, c.paints);
        else
            tiles.reset(key, zoom * r, r);
        tiles.signature = c.staticSig;
    }

    if (tiles.key() != key) {
        // Tiles are built once the zoom holds still. A new key starts at 0, so its first three
        // frames take the vector path and the fourth makes tiles; during a zoom gesture each new
        // key starts the count again.
        if (c.candidateKey == key) {
            ++c.candidateStreak;
        } else {
            c.candidateKey = key;
            c.candidateStreak = 0;
        }
        if (c.candidateStreak < 3) {
            // Vectors: the visible part drawn in bands, not kept.
            const QRect px = area.intersected(
                QTransform::fromScale(zoom * r, zoom * r).mapRect(pic.bounds()).toAlignedRect());
            if (px.isEmpty())
                return;
            QImage img(px.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            // Scales canvas units to device pixels, then moves the corner of the visible part to
            // the image's 0, 0.
            pic.rasterise(img,
                          QTransform::fromScale(zoom * r, zoom * r) * QTransform::fromTranslate(-px.x(), -px.y()));
            PainterSave guard(p);
            // Undoes the zoom set by paintScene, leaving view pixels relative to the origin.
            // Dividing by r then puts image pixels on device pixels: x 300 at density 2 lands at
            // 150.
            p.scale(1 / zoom, 1 / zoom);
            p.drawImage(QRectF(QPointF(px.topLeft()) / r, QSizeF(px.size()) / r), img);
            return;
        }
        tiles.reset(key, zoom * r, r);
        tiles.signature = c.staticSig;
        ++c.rasterRenders;
    }
    c.tileRenders += tiles.ensure(pic, area, c.paints);
    // Room for the view twice over, the rest dropped oldest first.
    const QRect seen = tiles.tilesOf(area, pic.bounds());
    // A view over 6 by 4 tiles keeps up to 2 * 8 * 6 = 96; the floor of 64 applies to small views.
    tiles.trim(std::max(64, 2 * (seen.width() + 2) * (seen.height() + 2)));
    PainterSave guard(p);
    p.scale(1 / zoom, 1 / zoom);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    tiles.draw(p, area);
}

// Keeps a single image of the whole view. The origin is part of its key, so unlike the tiles it is
// rendered again when a pan moves the origin.
void IsoPainter::pixelStatic(QPainter &p, const QSizeF &size)
{
    IsoPaintCache &c = *m_cache;
    const double zoom = m_in.zoom;
    const int s = pixelScale();
    const QPointF o = m_origin;
    quint64 key = mix(*c.staticSig, static_cast<quint64>(roundHalfAway(size.width())));
    key = mix(key, static_cast<quint64>(roundHalfAway(size.height())));
    key = mixD(key, o.x());
    key = mixD(key, o.y());
    key = mixD(key, 1000 * zoom);
    key = mix(key, static_cast<quint64>(s));
    const int w = std::max(1, static_cast<int>(std::ceil(size.width() / s)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.height() / s)));
    if (c.pixelKey != key || c.pixelImage.isNull()) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // Applied left to right: canvas to view, then view to low resolution. Canvas x 50 at zoom
        // 1.5 with origin 75 is view x 150, which at factor 3 is pixel 50.
        c.staticPic->rasterise(img, QTransform::fromScale(zoom, zoom) * QTransform::fromTranslate(o.x(), o.y()) *
                                        QTransform::fromScale(1.0 / s, 1.0 / s));
        c.pixelImage = img;
        c.pixelKey = key;
        ++c.pixelRenders;
    }
    PainterSave guard(p);
    // Undoes paintScene's translate and scale in reverse order. As p itself is scaled by 1/s here,
    // the image lands pixel for pixel.
    p.scale(1 / zoom, 1 / zoom);
    p.translate(-o);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(0, 0, c.pixelImage.width() * s, c.pixelImage.height() * s), c.pixelImage);
}

QColor IsoPainter::envColour(const QColor &c, const std::optional<IsoEnv> &env, bool wet)
{
    if (!env && !wet)
        return c;
    const double L = env ? env->daylight : 1.0;
    const Sky sky = env ? env->sky : Sky::clear;
    double f = 1.0;
    switch (sky) {
    case Sky::clear:
        f = 1.0;
        break;
    case Sky::cloudy:
        f = 0.9;
        break;
    case Sky::fog:
        f = 0.88;
        break;
    case Sky::rain:
        f = 0.8;
        break;
    case Sky::storm:
        f = 0.68;
        break;
    case Sky::snow:
        f = 0.95;
        break;
    }
    // Full daylight under a clear sky gives factors of 1 and leaves the colour as it is. At
    // daylight 0 red, green and blue are scaled by about 0.34, 0.37 and 0.51, which shifts the
    // night towards blue. The wet factor can push blue above 1, hence the clamp below.
    const double e = (0.58 * L + 0.42) * f;
    double r = c.redF() * e * (0.2 * L + 0.8);
    double g = c.greenF() * e * (0.12 * L + 0.88);
    double b = c.blueF() * e * (0.22 * (1 - L) + 1);
    if (wet) {
        r *= 0.9;
        g *= 0.96;
        b *= 1.12;
    }
    QColor out;
    out.setRgbF(static_cast<float>(std::clamp(r, 0.0, 1.0)), static_cast<float>(std::clamp(g, 0.0, 1.0)),
                static_cast<float>(std::clamp(b, 0.0, 1.0)), c.alphaF());
    return out;
}

QColor IsoPainter::envColour(const QColor &c, bool wet) const
{
    return envColour(c, m_in.env, wet);
}

Prim IsoPainter::tintPrim(const Prim &p)
{
    if (!m_in.env)
        return p;
    if (p.role == PrimRole::screen || p.role == PrimRole::glass)
        return p;
    IsoPaintCache &c = *m_cache;
    // The sign bit is cleared so that the key can't equal the initial tintKey of -1. Tints are
    // kept per rounded environment, so the first exact daylight within a step sets the colours for
    // that step.
    const qint64 key = static_cast<qint64>(envKey(m_in.env) & 0x7fffffffffffffffULL);
    if (c.tintKey != key) {
        c.tints.clear();
        c.tintKey = key;
    }
    const quint64 slot = static_cast<quint64>(p.color) * 4 + static_cast<quint64>(p.role);
    quint32 tinted;
    const auto it = c.tints.constFind(slot);
    if (it != c.tints.constEnd()) {
        tinted = *it;
    } else {
        const QColor col = QColor::fromRgba(p.color);
        // LEDs ignore the sky and keep their own colour in the dark; the blend amount grows with
        // daylight up to 0.7.
        if (p.role == PrimRole::led)
            tinted = IsoDraw::lerp(col, QColor::fromRgba(0xFF4A5266), m_in.env->daylight * 0.7).rgba();
        else
            tinted = envColour(col).rgba();
        c.tints.insert(slot, tinted);
    }
    if (tinted == p.color)
        return p;
    Prim out = p;
    out.color = tinted;
    return out;
}

quint64 IsoPainter::spriteKey(int kind, quint32 argb, qint64 a, qint64 b) const
{
    quint64 h = mix(0x9ae16a3b2f90404fULL, static_cast<quint64>(kind));
    h = mix(h, argb);
    h = mix(h, static_cast<quint64>(a));
    h = mix(h, static_cast<quint64>(b));
    h = mix(h, m_ctx.pixelMode);
    return mix(h, static_cast<quint64>(std::llround(m_ctx.pixelLine * 4096)));
}

void IsoPainter::drawSprite(QPainter &p, quint64 key, bool snap, const std::function<void(QPainter &)> &draw,
                            bool deviceScale)
{
    // A negative phase means that p's position can't be served from kept pixels, so the drawing
    // goes straight to p.
    const int phase = snap ? 0 : IsoKeptImage::phaseOf(p);
    if (phase < 0) {
        draw(p);
        return;
    }
    IsoPaintCache &c = *m_cache;
    quint64 k = mix(key, static_cast<quint64>(phase));
    double scale = 1;
    if (deviceScale) {
        scale = p.worldTransform().m11() * (p.device() ? p.device()->devicePixelRatioF() : 1.0);
        k = mixD(k, scale * 4096);
    }
    auto it = c.sprites.find(k);
    if (it == c.sprites.end()) {
        // At paint 10 a sprite last used at 7 goes and one used at 8 stays. The limit is soft:
        // sprites still in use are kept even beyond it.
        if (c.sprites.size() >= IsoPaintCache::maxSprites) {
            // Drop what the last two paints did not use.
            for (auto old = c.sprites.begin(); old != c.sprites.end();)
                old = old->lastUse + 2 < c.paints ? c.sprites.erase(old) : std::next(old);
        }
        IsoRecorder rec;
        {
            QPainter q(&rec);
            q.scale(scale, scale);
            draw(q);
        }
        // The iterator is taken after draw has run, so sprites that draw might add itself can't
        // invalidate it.
        it = c.sprites.emplace(k, IsoItemPic{rec.take(), IsoKeptImage(snap), 0});
    }
    it->lastUse = c.paints;
    if (deviceScale) {
        PainterSave guard(p);
        // The recording was made scale times larger, so this brings it back to its size while its
        // pixels match the device.
        p.scale(1 / scale, 1 / scale);
        it->image.drawList(p, it->picture);
    } else {
        it->image.drawList(p, it->picture);
    }
}

namespace {

// The order of prims kept under key in orders, worked out again after a
// number of uses (staggered by seed) or when the count of prims differs.
template <typename Key>
const std::vector<std::size_t> &keptOrder(QHash<Key, IsoOrder> &orders, const Key &key, quint64 seed,
                                          const Prims &prims, int &sorts)
{
    auto it = orders.find(key);
    // The order holds indices into prims, so a different count must sort again. Movement with an
    // equal count keeps the old order until the uses run out.
    if (it != orders.end() && it->order.size() == prims.size() && it->uses < 24) {
        ++it->uses;
    } else {
        std::vector<IsoBox> boxes;
        boxes.reserve(prims.size());
        for (const Prim &q : prims)
            boxes.push_back({q.x, q.x + q.w, q.y, q.y + q.d, q.z});
        IsoOrder order;
        order.order = depthOrder(boxes);
        // A seed with remainder 5 allows 19 reuses before the next sort, so orders made in one
        // frame don't all expire together.
        order.uses = static_cast<int>(seed % 24);
        ++sorts;
        it = orders.insert(key, std::move(order));
    }
    // The reference points into the hash and may dangle after the next insert, so callers must
    // finish with it before asking for another order.
    return it->order;
}

} // namespace

const std::vector<std::size_t> &IsoPainter::orderOf(const QString &key, const Prims &prims)
{
    return keptOrder(m_cache->orders, key, qHash(key), prims, m_cache->orderSorts);
}

const std::vector<std::size_t> &IsoPainter::groupOrderOf(quint64 key, const Prims &prims)
{
    return keptOrder(m_cache->groupOrders, key, key, prims, m_cache->orderSorts);
}

quint64 IsoPainter::entryKey(int j)
{
    const IsoScene &scene = *m_in.scene;
    IsoPaintCache &c = *m_cache;
    // Computes the keys of the whole scene at once. Coordinates are hashed by their exact bits, so
    // the smallest move gives a new key, where mixD would round it away.
    if (c.entryScene != scene.serial || c.entryKeys.size() != scene.placed.size()) {
        c.entryKeys.clear();
        c.entryKeys.reserve(scene.placed.size());
        for (const IsoPlaced &e : scene.placed) {
            quint64 k = mix(0xe17, e.isCity);
            // The 1 added keeps a kind with value 0 apart from no kind.
            k = mix(k, e.kind ? static_cast<quint64>(*e.kind) + 1 : 0);
            k = mix(k, static_cast<quint64>(e.color));
            for (double v : {e.x0, e.y0, e.x1, e.y1, e.height})
                k = mix(k, std::bit_cast<quint64>(v));
            for (const Prim &pr : e.prims) {
                k = mix(k, static_cast<quint64>(pr.shape) << 8 | static_cast<quint64>(pr.role));
                for (double v : {pr.x, pr.y, pr.z, pr.w, pr.d, pr.h, pr.fx, pr.fy})
                    k = mix(k, std::bit_cast<quint64>(v));
                k = mix(k, pr.color);
            }
            c.entryKeys.push_back(k);
        }
        c.entryScene = scene.serial;
    }
    // An index out of range yields 0 instead of reading past the list.
    return j >= 0 && static_cast<std::size_t>(j) < c.entryKeys.size() ? c.entryKeys[static_cast<std::size_t>(j)]
                                                                       : 0;
}

Prims IsoPainter::orderedPrims(const QString &key, const Prims &prims)
{
    // The reference is used up before any other order is asked for, which keeps it valid.
    const std::vector<std::size_t> &order = orderOf(key, prims);
    Prims out;
    out.reserve(prims.size());
    for (std::size_t i : order)
        out.push_back(prims[i]);
    return out;
}
