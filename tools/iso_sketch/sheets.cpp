/*
 * Draws the isometric scene model into a set of named pictures, each by a function that paints
 * onto a Sketch. allSheets pairs names with functions, and renderSheet runs one of them on a dark
 * or light ground and returns the image. Most sheets split the picture into tiles, build a small
 * scene for each and fit it to its tile. The hall, city and guest map sheets share one demo hall,
 * which is built through the store on first use. Fitting comes before drawing throughout, since it
 * sets how scene positions map to the picture.
 */
#include "sheets.h"

#include "sketch.h"

#include "core/iso/device_prims.h"
#include "core/iso/item_prims.h"
#include "core/iso/npc_director.h"
#include "core/iso/painting_prims.h"
#include "core/store.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

namespace {

// Orders prims for painting by their footprint and the height of their base. The order holds for
// one view only, so sort after any rotation.
Prims sorted(const Prims &prims)
{
    return depthSort(prims, [](const Prim &p) { return IsoBox{p.x, p.x + p.w, p.y, p.y + p.d, p.z}; });
}

// Works in doubles, so the tiles cover the picture without rounding gaps. In a grid of four
// columns, column 1 starts at a quarter of the width.
QRectF tile(int col, int row, int cols, int rows)
{
    const double w = double(Sketch::width) / cols;
    const double h = double(Sketch::height) / rows;
    return QRectF(col * w, row * h, w, h);
}

// Leaves the painter with no pen, so that shapes filled afterwards get no outline.
void frameTile(Sketch &s, const QRectF &r)
{
    QPainter &g = s.painter();
    g.setPen(QPen(QColor::fromRgba(s.dark() ? 0xFF2A3142 : 0xFFCBD5E1), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(r.adjusted(2, 2, -3, -3));
    g.setPen(Qt::NoPen);
}

// A scene drawn to fit one tile.
void sceneInTile(Sketch &s, const QRectF &r, const IsoScene &scene, double maxScale, bool hallFloor)
{
    // Both the solids and their footprints count towards the fit, so low or narrow items still
    // keep their floor area inside the tile.
    std::vector<QPointF> pts;
    for (const IsoPlaced *e : scene.all()) {
        Sketch::collect(e->prims, pts);
        Sketch::collectRect(e->x0, e->y0, e->x1, e->y1, pts);
    }
    s.fit(r, pts, maxScale);
    // Keeps whatever reaches past the tile, such as floor, out of the neighbouring tiles. The clip
    // is lifted before the frame is drawn.
    s.painter().setClipRect(r);
    drawScene(s, scene, {}, hallFloor);
    s.painter().setClipping(false);
    frameTile(s, r);
}

FloorItem itemOf(qint64 id, ItemKind kind, qint64 gx, qint64 gy, int w, int d, int rot = 0, int color = 0)
{
    FloorItem it;
    it.id = id;
    it.kind = kind;
    it.gx = gx;
    it.gy = gy;
    it.w = w;
    it.d = d;
    it.rot = rot;
    it.color = color;
    return it;
}

// A kind shown at rotation r: turned kinds by their own rot, thin and fixed
// ones by the view. Doors stand in a wall, wall decor on one.
void kindTile(Sketch &s, const QRectF &r, ItemKind kind, int rotation)
{
    // Either the item or the view turns, not both: rot goes to zero when the view takes the
    // rotation.
    std::vector<FloorItem> items;
    int view = 0;
    int rot = rotation;
    if (thin(kind) || fixedFootprint(kind)) {
        view = rotation;
        rot = 0;
    }
    const int w = defaultW(kind), d = defaultD(kind);
    if (kind == ItemKind::door) {
        // The walls cover cells 3 to 4 and 6 to 7 of the row, which leaves cell 5 for the door.
        items.push_back(itemOf(1, ItemKind::wall, 3, 4, 2, 1));
        items.push_back(itemOf(2, ItemKind::wall, 6, 4, 2, 1));
        items.push_back(itemOf(3, ItemKind::door, 5, 4, 1, 1, rot, 0));
    } else if (isWallMounted(kind)) {
        items.push_back(itemOf(1, ItemKind::wall, 3, 4, 3, 1));
        // A painting's rot holds design * 2 + side, as in designsSheet. Doubling the rotation
        // therefore shows designs 0 to 3 on side 0.
        items.push_back(itemOf(2, kind, 3, 4, 3, 1, kind == ItemKind::painting ? 2 * rotation : 0, 0));
    } else {
        items.push_back(itemOf(1, kind, 4, 4, w, d, rot, 0));
    }
    const IsoScene scene = IsoScene::build(IsoArea(12, 10), {}, items, view, {WallMode::tall, false});
    sceneInTile(s, r, scene, 1.0, false);
}

// Columns are kinds and rows are rotations. Kinds are taken by enum value, so first + count must
// stay within the enum, and reordering the enum moves kinds between pictures.
void kindsSheet(Sketch &s, int first, int count)
{
    for (int k = 0; k < count; ++k) {
        const auto kind = static_cast<ItemKind>(first + k);
        for (int rot = 0; rot < 4; ++rot)
            kindTile(s, tile(k, rot, count, 4), kind, rot);
    }
}

void modelsSheet(Sketch &s)
{
    const DeviceModel models[] = {DeviceModel::pc, DeviceModel::pcVip, DeviceModel::ps5, DeviceModel::xbox,
                                  DeviceModel::sim};
    for (int m = 0; m < 5; ++m) {
        for (int rot = 0; rot < 4; ++rot) {
            Device d;
            d.id = 1;
            d.gx = 4;
            d.gy = 4;
            d.rot = rot;
            d.model = models[m];
            // The view stays at 0 and the device itself turns, so the rows show the model's own
            // rot.
            const IsoScene scene = IsoScene::build(IsoArea(12, 10), {d}, {}, 0);
            sceneInTile(s, tile(m, rot, 5, 4), scene, 1.0, false);
        }
    }
}

void designsSheet(Sketch &s)
{
    // Rows are side 0 on a tall wall, side 1 on a tall wall, and side 0 on a low wall. For
    // example, design 3 in row 1 gets rot 3 * 2 + 1 = 7 and is seen from view 2.
    for (int design = 0; design < 8; ++design) {
        for (int row = 0; row < 3; ++row) {
            const int side = row == 1 ? 1 : 0;
            const std::vector<FloorItem> items = {itemOf(1, ItemKind::wall, 3, 4, 3, 1),
                                                  itemOf(2, ItemKind::painting, 3, 4, 3, 1, design * 2 + side)};
            // The far side shows from the opposite view.
            const IsoScene scene = IsoScene::build(IsoArea(12, 10), {}, items, side ? 2 : 0,
                                                   {row == 2 ? WallMode::low : WallMode::tall, false});
            sceneInTile(s, tile(design, row, 8, 3), scene, 1.3, false);
        }
    }
}

// The demo hall, laid out with the store's own operations.
struct DemoHall
{
    IsoArea area;
    std::vector<FloorItem> items;
    std::vector<Device> devices;
};

// The static local is filled on the first call and then shared, so all sheets that use the hall
// show the same one.
const DemoHall &demoHall()
{
    static const DemoHall hall = [] {
        // Declared before the store so that it is destroyed after it: the store closes its
        // database before the folder is removed.
        QTemporaryDir dir;
        std::unique_ptr<BraxStore> store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-sketch.db")));
        // A refused piece is reported on stderr and left out, and the rest of the hall is still
        // built. A message here means the pictures will lack something.
        const auto tryIt = [](const char *what, const std::function<void()> &fn) {
            try {
                fn();
            } catch (const StoreException &e) {
                std::fprintf(stderr, "demo hall: %s refused: %s\n", what, qPrintable(e.message));
            }
        };
        int n = 0;
        const auto device = [&](qint64 x, qint64 y, DeviceModel model, int rot) {
            // PS5 and Xbox are saved as consoles; the remaining models, sim among them, count as
            // pc.
            const DeviceKind kind =
                model == DeviceModel::ps5 || model == DeviceModel::xbox ? DeviceKind::console : DeviceKind::pc;
            const qint64 id = store->saveDevice(QStringLiteral("S%1").arg(++n), kind, std::nullopt);
            tryIt("device", [&] { store->placeDevice(id, x, y, model, rot); });
        };
        const auto item = [&](qint64 x, qint64 y, ItemKind kind, int w, int d, int rot = 0, int color = 0) {
            FloorItemOptions o;
            o.w = w;
            o.d = d;
            o.rot = rot;
            o.color = color;
            tryIt(qPrintable(name(kind)), [&] { store->addFloorItem(x, y, kind, o); });
        };
        // The hall's own walls with the front door, then two rooms inside.
        item(0, 0, ItemKind::wall, 32, 1);
        // The side walls start at y = 1 and run 20 cells to y = 20, so the corners belong to the
        // walls at y = 0 and y = 21 and no wall overlaps another.
        item(0, 1, ItemKind::wall, 1, 20);
        item(31, 1, ItemKind::wall, 1, 20);
        item(0, 21, ItemKind::wall, 32, 1);
        // Shares cell (16, 21) with the wall placed just before it.
        item(16, 21, ItemKind::door, 1, 1);
        tryIt("room", [&] { store->addRoom(2, 2, 9, 7); });
        tryIt("room", [&] { store->addRoom(21, 2, 9, 8); });
        device(3, 3, DeviceModel::ps5, 0);
        device(6, 3, DeviceModel::xbox, 0);
        device(22, 3, DeviceModel::sim, 0);
        device(26, 3, DeviceModel::pcVip, 0);
        device(26, 6, DeviceModel::pcVip, 0);
        // x takes 12, 14, 16 and 18, giving two rows of four PCs; the second row is turned by 2 to
        // look the opposite way.
        for (int x = 12; x <= 18; x += 2) {
            device(x, 3, DeviceModel::pc, 0);
            device(x, 7, DeviceModel::pc, 2);
        }
        device(24, 12, DeviceModel::pc, 1);
        device(24, 16, DeviceModel::pc, 3);
        item(4, 6, ItemKind::table, 2, 1);
        item(11, 10, ItemKind::glass, 7, 1);
        item(1, 17, ItemKind::wall, 9, 1);
        item(4, 17, ItemKind::door, 1, 1);
        item(12, 14, ItemKind::counter, 3, 1, 0, 2);
        item(16, 13, ItemKind::cashier, 2, 2);
        item(27, 14, ItemKind::office, 2, 2);
        item(20, 14, ItemKind::fridge, 1, 1);
        item(21, 14, ItemKind::drinkFridge, 1, 1);
        item(4, 12, ItemKind::tv, 2, 1);
        item(4, 14, ItemKind::sofa, 2, 1, 2);
        item(8, 14, ItemKind::table, 2, 1, 0, 5);
        item(8, 16, ItemKind::chair, 1, 1, 2);
        item(9, 16, ItemKind::chair, 1, 1, 2);
        item(11, 2, ItemKind::plant, 1, 1);
        item(20, 2, ItemKind::plant, 1, 1);
        item(19, 14, ItemKind::bin, 1, 1);
        item(10, 12, ItemKind::neon, 1, 1, 0, 2);
        item(3, 2, ItemKind::ledStrip, 3, 1, 0, 0);
        // The last number packs design and side: 6 is design 3 on side 0. The other paintings here
        // use even numbers too, so they also show side 0.
        item(23, 2, ItemKind::painting, 2, 1, 6);
        item(2, 4, ItemKind::painting, 1, 2, 14);
        item(1, 17, ItemKind::ledStrip, 3, 1, 0, 3);
        item(20, 21, ItemKind::painting, 3, 1, 8);
        item(31, 10, ItemKind::painting, 1, 2, 10);
        item(12, 10, ItemKind::ledStrip, 4, 1, 0, 1);
        DemoHall h;
        // The sheets draw what the store kept, not what was asked for. The values are copied out
        // because store and folder go away when this lambda returns.
        h.area = store->floorArea();
        h.items = store->floorItems();
        h.devices = store->devices();
        return h;
    }();
    return hall;
}

// Turns the guests present at time t into solids that drawScene can sort among the furniture. A
// guest with no frame at t is skipped, so the result may hold fewer than count.
std::vector<SketchSolid> guestsAt(const NpcDirector &director, int count, double t, int rot)
{
    std::vector<SketchSolid> out;
    for (int i = 0; i < count; ++i) {
        const auto f = director.frameAt(i, t);
        if (!f)
            continue;
        // The figure is modelled in a unit cell. It first turns by its face within that cell, then
        // moves so that the cell's centre, (0.5, 0.5), lands on the guest's position. Turning
        // after the move would swing it around the hall instead.
        Prims p = movePrims(rotatePrims(f->prims(), f->face, 1, 1), f->x - 0.5, f->y - 0.5);
        // The second turn is the view's and spans the whole grid. Sorting comes last because it
        // depends on the final positions.
        p = sorted(rotatePrims(p, rot, isoGridW, isoGridH));
        // The depth box is half a cell wide around the guest: at (5, 7) it runs from 4.75 to 5.25
        // and from 6.75 to 7.25. It takes the same view turn as the prims, or guests would be
        // sorted at the wrong place.
        const IsoRect v = toView(IsoRect{f->x - 0.25, f->y - 0.25, 0.5, 0.5}, rot);
        out.push_back({IsoBox{v.x, v.x + v.w, v.y, v.y + v.d, 0.5}, std::move(p), f->alpha});
    }
    return out;
}

void hallSheet(Sketch &s, WallMode mode)
{
    const DemoHall &h = demoHall();
    for (int rot = 0; rot < 4; ++rot) {
        const IsoScene scene = IsoScene::build(h.area, h.devices, h.items, rot, {mode, false});
        // rot % 2 is the column and rot / 2 the row, so rotation 3 lands at the bottom right.
        sceneInTile(s, tile(rot % 2, rot / 2, 2, 2), scene, 1.0, true);
    }
}

void citySheet(Sketch &s, int rot)
{
    const DemoHall &h = demoHall();
    // This sheet alone passes true as the second flag, and it reads scene.city below; the two
    // belong together.
    const IsoScene scene = IsoScene::build(h.area, h.devices, h.items, rot, {WallMode::autoHeight, true});
    const NpcDirector director(NpcWorld::build(h.items, h.devices, h.area), {});
    // A fixed moment, used for guests and city actors alike, so that both belong to the same
    // instant.
    const double t = 42.0;
    std::vector<SketchSolid> extra = guestsAt(director, director.world().npcCount(), t, rot);
    for (const CityActor &a : scene.city->life.actorsAt(t)) {
        // The limits start inside out, so the first prim replaces all four and later ones only
        // widen the box.
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const Prim &p : a.prims) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x + p.w);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y + p.d);
        }
        // The actors come from a scene already built for this rotation, so their prims get no
        // further turn here, unlike the guests.
        extra.push_back({IsoBox{x0, x1, y0, y1, 0}, a.prims, 1});
    }
    // Fit the hall and a ring of the city around it.
    const IsoViewBounds b = scene.bounds();
    std::vector<QPointF> pts;
    // The ring is 9 cells wide on each side. Only the hall and this ring decide the scale; city
    // beyond it may run off the picture.
    Sketch::collectRect(b.x0 - 9, b.y0 - 9, b.x1 + 9, b.y1 + 9, pts);
    s.fit(QRectF(0, 0, Sketch::width, Sketch::height), pts, 2.0);
    drawScene(s, scene, extra);
}

