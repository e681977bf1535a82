// The animated pass: lit devices (glow, ring pulse, screen glare), their
// seated players as group pictures, the staff of the desks.
#include "features/iso/paint/iso_painter.h"

#include "core/iso/npc_director.h"
#include "features/iso/paint/iso_recorder.h"
#include "features/iso/paint/painter_save.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// Folds v into [0, m), for a positive m. std::fmod keeps the sign of v, so a negative remainder is
// lifted by m: posMod(-0.5, 1.7) gives 1.2.
double posMod(double v, double m)
{
    const double r = std::fmod(v, m);
    return r < 0 ? r + m : r;
}

QColor alpha(const QColor &c, double a)
{
    return IsoDraw::withAlpha(c, a);
}

Prim sphere(double x, double y, double z, double w, double d, double h, quint32 color)
{
    return prim(x, y, z, w, d, h, color, PrimRole::normal, PrimShape::sphere);
}

Prim cylinder(double x, double y, double z, double w, double d, double h, quint32 color)
{
    return prim(x, y, z, w, d, h, color, PrimRole::normal, PrimShape::cyl);
}

} // namespace

// Tests the projected box of an entry against rect, with 20 pixels to spare on each side. On
// screen, x is (x - y) * 32 and y is (x + y) * 16 - z * 36, so the leftmost corner is (x0, y1) and
// the rightmost is (x1, y0). A unit cube at the origin spans -52 to 52 across and -56 to 52 down.
bool IsoPainter::isVisible(const IsoPlaced &e, const QRectF &rect)
{
    const double left = (e.x0 - e.y1) * 32 - 20, right = (e.x1 - e.y0) * 32 + 20;
    const double top = (e.x0 + e.y0) * 16 - e.height * 36 - 20, bottom = (e.x1 + e.y1) * 16 + 20;
    return left < rect.right() && right > rect.left() && top < rect.bottom() && bottom > rect.top();
}

