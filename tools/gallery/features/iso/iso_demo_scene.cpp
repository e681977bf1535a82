/*
 * Builds a fixed demo hall for the isometric view and fits a scene of it into a picture. The floor
 * items and devices are laid out first, each device with its look and its players under the same
 * id; the director of the walking figures is then made from the finished layout. Scenes for any
 * rotation or wall mode are built from that one set of data. A moment at which a figure is talking
 * can be searched for, and the zoom and pan are worked out from the scene's bounds.
 */
#include "tools/gallery/features/iso/iso_demo_scene.h"

#include "core/iso/npc_world.h"

#include <algorithm>

namespace gallery {

// Lays out the hall. The empty variant has just the walls and the door, with no devices and no
// director.
IsoDemo IsoDemo::make(bool empty)
{
    IsoDemo d;
    qint64 id = 0;
    // Ids count up from 1 in the order of the calls, so adding an item in the middle renumbers
    // those after it.
    const auto item = [&](ItemKind kind, qint64 x, qint64 y, int w, int dd, int rot = 0, int color = 0,
                          std::optional<QString> label = std::nullopt) {
        FloorItem it;
        it.id = ++id;
        it.kind = kind;
        it.gx = x;
        it.gy = y;
        it.w = w;
        it.d = dd;
        it.rot = rot;
        it.color = color;
        it.label = label;
        d.items.push_back(it);
    };
    // The back row is 9 cells of wall, the door and 10 more cells of wall, 20 in all. The side
    // wall starts at y 1 because the corner cell already belongs to the first piece.
    item(ItemKind::wall, 0, 0, 9, 1);
    item(ItemKind::door, 9, 0, 1, 1);
    item(ItemKind::wall, 10, 0, 10, 1);
    item(ItemKind::wall, 0, 1, 1, 13);
    if (empty)
        return d;
    item(ItemKind::zone, 2, 2, 8, 5, 0, 3, QStringLiteral("سالن کنسول"));
    item(ItemKind::zone, 12, 8, 7, 5, 0, 0, QStringLiteral("VIP"));
    item(ItemKind::ledStrip, 2, 0, 3, 1, 0, 0);
    item(ItemKind::ledStrip, 14, 0, 3, 1, 0, 2);
    item(ItemKind::painting, 0, 8, 1, 2, 4, 0);
    item(ItemKind::neon, 18, 2, 1, 1, 0, 3);
    item(ItemKind::tv, 11, 1, 2, 1);
    item(ItemKind::cashier, 15, 4, 2, 1);
    item(ItemKind::office, 2, 12, 2, 1);
    item(ItemKind::sofa, 5, 12, 2, 1);
    item(ItemKind::plant, 1, 1, 1, 1);
    item(ItemKind::plant, 19, 13, 1, 1);
    item(ItemKind::drinkFridge, 18, 5, 1, 1);
    item(ItemKind::table, 12, 4, 1, 1);
    item(ItemKind::chair, 13, 4, 1, 1);

    // Adds a device and files its look and players under its id, which is the count so far plus
    // one. Every model but the two consoles counts as a PC, the simulator included.
    const auto device = [&](DeviceModel model, const QString &name, qint64 x, qint64 y, int rot, DeviceVisual look,
                             int people) {
        Device dev;
        dev.id = static_cast<qint64>(d.devices.size()) + 1;
        dev.name = name;
        dev.kind = model == DeviceModel::ps5 || model == DeviceModel::xbox ? DeviceKind::console : DeviceKind::pc;
        dev.model = model;
        dev.gx = x;
        dev.gy = y;
        dev.rot = rot;
        d.devices.push_back(dev);
        look.name = name;
        d.looks.insert(dev.id, look);
        std::vector<Person> ps;
        // The seed depends only on the device id and the person's index, such as 38 for device 1,
        // so a place keeps its people from run to run.
        for (int i = 0; i < people; ++i)
            ps.push_back(Person::seeded(dev.id * 31 + 7, i));
        if (!ps.empty())
            d.players.insert(dev.id, ps);
    };
    // The colour is 0xAARRGGBB. The name is left out here because device() fills it in.
    const auto look = [](quint32 color, std::optional<QString> tag, bool busy, bool off = false, bool alert = false,
                         bool warning = false) {
        DeviceVisual v;
        v.color = color;
        v.tag = tag;
        v.busy = busy;
        v.screenOff = off;
        v.alert = alert;
        v.warning = warning;
        return v;
    };
    device(DeviceModel::ps5, QStringLiteral("PS5 ۱"), 3, 3, 0, look(0xFF7C5CFF, QStringLiteral("FIFA: ۰۱:۱۲:۴۰"), true), 2);
    device(DeviceModel::xbox, QStringLiteral("ایکس‌باکس ۲"), 6, 3, 0, look(0xFF22C55E, QStringLiteral("آزاد"), false), 0);
    device(DeviceModel::pc, QStringLiteral("PC 1"), 2, 8, 0, look(0xFF3B82F6, QStringLiteral("۰۰:۴۵:۰۳"), true), 1);
    device(DeviceModel::pc, QStringLiteral("کامپیوتر شمارهٔ دو با نام خیلی بلند"), 5, 8, 0,
           look(0xFFF59E0B, QStringLiteral("۰۰:۰۴:۵۹"), true, false, false, true), 1);
    device(DeviceModel::pc, QStringLiteral("PC 3"), 8, 8, 0, look(0xFF94A3B8, QStringLiteral("تعمیر"), false, true), 0);
    device(DeviceModel::pcVip, QStringLiteral("VIP ۱"), 13, 9, 0, look(0xFFEC4899, QStringLiteral("۰۲:۰۰:۱۱"), true, false, true), 1);
    device(DeviceModel::sim, QStringLiteral("سیمولاتور"), 16, 9, 0, look(0xFF22D3EE, QStringLiteral("۰۰:۲۰:۰۰"), true), 1);
    device(DeviceModel::pc, QStringLiteral("PC 4"), 8, 11, 2, look(0xFF22C55E, QStringLiteral("آزاد"), false), 0);

    // Made last, since it is built from the items and devices as they stand now. Copies of the
    // demo share this one director.
    d.director = std::make_shared<NpcDirector>(NpcWorld::build(d.items, d.devices, d.area),
                                               QStringList{QStringLiteral("امروز نوبت من است که برنده شوم!")});
    return d;
}

IsoScene IsoDemo::scene(int rot, WallMode mode, bool city) const
{
    return IsoScene::build(area, devices, items, rot, {mode, city});
}

// Steps from 5 to 900 in quarters and returns the first moment at which one of the figures 0 to 7
// is almost fully opaque and between 30 and 70 percent through its speech, so the text is well
// under way. Without a director, or when no moment fits, the answer is 40.
double IsoDemo::speakingTime() const
{
    if (!director)
        return 40;
    for (double t = 5; t < 900; t += 0.25) {
        for (int g = 0; g < 8; ++g) {
            const auto f = director->frameAt(g, t);
            if (f && f->speech && f->alpha > 0.95 && f->speechProgress > 0.3 && f->speechProgress < 0.7)
                return t;
        }
    }
    return 40;
}

// Projects the eight corners of the scene's bounds, from the floor up to a height of 2.5, and fits
// the box around them. The height counts because tall things reach beyond the floor's outline.
void fitScene(const IsoScene &scene, const QSizeF &size, IsoPaintInput &in, double margin)
{
    const IsoViewBounds b = scene.bounds();
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (double x : {b.x0, b.x1}) {
        for (double y : {b.y0, b.y1}) {
            for (double z : {0.0, 2.5}) {
                const QPointF p = isoProject(x, y, z);
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
        }
    }
    // The tighter direction decides. A box of 40 by 20 in a picture of 800 by 600 with margin 0.9
    // gives 18 across and 27 down, so the zoom is 18.
    in.zoom = std::min(size.width() * margin / (maxX - minX), size.height() * margin / (maxY - minY));
    const QPointF centre((minX + maxX) / 2, (minY + maxY) / 2);
    // The offset from the box's centre to the projected middle of the grid, scaled by the zoom,
    // which must therefore be set first.
    in.pan = (isoProject(scene.gridW / 2.0, scene.gridH / 2.0, 0) - centre) * in.zoom;
}

} // namespace gallery