void guestsSheet(Sketch &s)
{
    for (int k = 0; k < npcKindCount; ++k) {
        // Runs one past the last activity on purpose: the extra column shows the guest walking.
        for (int a = 0; a <= npcActivityCount; ++a) {
            NpcFrame f;
            f.kind = static_cast<NpcKind>(k);
            f.walking = a == npcActivityCount;
            // In the walking column, a is not a valid activity, so look fills the field.
            f.activity = f.walking ? NpcActivity::look : static_cast<NpcActivity>(a);
            f.time = 1.3;
            f.stride = 1;
            f.variant = k;
            const QRectF r = tile(a, k, npcActivityCount + 1, npcKindCount);
            const Prims p = sorted(rotatePrims(f.prims(), 2, 1, 1));
            std::vector<QPointF> pts;
            Sketch::collect(p, pts);
            // Includes the cell with a margin of 0.2, so the figures are scaled against their
            // floor cell and not only by their own outline.
            Sketch::collectRect(-0.2, -0.2, 1.2, 1.2, pts);
            s.fit(r, pts, 2.2);
            frameTile(s, r);
            // The floor has to be drawn before the figure that stands on it.
            s.floorQuad(0, 0, 1, 1, s.dark() ? 0xFF1E2433 : 0xFFF8FAFC);
            s.drawPrims(p);
        }
    }
}