// Same projection as isVisible, with an 8 pixel margin and a height chosen by the caller: 1.9 for
// a group, whose seated people may rise above the device, or the entry's own height when it is
// tested as an occluder.
QRectF IsoPainter::entryRect(const IsoPlaced &e, double height)
{
    const double left = (e.x0 - e.y1) * 32 - 8, top = (e.x0 + e.y0) * 16 - height * 36 - 8;
    const double right = (e.x1 - e.y0) * 32 + 8, bottom = (e.x1 + e.y1) * 16 + 8;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Projects the corners of the primitives and returns their screen bounds with a 6 pixel margin,
// plus the largest x and y they reach on the floor. paintFigure compares farX and farY with the
// entries to tell what stands in front. An empty list yields a default result, so the 1e300
// sentinels never leak out.
IsoFigureRect IsoPainter::primsRect(const Prims &prims)
{
    IsoFigureRect out;
    if (prims.empty())
        return out;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    double farX = -1e300, farY = -1e300;
    for (const Prim &q : prims) {
        // The three bits of i choose the near or far side in x, y and z, so i = 5 (binary 101) is
        // the corner at x + w, y, z + h.
        for (int i = 0; i < 8; ++i) {
            const double cx = q.x + ((i & 1) ? q.w : 0), cy = q.y + ((i & 2) ? q.d : 0),
                         cz = q.z + ((i & 4) ? q.h : 0);
            const double px = (cx - cy) * 32, py = (cx + cy) * 16 - cz * 36;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
        farX = std::max(farX, q.x + q.w);
        farY = std::max(farY, q.y + q.d);
    }
    out.rect = QRectF(QPointF(minX - 6, minY - 6), QPointF(maxX + 6, maxY + 6));
    out.farX = farX;
    out.farY = farY;
    return out;
}

namespace {

bool rectsOverlap(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && a.right() > b.left() && a.top() < b.bottom() && a.bottom() > b.top();
}

} // namespace

// Decides whether an entry is drawn as a group picture, and with whom; null means it is not. A
// device needs to be busy, to have a model and to have at least one player. The pointer refers
// into m_in.players or the cached staff, so it is meant for use at once and not for keeping.
const std::vector<Person> *IsoPainter::groupPeople(int j, const IsoPlaced &e, const DeviceVisual &v)
{
    if (e.deviceId) {
        const auto it = m_in.players.constFind(*e.deviceId);
        if (v.busy && it != m_in.players.constEnd() && !it->empty() && e.model)
            return &*it;
        return nullptr;
    }
    if (e.kind == ItemKind::cashier || e.kind == ItemKind::office)
        return &staffOf(j, e);
    return nullptr;
}

// Returns the drawing as a callable, so it can run on a worker thread or directly on the target.
// It holds a pointer to g.prims but its own copy of the context: g must stay in place, with its
// primitives unchanged, until the callable has run.
std::function<void(QPainter &)> IsoPainter::groupDrawing(const IsoGroupPic &g) const
{
    return [prims = &g.prims, ctx = m_ctx](QPainter &q) {
        for (const IsoGroupPrim &gp : *prims)
            IsoDraw::drawPrim(q, gp.prim, ctx, 1.0, gp.screen, gp.screenOff);
    };
}

// Draws the kept pixels, making them first if they do not fit the painter. After the batch in
// paintAnimated that is the exception, but paintFigure can also reach a group the batch did not
// prepare. If no image can be prepared, the primitives are painted straight onto p, which still
// counts as a render.
void IsoPainter::drawGroup(QPainter &p, IsoGroupPic &g)
{
    if (!g.image.fits(p)) {
        ++m_cache->groupRenders;
        if (!g.image.prepare(g.bounds, p)) {
            groupDrawing(g)(p);
            return;
        }
        g.image.rasterise(groupDrawing(g));
    }
    g.image.draw(p);
}

void IsoPainter::paintAnimated(QPainter &p, const QRectF &visible)
{
    const IsoScene &scene = *m_in.scene;
    const double t = m_in.time;
    // The group pictures this frame draws: recorded here, their pixels made
    // together on the thread pool, then drawn in scene order below.
    std::vector<quint64> stale;
    for (std::size_t i = 0; i < scene.placed.size(); ++i) {
        const IsoPlaced &e = scene.placed[i];
        const int j = static_cast<int>(i);
        // A device is left out while its key is dimmed; anything else takes part only if it has an
        // item id. The second loop applies the same tests, so both passes pick the same entries.
        if (e.deviceId ? m_in.dimKeys.contains(e.key) : !e.itemId)
            continue;
        if (!isVisible(e, visible))
            continue;
        const DeviceVisual v = e.deviceId ? visualOf(*e.deviceId) : staffVisual();
        if (const std::vector<Person> *people = groupPeople(j, e, v)) {
            const quint64 key = entryKey(j);
            // groupPicture may insert into the cache, so keys are collected here and pointers are
            // taken only after this loop. A key is listed once, which keeps two jobs from writing
            // the same image.
            if (!groupPicture(j, e, v, *people, t).image.fits(p) &&
                std::find(stale.begin(), stale.end(), key) == stale.end())
                stale.push_back(key);
        }
    }
    std::vector<std::pair<IsoKeptImage *, std::function<void(QPainter &)>>> jobs;
    for (quint64 key : stale) {
        // The key was recorded by the loop above, so this lookup adds nothing and the image
        // pointers handed to the jobs stay good. A group whose prepare fails gets no job and falls
        // to the direct drawing in drawGroup.
        IsoGroupPic &g = m_cache->groupPics[key];
        if (g.image.prepare(g.bounds, p))
            jobs.emplace_back(&g.image, groupDrawing(g));
    }
    IsoKeptImage::rasteriseAll(jobs);
    m_cache->groupRenders += static_cast<int>(jobs.size());

    // Second pass, in scene order. It hands on the same t as the first, so groupPicture computes
    // the same frame number and finds the picture recorded above instead of building a new one.
    for (std::size_t i = 0; i < scene.placed.size(); ++i) {
        const IsoPlaced &e = scene.placed[i];
        const int j = static_cast<int>(i);
        if (!e.deviceId) {
            if (e.itemId && isVisible(e, visible))
                paintItemEffects(p, j, e, t);
            continue;
        }
        if (m_in.dimKeys.contains(e.key) || !isVisible(e, visible))
            continue;
        const DeviceVisual v = visualOf(*e.deviceId);
        if (!v.busy)
            continue;
        // Glow and ring go down before the group picture, which contains the device's own
        // primitives and so covers them where they pass behind its body.
        paintDeviceGlow(p, e, v, t);
        paintDeviceRing(p, e, v, t);
        for (const Prim &q : e.prims) {
            if (const auto quad = q.screenQuad())
                paintScreenGlare(p, *quad, e, t);
        }
        if (const std::vector<Person> *people = groupPeople(j, e, v))
            drawGroup(p, groupPicture(j, e, v, *people, t));
    }
    if (!m_ctx.pixelMode)
        paintDust(p, visible, t);
    paintCity(p, visible, t);
    // Guests come last because paintGuest repairs the depth order itself, painting the entries in
    // front over the figure again. An index for which frameAt gives no frame at time t is passed
    // over.
    if (m_in.director) {
        for (int i = 0; i < m_in.guestCount; ++i) {
            if (const auto f = m_in.director->frameAt(i, t))
                paintGuest(p, *f, visible, t);
        }
    }
}

void IsoPainter::paintDeviceGlow(QPainter &p, const IsoPlaced &e, const DeviceVisual &v, double t)
{
    // The centre is pushed 0.25 towards the viewer along y and lifted just off the floor.
    const QPointF centre = isoProject((e.x0 + e.x1) / 2, (e.y0 + e.y1) / 2 + 0.25, 0.03);
    // The pulse runs between 0.70 and 1.0, and x0 shifts its phase so that neighbouring devices do
    // not breathe in step.
    const double k = 0.85 + 0.15 * std::sin(1.3 * t + 2 * e.x0);
    // The radius grows with the footprint: a 2 by 1 device gets 3 * 22 + 36 = 102 pixels.
    const double R = ((e.x1 - e.x0) + (e.y1 - e.y0)) * 22 + 36;
    const QColor c = QColor::fromRgba(v.color);
    // A soft sprite per colour and size, faded by the pulse.
    PainterSave guard(p);
    p.translate(centre);
    p.setOpacity(p.opacity() * k);
    // The sprite is drawn around the origin at full strength, with position and pulse set on the
    // painter outside, so devices of one colour and size share it. The radius enters the key in
    // sixteenths of a pixel; whatever else changes the look inside the lambda has to enter the key
    // too.
    drawSprite(p, spriteKey(2, v.color, std::llround(R * 16), 0), true, [&](QPainter &q) {
        // Halving y turns the circle into the 2:1 ellipse that a circle on the floor makes in this
        // projection.
        q.scale(1, 0.5);
        QRadialGradient g(QPointF(0, 0), R);
        g.setColorAt(0, alpha(c, 0.26));
        g.setColorAt(0.55, alpha(c, 0.08));
        g.setColorAt(1, alpha(c, 0));
        IsoDraw::newPaint(q, m_ctx);
        q.setPen(Qt::NoPen);
        q.setBrush(g);
        q.drawEllipse(QPointF(0, 0), R, R);
    });
}

void IsoPainter::paintDeviceRing(QPainter &p, const IsoPlaced &e, const DeviceVisual &v, double t)
{
    const double z = 0.045;
    const QPointF at = isoProject(e.x0 - 0.07, e.y0 - 0.07, z);
    // The corners are taken relative to the first one, so the outline depends on the footprint's
    // size and not on its place. That is what lets the sprite be shared.
    const QPointF q[4] = {QPointF(0, 0), isoProject(e.x1 + 0.07, e.y0 - 0.07, z) - at,
                          isoProject(e.x1 + 0.07, e.y1 + 0.07, z) - at, isoProject(e.x0 - 0.07, e.y1 + 0.07, z) - at};
    double opacity, width;
    // A warning pulses faster and stronger: opacity 0.18 to 0.68 at 6 radians per unit of t,
    // against 0.08 to 0.33 at 2.4 otherwise.
    if (v.warning) {
        const double s = std::sin(6 * t + e.x0);
        opacity = 0.18 + (0.5 * s + 0.5) * 0.5;
        width = 6;
    } else {
        const double s = std::sin(2.4 * t + e.x0);
        opacity = 0.08 + (0.5 * s + 0.5) * 0.25;
        width = 4.5;
    }
    // The outline kept per colour, width and footprint; the pulse is the
    // sprite's opacity.
    PainterSave guard(p);
    p.translate(at);
    p.setOpacity(p.opacity() * opacity);
    // Packs both sides, in 1/64 cells, into one number: 2 by 1 gives 128 * 4096 + 64 = 524352.
    // Sizes cannot collide while the second side stays under 64 cells. The line width has no place
    // here because the warning flag in the key implies it.
    const qint64 size = std::llround((e.x1 - e.x0) * 64) * 4096 + std::llround((e.y1 - e.y0) * 64);
    drawSprite(p, spriteKey(3, v.color, size, v.warning ? 1 : 0), false, [&](QPainter &r) {
        IsoDraw::newPaint(r, m_ctx);
        r.setBrush(Qt::NoBrush);
        r.setPen(QPen(QColor::fromRgba(v.color), width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        r.drawPolygon(q, 4);
    });
}

void IsoPainter::paintScreenGlare(QPainter &p, const std::array<QPointF, 4> &q, const IsoPlaced &e, double t)
{
    // The sweep position runs from -0.3 up to 1.4 and starts over after about 3.8 units of t. Up
    // to -0.2 all four corners clamp to the left edge, and from 1.15 on to the right edge, so the
    // band has no area there and the jump back is not seen.
    const double m = posMod(0.45 * t + 0.37 * e.x0 + 0.21 * e.y0, 1.7) - 0.3;
    const auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const auto L = [](const QPointF &a, const QPointF &b, double v) { return a + (b - a) * v; };
    // The band's corners lie on the face's top and bottom edges, so the band
    // never leaves the (convex) face: no clip is needed.
    const QPointF band[4] = {L(q[0], q[1], c(m)), L(q[0], q[1], c(m + 0.2)), L(q[3], q[2], c(m + 0.05)),
                             L(q[3], q[2], c(m - 0.15))};
    PainterSave guard(p);
    IsoDraw::newPaint(p, m_ctx);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(Qt::white, 0.2));
    p.drawPolygon(band, 4);
}

// Lists the entries later in scene order whose screen box meets the group's, as indices into
// scene.placed. Those are painted after entry j and may have to cover its people. The result is a
// reference into the cache, so a caller looping over it must not ask for another entry's list
// meanwhile.
const std::vector<int> &IsoPainter::occludersOf(int j)
{
    IsoPaintCache &c = *m_cache;
    const IsoScene &scene = *m_in.scene;
    // The lists hold indices, which mean nothing in another scene, so a new serial drops them.
    // Serial 0 identifies no scene and drops them on each call.
    if (c.groupScene != scene.serial || scene.serial == 0) {
        c.groups.clear();
        c.groupScene = scene.serial;
    }
    auto it = c.groups.find(j);
    if (it != c.groups.end())
        return *it;
    std::vector<int> list;
    // The height 1.9 must match the one in groupPicture, which filters the primitives of these
    // entries against the same rectangle.
    const QRectF R = entryRect(scene.placed[static_cast<std::size_t>(j)], 1.9);
    for (std::size_t k = static_cast<std::size_t>(j) + 1; k < scene.placed.size(); ++k) {
        const IsoPlaced &o = scene.placed[k];
        if (!o.prims.empty() && rectsOverlap(entryRect(o, o.height), R))
            list.push_back(static_cast<int>(k));
    }
    return *c.groups.insert(j, std::move(list));
}

// Makes the person for a desk on first use and keeps it by entry index. Later frames then pass
// equal people to groupPicture, whose reuse test compares them.
const std::vector<Person> &IsoPainter::staffOf(int j, const IsoPlaced &e)
{
    IsoPaintCache &c = *m_cache;
    auto it = c.staff.find(j);
    if (it == c.staff.end())
        it = c.staff.insert(j, {Person::forPlaced(e)});
    return *it;
}

// Returns the recorded picture of an entry, its people and whatever stands in front, rebuilding it
// when a compared input has changed. It records primitives and bounds but no pixels; those are
// made by the batch in paintAnimated or by drawGroup. The reference points into the cache.
IsoGroupPic &IsoPainter::groupPicture(int j, const IsoPlaced &e, const DeviceVisual &v,
                                      const std::vector<Person> &people, double t)
{
    IsoPaintCache &c = *m_cache;
    // The groups' steps are staggered by their device or item, which a
    // rebuilt scene keeps.
    const qint64 stagger = e.deviceId ? *e.deviceId : e.itemId.value_or(j);
    // Poses advance in 24 steps per unit of t, so calls within one step share a picture. The
    // offset makes groups change on different frames: at t = 2, device 5 gives floor(48 + 1.85) =
    // 49. The remainder by 4096 keeps large ids from swamping the time.
    const int frame = static_cast<int>(std::floor(24 * t + 0.37 * static_cast<double>(stagger % 4096)));
    const quint64 ek = envKey(m_in.env);
    const quint64 sceneId = m_in.scene->serial;
    const quint64 key = entryKey(j);
    auto it = c.groupPics.find(key);
    // Occluders are not compared here. A changed colour or screen state of a device in front shows
    // up when the frame number next moves on and the picture is rebuilt.
    if (it != c.groupPics.end() && it->frame == frame && it->people == people && it->scene == sceneId &&
        it->colorValue == v.color && it->screenOff == v.screenOff && it->envKey == ek)
        return *it;
    IsoGroupPic pic;
    pic.frame = frame;
    pic.people = people;
    pic.scene = sceneId;
    pic.colorValue = v.color;
    pic.envKey = ek;
    pic.screenOff = v.screenOff;

    Prims prims = e.prims;
    // The pose uses the stepped time, not t, so the same frame number gives the same figures.
    const Prims players = playerPrims(e, people, frame / 24.0);
    prims.insert(prims.end(), players.begin(), players.end());
    const std::vector<std::size_t> order = groupOrderOf(entryKey(j), prims);
    for (std::size_t i : order)
        pic.prims.push_back({prims[i], v.color, v.screenOff});
    const QRectF R = entryRect(e, 1.9);
    // The picture is laid over an already painted scene, so it must bring along the nearer
    // primitives that would otherwise end up behind the people. They are appended after the sorted
    // group and keep the scene's order.
    for (int k : occludersOf(j)) {
        const IsoPlaced &o = m_in.scene->placed[static_cast<std::size_t>(k)];
        const std::optional<DeviceVisual> vo =
            o.deviceId ? std::optional<DeviceVisual>(visualOf(*o.deviceId)) : std::nullopt;
        for (const Prim &op : o.prims) {
            // Projected box of a single primitive: left corner at (x, y + d), right at (x + w, y),
            // top from the upper back corner, bottom from the lower front one. Testing each
            // primitive keeps far parts of a large entry out of the picture.
            const QRectF box(QPointF((op.x - op.y - op.d) * 32, (op.x + op.y) * 16 - (op.z + op.h) * 36),
                             QPointF((op.x + op.w - op.y) * 32, (op.x + op.w + op.y + op.d) * 16 - op.z * 36));
            if (rectsOverlap(box, R))
                pic.prims.push_back({op, vo ? vo->color : 0xFF3B82F6, vo ? vo->screenOff : false});
        }
    }
    // A picture from the scene before a rebuild is kept when it draws the
    // same primitives in the same order.
    if (it != c.groupPics.end() && it->scene != sceneId && it->frame == frame && it->people == people &&
        it->colorValue == v.color && it->screenOff == v.screenOff && it->envKey == ek &&
        std::equal(it->prims.begin(), it->prims.end(), pic.prims.begin(), pic.prims.end(),
                   [](const IsoGroupPrim &a, const IsoGroupPrim &b) {
                       return a.prim == b.prim && a.screen == b.screen && a.screenOff == b.screenOff;
                   })) {
        // Only the scene number is brought up to date. The kept entry holds on to its image, so a
        // rebuilt scene that looks the same costs no new pixels.
        it->scene = sceneId;
        return *it;
    }
    // The bounds leave room for the glow strokes around faces and the
    // spheres' discs.
    for (const IsoGroupPrim &gp : pic.prims)
        pic.bounds |= primsRect({gp.prim}).rect.adjusted(-6, -6, 6, 6);
    it = c.groupPics.emplace(key, std::move(pic));
    return *it;
}

// Builds the figures in the device's own unrotated footprint, then turns them by devRot, moves
// them to the grid cell, and last turns the whole grid to the view. The order matters: gx and gy
// are cells of the unrotated grid. Without a model there are no figures.
Prims IsoPainter::playerPrims(const IsoPlaced &e, const std::vector<Person> &people, double t) const
{
    Prims out;
    if (!e.model)
        return out;
    const auto [w, d] = footprint(*e.model, 0);
    for (std::size_t i = 0; i < people.size(); ++i) {
        Prims fig = playerFigure(*e.model, people[i], static_cast<int>(i), t);
        fig = movePrims(rotatePrims(fig, e.devRot, w, d), static_cast<double>(e.gx), static_cast<double>(e.gy));
        fig = rotatePrims(fig, m_in.scene ? m_in.scene->rot : 0, isoGridW, isoGridH);
        out.insert(out.end(), fig.begin(), fig.end());
    }
    return out;
}

// Seats per model as x, y and seat height, in cells of the unrotated footprint. The two consoles
// have two seats; a model not listed has none, and playerFigure then returns nothing.
std::optional<std::vector<std::array<double, 3>>> IsoPainter::seatsOf(DeviceModel model)
{
    switch (model) {
    case DeviceModel::pc:
        return std::vector<std::array<double, 3>>{{0.8, 1.47, 0.36}};
    case DeviceModel::pcVip:
        return std::vector<std::array<double, 3>>{{0.8, 1.45, 0.39}};
    case DeviceModel::ps5:
    case DeviceModel::xbox:
        return std::vector<std::array<double, 3>>{{0.8, 1.5, 0.34}, {2.2, 1.5, 0.34}};
    case DeviceModel::sim:
        return std::vector<std::array<double, 3>>{{1.5, 2.3, 0.34}};
    }
    return std::nullopt;
}

// Builds one seated player from boxes, spheres and cylinders, facing towards smaller y. Everything
// follows from the model, person, seat and t with no stored state, so one frame number reproduces
// one pose; person.phase sets players apart.
Prims IsoPainter::playerFigure(DeviceModel m, const Person &person, int seat, double t)
{
    const auto seats = seatsOf(m);
    if (!seats || seats->empty())
        return {};
    // A seat number past the end is clamped: a third player on a two-seat console lands on the
    // second seat.
    const auto &st = (*seats)[static_cast<std::size_t>(std::clamp(seat, 0, static_cast<int>(seats->size()) - 1))];
    const double sx = st[0], sy = st[1], sz = st[2];
    const double phi = person.phase;
    const double b = posMod(2 * phi + t, 9);
    // A short hop at the start of each 9 unit cycle: a half sine over the first 0.7, highest at b
    // = 0.35, and zero for the rest.
    const double jump = b < 0.7 ? std::sin(b * M_PI / 0.7) : 0;
    const double bob = 0.012 * std::sin(1.4 * t + phi) + 0.05 * jump;
    double sway = 0.02 * std::sin(0.7 * t + phi);
    if (multiplayer(m))
        sway += 0.015 * std::sin(2.2 * t + phi);
    const double tw = person.style ? 0.32 : 0.37;
    const double ty = sy - 0.14 - sway;
    const double cy = ty + 0.1;
    // The head leans further than the body: a sway of 0.02 moves the torso by 0.02 and the head by
    // 0.032.
    const double hy = cy - 0.6 * sway;
    const double hz = sz + 0.62 + bob;
    const quint32 dark = 0xFF111827;
    const quint32 trousers = person.trousers, shirt = person.shirt, skin = person.skin, hair = person.hair;
    Prims out;

    // Legs.
    for (int s : {-1, 1}) {
        if (m != DeviceModel::sim) {
            const double lx = sx + 0.09 * s - 0.06;
            out.push_back(prim(lx, sy - 0.36, sz, 0.12, 0.4, 0.1, trousers));
            out.push_back(prim(lx, sy - 0.38, 0.03, 0.11, 0.1, sz - 0.03, trousers));
            out.push_back(prim(lx - 0.005, sy - 0.46, 0, 0.13, 0.17, 0.05, dark));
        } else {
            const double lx = sx + 0.2 * s - 0.06;
            // Only the leg at s = 1 works a pedal; u goes from 0 to 1 and lowers shin and foot
            // slightly, while the other leg rests.
            const double u = s == 1 ? 0.5 * std::sin(3.1 * t + phi) + 0.5 : 0;
            out.push_back(prim(lx, sy - 0.62, sz, 0.12, 0.64, 0.1, trousers));
            out.push_back(prim(lx, sy - 0.82, sz - 0.1 - 0.02 * u, 0.11, 0.22, 0.1, trousers));
            out.push_back(prim(lx, sy - 1.02, 0.2 - 0.03 * u, 0.11, 0.22, 0.1, trousers));
            out.push_back(prim(lx - 0.01, sy - 1.18, 0.14 - 0.03 * u, 0.13, 0.2, 0.06, dark));
        }
    }
    // Body and head.
    out.push_back(prim(sx - tw / 2, ty - 0.02, sz + 0.08 + bob, tw, 0.24, 0.5, shirt));
    out.push_back(sphere(sx - 0.15, hy - 0.15, hz, 0.3, 0.3, 0.3, skin));
    if (!person.style) {
        out.push_back(sphere(sx - 0.17, hy - 0.12, hz + 0.05, 0.34, 0.34, 0.34, hair));
        out.push_back(prim(sx - 0.15, hy - 0.26, hz + 0.2, 0.3, 0.12, 0.04, shirt));
    } else {
        out.push_back(sphere(sx - 0.17, hy - 0.14, hz + 0.04, 0.34, 0.34, 0.34, hair));
        out.push_back(prim(sx - 0.14 + 0.045 * std::sin(2.2 * t + phi), hy + 0.06, hz - 0.28, 0.28, 0.1, 0.42, hair));
        out.push_back(prim(sx + 0.1, hy - 0.2, hz + 0.2, 0.07, 0.05, 0.05, 0xFFF472B6));
    }

    const double jolt = 0.35 * jump;
    switch (m) {
    case DeviceModel::pc:
    case DeviceModel::pcVip: {
        // keyP drops the negative half of the wave, so the typing hand lifts and then rests on the
        // desk instead of sinking into it.
        const double key = std::sin(11 * t + phi), keyP = std::max(key, 0.0);
        const double ky = 0.78 + 0.012 * key, fz = 0.62 + 1.1 * jolt;
        const double c1 = std::cos(2.4 * t + phi), my = 0.83 + 0.03 * std::sin(3.1 * t + phi);
        out.push_back(prim(sx - tw / 2 - 0.05, cy - 0.04, 0.72 + bob + jolt, 0.08, 0.08, 0.2 + bob, shirt));
        // Hand positions are fixed in the footprint, since the desk does not move. The forearm's
        // depth is whatever lies between hand and shoulder, cy - ky, about 0.65 at rest, so the
        // arm stays joined while the body sways.
        out.push_back(prim(0.56, ky, fz + 0.015 * keyP, 0.08, cy - ky, 0.09, shirt));
        out.push_back(prim(0.53, ky - 0.07, fz + 0.015 * keyP, 0.14, 0.09, 0.07, skin));
        out.push_back(prim(sx + tw / 2 - 0.03, cy - 0.04, 0.72 + bob + jolt, 0.08, 0.08, 0.2 + bob, shirt));
        out.push_back(prim(sx + tw / 2 - 0.03, cy - 0.13, fz, 0.28, 0.09, 0.09, shirt));
        out.push_back(prim(1.15 + 0.01 * c1, my, fz, 0.08, cy - 0.13 - my, 0.09, shirt));
        out.push_back(prim(1.14 + 0.025 * c1, my - 0.08, fz, 0.14, 0.1, 0.07, skin));
        if (posMod(2.6 * t + phi, 1) < 0.16)
            out.push_back(prim(1.34 + 0.005 * c1, 0.76, 0.565, 0.05, 0.05, 0.008, 0xFFFFFFFF, PrimRole::led));
        for (int j = 0; j < 4; ++j) {
            // A step counter that changes 9 times per unit of t. Going through qint64 makes a
            // negative step wrap; converting a negative double straight to an unsigned type is
            // undefined.
            const quint32 n = static_cast<quint32>(static_cast<qint64>(std::floor(9 * t + 3 * phi + 1.3 * j)));
            // A multiplicative hash stands in for random numbers, so a repeated frame lights the
            // same keys. A value of 0.55 or more lights the key, roughly 45 percent of the steps;
            // the lines below scatter it over x 0.5 to 1.12 and y 0.7 to 0.84.
            const double r = ((n * 0x9E3779B1u + 97u * static_cast<quint32>(j)) & 0xFFFFu) / 65535.0;
            if (r >= 0.55) {
                const double kx = 0.5 + 0.62 * ((n * 0x9E37u + 31u * static_cast<quint32>(j)) & 255u) / 255.0;
                const double kyy = 0.7 + 0.14 * ((n * 0x1EEFu + 13u * static_cast<quint32>(j)) & 255u) / 255.0;
                out.push_back(prim(kx, kyy, 0.562, 0.05, 0.05, 0.008, j % 2 ? 0xFFEC4899 : 0xFF22D3EE, PrimRole::led));
            }
        }
        break;
    }
    case DeviceModel::ps5:
    case DeviceModel::xbox: {
        const bool ps5 = m == DeviceModel::ps5;
        const quint32 body = ps5 ? 0xFFF3F5F9 : 0xFF1F2937, grips = ps5 ? 0xFFE2E8F0 : 0xFF111827,
                      light = ps5 ? 0xFF3B82F6 : 0xFF22C55E;
        const quint32 buttons[4] = {ps5 ? 0xFF60A5FAu : 0xFF22C55Eu, ps5 ? 0xFFF87171u : 0xFFEF4444u,
                                    ps5 ? 0xFFF472B6u : 0xFF3B82F6u, ps5 ? 0xFF4ADE80u : 0xFFFACC15u};
        // The pad is placed relative to the seat and the moving body, so the same code serves both
        // seats. Forearms, grips, thumbs and buttons below hang on padY and padZ.
        const double padY = cy - 0.5 + 0.012 * std::sin(5 * t + phi);
        const double padZ = sz + 0.4 + bob + 0.6 * jolt + 0.01 * std::sin(3 * t + phi);
        for (int s : {-1, 1})
            out.push_back(prim(sx + s * (tw / 2 + 0.01) - 0.04, cy - 0.04, sz + 0.22 + bob + jolt, 0.08, 0.08, 0.3, shirt));
        for (int s : {-1, 1})
            out.push_back(prim(sx + 0.17 * s - 0.04, padY + 0.02, padZ - 0.03, 0.08, cy - padY - 0.02, 0.08, shirt));
        out.push_back(prim(sx - 0.14, padY - 0.04, padZ, 0.28, 0.1, 0.06, body));
        out.push_back(prim(sx - 0.165, padY - 0.03, padZ - 0.07, 0.07, 0.11, 0.12, grips));
        out.push_back(prim(sx + 0.095, padY - 0.03, padZ - 0.07, 0.07, 0.11, 0.12, grips));
        out.push_back(cylinder(sx - 0.085, padY - 0.015, padZ + 0.06, 0.05, 0.05, 0.02, dark));
        out.push_back(cylinder(sx + 0.035, padY, padZ + 0.06, 0.05, 0.05, 0.02, dark));
        out.push_back(prim(sx - 0.035, padY - 0.025, padZ + 0.06, 0.07, 0.04, 0.012, light, PrimRole::led));
        const double bxy[4][2] = {{0.13, -0.02}, {0.165, 0.02}, {0.13, 0.06}, {0.095, 0.02}};
        for (int i = 0; i < 4; ++i) {
            // Button i, at offset bxy[i], flashes white for about 31 percent of its cycle; 1.7 * i
            // staggers the four.
            const quint32 col = std::sin(8 * t + phi + 1.7 * i) > 0.55 ? 0xFFFFFFFFu : buttons[i];
            out.push_back(sphere(sx + bxy[i][0] - 0.02, padY - 0.015 + bxy[i][1] - 0.02, padZ + 0.055, 0.04, 0.04, 0.04, col));
        }
        out.push_back(prim(sx - 0.2, padY - 0.04, padZ - 0.05, 0.08, 0.1, 0.08, skin));
        out.push_back(prim(sx + 0.12, padY - 0.04, padZ - 0.05, 0.08, 0.1, 0.08, skin));
        // One thumb circles on its stick, while the other drifts sideways and presses upwards
        // only.
        out.push_back(sphere(sx - 0.115 + 0.022 * std::cos(6.3 * t + phi), padY - 0.035 + 0.018 * std::sin(6.3 * t + phi),
                             padZ + 0.07, 0.06, 0.06, 0.06, skin));
        out.push_back(sphere(sx + 0.1 + 0.015 * std::sin(2 * t + phi), padY - 0.02,
                             padZ + 0.07 + 0.012 * std::max(std::sin(9 * t + phi), 0.0), 0.06, 0.06, 0.06, skin));
        break;
    }
    case DeviceModel::sim: {
        // Two waves of different speed keep the steering from looking regular. The angle stays
        // within 0.75 radians, so w stays within about 0.68.
        const double steer = 0.55 * std::sin(0.9 * t + phi) + 0.2 * std::sin(2.3 * t + 2 * phi);
        const double w = std::sin(steer);
        for (int s : {-1, 1}) {
            const double ax = sx + s * (tw / 2 + 0.01);
            // The hands sit on opposite sides of the wheel, so one rises as the other falls: at w
            // = 0.5 they are at 0.925 and 0.725.
            const double hz2 = 0.825 - 0.2 * s * w;
            out.push_back(prim(ax - 0.04, cy - 0.46, sz + 0.38 + bob, 0.08, 0.5, 0.09, shirt));
            // The forearm box is centred halfway between shoulder and hand in x and z, because
            // boxes cannot be tilted. It runs in y from 1.42 to cy - 0.42, overlapping the upper
            // arm by 0.04.
            out.push_back(prim((ax + 1.5 + 0.25 * s) / 2 - 0.04, 1.42, (sz + 0.4 + bob + hz2) / 2 - 0.04, 0.08,
                               cy - 1.84, 0.08, shirt));
            out.push_back(prim(1.445 + 0.25 * s, 1.33, hz2 - 0.055, 0.11, 0.12, 0.11, skin));
        }
        out.push_back(prim(1.47 + 0.2 * w, 1.36, 0.96, 0.06, 0.05, 0.1, 0xFFFACC15, PrimRole::led));
        break;
    }
    }
    return out;
}