// Shows the hall from above in layers: walkable cells green and blocked ones red, then approach
// cells, the entry and the spots, and the guests' paths on top. Later layers cover earlier ones,
// so the order matters.
void guestMapSheet(Sketch &s)
{
    const DemoHall &h = demoHall();
    const NpcWorld world = NpcWorld::build(h.items, h.devices, h.area);
    const NpcDirector director(world, {});
    std::vector<QPointF> pts;
    Sketch::collectRect(-1, -3, h.area.w() + 1, h.area.h() + 3, pts);
    s.fit(QRectF(0, 0, Sketch::width, Sketch::height), pts, 2.0);
    for (int y = 0; y < h.area.h(); ++y) {
        for (int x = 0; x < h.area.w(); ++x) {
            const bool walk = world.isWalkable(x, y);
            const quint32 c = walk ? (s.dark() ? 0xFF1F3B2D : 0xFFCDEBD9) : (s.dark() ? 0xFF3A1F24 : 0xFFF1D0D4);
            // The inset of 0.04 leaves thin gaps that read as grid lines.
            s.floorQuad(x + 0.04, y + 0.04, x + 0.96, y + 0.96, c);
        }
    }
    for (const NpcCell &c : world.approach)
        s.floorQuad(c.x + 0.1, c.y + 0.1, c.x + 0.9, c.y + 0.9, 0xFFF97316);
    s.floorQuad(world.entry.x + 0.1, world.entry.y + 0.1, world.entry.x + 0.9, world.entry.y + 0.9, 0xFFFACC15);
    for (const NpcCell &c : world.spots) {
        s.floorQuad(c.x + 0.2, c.y + 0.2, c.x + 0.8, c.y + 0.8, 0xFF22D3EE);
        // A spot may have no facing; then the line is left out and only its square is drawn.
        const auto f = world.facing.find(world.cellIndex(c.x, c.y));
        if (f != world.facing.end()) {
            // Facing 0 to 3 means -y, +x, +y and -x. For a spot at (5, 7) facing 1, the line runs
            // from (5.5, 7.5) to (6, 7.5), the middle of the cell's edge.
            const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
            s.floorLine({QPointF(c.x + 0.5, c.y + 0.5), QPointF(c.x + 0.5 + 0.5 * dx[f->second], c.y + 0.5 + 0.5 * dy[f->second])},
                        0xFF0E7490, 2);
        }
    }
    static const quint32 colors[] = {0xFFEC4899, 0xFF7C5CFF, 0xFFF59E0B, 0xFF34D399,
                                     0xFFEF4444, 0xFF3B82F6, 0xFFA78BFA, 0xFF84CC16};
    for (int i = 0; i < director.world().npcCount(); ++i) {
        std::vector<QPointF> line;
        // Draws the stretch collected so far and starts a new one. Without the break at a missing
        // frame, a straight line would join the places where a guest left and came back.
        const auto flush = [&] {
            s.floorLine(line, colors[i % 8], 1.5);
            line.clear();
        };
        // Samples four times per time unit. A step of 0.25 is exact in binary, so t does not drift
        // and the last sample is at 340.
        for (double t = 0; t <= 340; t += 0.25) {
            const auto f = director.frameAt(i, t);
            if (!f) {
                flush();
                continue;
            }
            // A small shift per guest keeps shared paths apart: guest 0 moves by -0.12, guest 4
            // not at all, guest 7 by 0.09.
            line.emplace_back(f->x + (i - 4) * 0.03, f->y + (i - 4) * 0.03);
        }
        // The path usually has points left when the time runs out; this draws them.
        flush();
    }
}

} // namespace

// The one place where file names are formed. keptPictures and the program's --kept filter compare
// these names, so both must go through here.
QString pictureName(const QString &sheet, bool dark)
{
    return sheet + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"));
}

std::vector<SketchSheet> allSheets()
{
    // The three kinds sheets cover enum values 0 to 17 in runs of six; a kind beyond that needs
    // another entry.
    return {
        {QStringLiteral("kinds_1"), [](Sketch &s) { kindsSheet(s, 0, 6); }},
        {QStringLiteral("kinds_2"), [](Sketch &s) { kindsSheet(s, 6, 6); }},
        {QStringLiteral("kinds_3"), [](Sketch &s) { kindsSheet(s, 12, 6); }},
        {QStringLiteral("models"), modelsSheet},
        {QStringLiteral("designs"), designsSheet},
        {QStringLiteral("hall_auto"), [](Sketch &s) { hallSheet(s, WallMode::autoHeight); }},
        {QStringLiteral("hall_tall"), [](Sketch &s) { hallSheet(s, WallMode::tall); }},
        {QStringLiteral("hall_low"), [](Sketch &s) { hallSheet(s, WallMode::low); }},
        {QStringLiteral("city_rot0"), [](Sketch &s) { citySheet(s, 0); }},
        {QStringLiteral("city_rot1"), [](Sketch &s) { citySheet(s, 1); }},
        {QStringLiteral("guests"), guestsSheet},
        {QStringLiteral("guest_map"), guestMapSheet},
    };
}

// Each entry has to match a sheet name in allSheets exactly. A name without a match raises no
// error; its picture is just not written.
QStringList keptPictures()
{
    return {pictureName(QStringLiteral("models"), true), pictureName(QStringLiteral("designs"), false),
            pictureName(QStringLiteral("hall_auto"), true), pictureName(QStringLiteral("guests"), false)};
}

QImage renderSheet(const SketchSheet &sheet, bool dark)
{
    Sketch s(dark);
    sheet.draw(s);
    // Painting has to end before the image is read, so that the painter has let go of it.
    s.painter().end();
    // Drops the alpha channel, so the saved pictures share one opaque pixel format.
    return s.image().convertToFormat(QImage::Format_RGB32);
}
