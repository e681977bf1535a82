/*
 * Assembles the hall as the viewer sees it at one of four rotations. Items and devices that fit
 * the grid become placed entries: their boxes are made in hall space, turned into view space and
 * sorted there. Zones go to a separate ground list, and an optional city is laid around the
 * result. All entries are then depth-sorted, and wall decor is put next to its wall. The queries
 * at the end read the finished scene.
 */
#include "core/iso/iso_scene.h"

#include "core/iso/device_prims.h"
#include "core/iso/item_prims.h"
#include "core/iso/wall_net.h"

#include <algorithm>
#include <atomic>

namespace {

// Base height is left at 0, since these boxes serve only the wall-height test, which compares
// floor extents.
IsoBox boxOf(const IsoRect &r)
{
    return IsoBox{r.x, r.x + r.w, r.y, r.y + r.d, 0};
}

// Tests the whole footprint against the fixed grid, not the hall's chosen area; touching the far
// edge is allowed.
bool insideGrid(qint64 gx, qint64 gy, qint64 fw, qint64 fd)
{
    return gx >= 0 && gy >= 0 && fw >= 1 && fd >= 1 && gx + fw <= isoGridW && gy + fd <= isoGridH;
}

bool usable(const FloorItem &item)
{
    if (item.w < 1 || item.d < 1)
        return false;
    const auto [fw, fd] = item.footprint();
    return insideGrid(item.gx, item.gy, fw, fd);
}

// Points into the caller's device list, so it must not outlive the build.
struct PlacedDevice
{
    const Device *device;
    DeviceModel model;
    int fw;
    int fd;
};

// Gives nothing for a device that lacks a coordinate or does not fit. Only the parity of the
// rotation matters to the footprint, as a half turn keeps the sides.
std::optional<PlacedDevice> placedDevice(const Device &d)
{
    if (!d.gx || !d.gy)
        return std::nullopt;
    const DeviceModel model = d.effectiveModel();
    const auto [fw, fd] = footprint(model, d.rot & 1);
    if (!insideGrid(*d.gx, *d.gy, fw, fd))
        return std::nullopt;
    return PlacedDevice{&d, model, fw, fd};
}

IsoRect itemRect(const FloorItem &item)
{
    const auto [fw, fd] = item.footprint();
    return IsoRect{static_cast<double>(item.gx), static_cast<double>(item.gy), static_cast<double>(fw),
                   static_cast<double>(fd)};
}

// Sorts the boxes within one entry by their own base height, so stacked parts are painted from the
// bottom up.
Prims sortedPrims(const Prims &prims)
{
    if (prims.size() < 2)
        return prims;
    return depthSort(prims, [](const Prim &p) { return IsoBox{p.x, p.x + p.w, p.y, p.y + p.d, p.z}; });
}

bool isDecor(const std::optional<ItemKind> &kind)
{
    return kind && isWallMounted(*kind);
}

bool isWallKind(const std::optional<ItemKind> &kind)
{
    return kind && (*kind == ItemKind::wall || *kind == ItemKind::glass);
}

// The heights are ranks, used when floor rectangles overlap: plain entries at 0, then decor at
// 0.5, then devices at 1.
IsoBox sortBoxOf(const IsoPlaced &e)
{
    double z = 0;
    if (e.deviceId)
        z = 1;
    else if (isDecor(e.kind))
        z = 0.5;
    return IsoBox{e.x0, e.x1, e.y0, e.y1, z};
}

// Whether a decor entry hangs on the face of its wall that is turned away
// from the viewer (towards smaller x or y in view space).
bool behindWall(const IsoPlaced &decor, const IsoPlaced &wall)
{
    // Without this, all_of would be true for an empty list and put the entry behind the wall.
    if (decor.prims.empty())
        return false;
    // The longer side gives the wall's direction, and the middle line splits it into two faces:
    // for a wall over y 4..5, decor ending at y 4.5 or less is behind.
    const bool alongX = wall.x1 - wall.x0 >= wall.y1 - wall.y0;
    const double middle = alongX ? (wall.y0 + wall.y1) / 2 : (wall.x0 + wall.x1) / 2;
    return std::all_of(decor.prims.begin(), decor.prims.end(), [&](const Prim &p) {
        return (alongX ? p.y + p.d : p.x + p.w) <= middle + 0.000001;
    });
}

// Wall decor goes right after the last wall it overlaps, or later when an
// entry that must be painted before it comes after that wall (a wall meeting
// its own at a corner); decor on the wall's far face goes right before the
// wall, which hides it; decor on no wall goes last.
std::vector<IsoPlaced> decorAfterWalls(std::vector<IsoPlaced> sorted)
{
    if (std::none_of(sorted.begin(), sorted.end(), [](const IsoPlaced &e) { return isDecor(e.kind); }))
        return sorted;
    std::vector<IsoPlaced> rest;
    std::vector<IsoPlaced> decor;
    for (IsoPlaced &e : sorted)
        (isDecor(e.kind) ? decor : rest).push_back(std::move(e));
    // Both lists are indexed by position in rest and hold positions in decor.
    std::vector<std::vector<std::size_t>> before(rest.size());
    std::vector<std::vector<std::size_t>> after(rest.size());
    std::vector<std::size_t> loose;
    for (std::size_t k = 0; k < decor.size(); ++k) {
        const IsoPlaced &d = decor[k];
        std::optional<std::size_t> wall;
        // Searching from the end finds the overlapping wall that is painted last. The strict
        // comparisons ignore rectangles that only share an edge.
        for (std::size_t i = rest.size(); i-- > 0;) {
            const IsoPlaced &w = rest[i];
            if (isWallKind(w.kind) && w.x0 < d.x1 && d.x0 < w.x1 && w.y0 < d.y1 && d.y0 < w.y1) {
                wall = i;
                break;
            }
        }
        if (!wall) {
            loose.push_back(k);
            continue;
        }
        if (behindWall(d, rest[*wall])) {
            before[*wall].push_back(k);
            continue;
        }
        const IsoBox box = sortBoxOf(d);
        std::size_t at = *wall;
        // Looks from the end down to the entry just after the wall for the last one that must be
        // painted before the decor; if there is none, the wall's own position stays.
        for (std::size_t i = rest.size(); i-- > at + 1;) {
            if (depthRelation(sortBoxOf(rest[i]), box) > 0) {
                at = i;
                break;
            }
        }
        after[at].push_back(k);
    }
    std::vector<IsoPlaced> out;
    out.reserve(rest.size() + decor.size());
    // Each decor index is in exactly one of before, after and loose, so no entry is moved from
    // twice.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        for (std::size_t k : before[i])
            out.push_back(std::move(decor[k]));
        out.push_back(std::move(rest[i]));
        for (std::size_t k : after[i])
            out.push_back(std::move(decor[k]));
    }
    for (std::size_t k : loose)
        out.push_back(std::move(decor[k]));
    return out;
}

} // namespace

QString toText(WallMode mode)
{
    // Indexed by the enum's value, as are the labels below.
    static const char *const names[] = {"auto", "tall", "low"};
    return QStringLiteral("WallMode.") + QLatin1String(names[static_cast<int>(mode)]);
}

QString label(WallMode mode)
{
    static const char *const labels[] = {"هوشمند", "بلند", "کوتاه"};
    return QString::fromUtf8(labels[static_cast<int>(mode)]);
}

// In automatic mode a wall is low when something stands close behind it in the view, so that it
// does not hide it. The content boxes must already be in view space at the same rotation.
double wallHeightOf(const FloorItem &item, WallMode mode, const std::vector<IsoBox> &content, int rot)
{
    if (mode == WallMode::tall)
        return IsoStyle::tallWall;
    if (mode == WallMode::low)
        return IsoStyle::lowWall;
    const IsoRect v = toView(itemRect(item), rot);
    const double x = v.x, y = v.y, w = v.w, d = v.d;
    for (const IsoBox &r : content) {
        // For a wall along x with y 10, content whose front edge is at y 8 lies within 6.5..10.5
        // and lowers it, while one ending at 6 does not. Along the wall, a reach of less than one
        // cell past its ends counts as well. A square piece is treated as running along x.
        if (d <= w) {
            if (r.x0 < x + w + 1 && r.x1 > x - 1 && y - 3.5 <= r.y1 && r.y1 <= y + 0.5)
                return IsoStyle::lowWall;
        } else {
            if (r.y0 < y + d + 1 && r.y1 > y - 1 && x - 3.5 <= r.x1 && r.x1 <= x + 0.5)
                return IsoStyle::lowWall;
        }
    }
    return IsoStyle::tallWall;
}

IsoScene IsoScene::build(const IsoArea &area, const std::vector<Device> &devices, const std::vector<FloorItem> &items,
                         int rot)
{
    return build(area, devices, items, rot, Options{});
}

IsoScene IsoScene::build(const IsoArea &area, const std::vector<Device> &devices, const std::vector<FloorItem> &items,
                         int rot, const Options &options)
{
    // Atomic, so scenes built on different threads still get different serials.
    static std::atomic<quint64> builds{0};
    IsoScene scene;
    scene.serial = ++builds;
    // Keeps the quarter turns in 0..3: 5 becomes 1 and -1 becomes 3.
    const int n = rot & 3;
    scene.rot = n;
    // Odd turns swap the two sides of the grid.
    scene.gridW = n % 2 ? isoGridH : isoGridW;
    scene.gridH = n % 2 ? isoGridW : isoGridH;
    scene.area = area;

    // Holds pointers into the caller's items, which must stay unchanged during the build.
    std::vector<const FloorItem *> kept;
    kept.reserve(items.size());
    for (const FloorItem &item : items) {
        if (usable(item))
            kept.push_back(&item);
    }
    std::vector<PlacedDevice> placedDevices;
    placedDevices.reserve(devices.size());
    for (const Device &d : devices) {
        if (auto p = placedDevice(d))
            placedDevices.push_back(*p);
    }

    // Collected in full before any wall is made, as a wall's height depends on everything behind
    // it. The fixed modes never read it, so it stays empty for them.
    std::vector<IsoBox> content;
    if (options.wallMode == WallMode::autoHeight) {
        for (const FloorItem *item : kept) {
            if (category(item->kind) != ItemCategory::structure && !isWallMounted(item->kind))
                content.push_back(boxOf(toView(itemRect(*item), n)));
        }
        for (const PlacedDevice &p : placedDevices)
            content.push_back(boxOf(toView(IsoRect{static_cast<double>(*p.device->gx),
                                                   static_cast<double>(*p.device->gy), static_cast<double>(p.fw),
                                                   static_cast<double>(p.fd)},
                                           n)));
    }

    const WallNet net = WallNet::fromItems(items);

    // Turns an entry from hall to view space. The boxes are turned within the unturned grid and
    // sorted afterwards, because the painting order depends on the view. The height is at least
    // 0.05, so an entry without boxes still has one.
    const auto make = [&](IsoPlaced e, const IsoRect &hallRect, const Prims &hallPrims) {
        const IsoRect v = toView(hallRect, n);
        e.prims = sortedPrims(rotatePrims(hallPrims, n, isoGridW, isoGridH));
        double top = 0;
        for (const Prim &p : e.prims)
            top = std::max(top, p.z + p.h);
        e.height = std::max(top, 0.05);
        e.x0 = v.x;
        e.y0 = v.y;
        e.x1 = v.x + v.w;
        e.y1 = v.y + v.d;
        return e;
    };

    std::vector<IsoPlaced> placed;
    placed.reserve(kept.size() + placedDevices.size());
    for (const FloorItem *item : kept) {
        IsoPlaced e;
        e.key = QStringLiteral("i:") + QString::number(item->id);
        e.itemId = item->id;
        e.kind = item->kind;
        e.label = item->label;
        e.color = std::clamp(item->color, 0, 8);
        // Zones have no boxes and skip the depth sort; they keep their order in the item list.
        if (item->kind == ItemKind::zone) {
            scene.ground.push_back(make(std::move(e), itemRect(*item), {}));
            continue;
        }
        double height = IsoStyle::tallWall;
        if (category(item->kind) == ItemCategory::structure) {
            height = wallHeightOf(*item, options.wallMode, content, n);
        } else if (isWallMounted(item->kind)) {
            // Decor takes the height of the first wall that covers its cell, so it follows a
            // lowered wall; with no such wall it stays at the tall height.
            for (const FloorItem *wall : kept) {
                if ((wall->kind == ItemKind::wall || wall->kind == ItemKind::glass) &&
                    wall->covers(item->gx, item->gy)) {
                    height = wallHeightOf(*wall, options.wallMode, content, n);
                    break;
                }
            }
        }
        if (item->kind == ItemKind::cashier || item->kind == ItemKind::office)
            e.model = DeviceModel::pc;
        e.devRot = item->rot;
        e.gx = item->gx;
        e.gy = item->gy;
        placed.push_back(make(std::move(e), itemRect(*item), prims(*item, IsoStyle{height}, net)));
    }
    for (const PlacedDevice &p : placedDevices) {
        const Device &d = *p.device;
        IsoPlaced e;
        e.key = QStringLiteral("d:") + QString::number(d.id);
        e.deviceId = d.id;
        e.model = p.model;
        e.devRot = d.rot;
        e.gx = *d.gx;
        e.gy = *d.gy;
        placed.push_back(make(std::move(e),
                              IsoRect{static_cast<double>(*d.gx), static_cast<double>(*d.gy),
                                      static_cast<double>(p.fw), static_cast<double>(p.fd)},
                              deviceModelPrims(p.model, *d.gx, *d.gy, d.rot)));
    }

    if (options.withCity) {
        // The city must surround what is placed, so first find the extent of all entries, starting
        // from the first one rather than from zero.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (const auto *list : {&scene.ground, &placed}) {
            for (const IsoPlaced &e : *list) {
                if (!any) {
                    x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
                    any = true;
                } else {
                    x0 = std::min(x0, e.x0), y0 = std::min(y0, e.y0);
                    x1 = std::max(x1, e.x1), y1 = std::max(y1, e.y1);
                }
            }
        }
        if (!any) {
            // This needs the scene's area and rotation, which were set at the start.
            const IsoRect h = scene.hallRect();
            x0 = h.x, y0 = h.y, x1 = h.x + h.w, y1 = h.y + h.d;
        }
        // The city is laid out directly in view space with 2 cells to spare on each side. The seed
        // runs from 7 to 10, so it changes with the rotation.
        auto city = std::make_shared<CityBuild>(CityBuild::build(n + 7, x0 - 2, x1 + 2, y0 - 2, y1 + 2));
        placed.reserve(placed.size() + city->objects.size());
        for (std::size_t j = 0; j < city->objects.size(); ++j) {
            const CityObject &o = city->objects[j];
            IsoPlaced e;
            e.isCity = true;
            e.key = QStringLiteral("c:") + QString::number(j);
            e.x0 = o.x0, e.y0 = o.y0, e.x1 = o.x1, e.y1 = o.y1;
            e.height = o.height;
            // City objects are already in view space and must not go through make, which would
            // turn them.
            e.prims = sortedPrims(o.prims);
            placed.push_back(std::move(e));
        }
        scene.city = std::move(city);
    }

    // The order matters: decorAfterWalls searches a list that is already in painting order.
    scene.placed = decorAfterWalls(depthSort(placed, sortBoxOf));
    return scene;
}

// Ground comes first, as it lies under the rest. The pointers are valid only while the scene lives
// and its lists are unchanged.
std::vector<const IsoPlaced *> IsoScene::all() const
{
    std::vector<const IsoPlaced *> out;
    out.reserve(ground.size() + placed.size());
    for (const IsoPlaced &e : ground)
        out.push_back(&e);
    for (const IsoPlaced &e : placed)
        out.push_back(&e);
    return out;
}

// A linear search, ground first; the result points into the scene and is null for an unknown key.
const IsoPlaced *IsoScene::byKey(const QString &key) const
{
    for (const auto *list : {&ground, &placed}) {
        for (const IsoPlaced &e : *list) {
            if (e.key == key)
                return &e;
        }
    }
    return nullptr;
}

IsoRect IsoScene::hallRect() const
{
    return toView(IsoRect{0, 0, static_cast<double>(area.w()), static_cast<double>(area.h())}, rot);
}

// The extent of the hall's own entries with a margin of 2, held to the grid: x 5..9 becomes 3..11,
// and 1..9 becomes 0..11.
IsoViewBounds IsoScene::bounds() const
{
    bool any = false;
    IsoViewBounds b;
    for (const auto *list : {&ground, &placed}) {
        for (const IsoPlaced &e : *list) {
            // City entries lie around the hall and would widen the result.
            if (e.isCity)
                continue;
            if (!any) {
                b = {e.x0, e.x1, e.y0, e.y1};
                any = true;
            } else {
                b.x0 = std::min(b.x0, e.x0), b.x1 = std::max(b.x1, e.x1);
                b.y0 = std::min(b.y0, e.y0), b.y1 = std::max(b.y1, e.y1);
            }
        }
    }
    // An empty scene shows the whole hall, without the margin.
    if (!any) {
        const IsoRect h = hallRect();
        return {h.x, h.x + h.w, h.y, h.y + h.d};
    }
    return {std::clamp(b.x0 - 2, 0.0, double(gridW)), std::clamp(b.x1 + 2, 0.0, double(gridW)),
            std::clamp(b.y0 - 2, 0.0, double(gridH)), std::clamp(b.y1 + 2, 0.0, double(gridH))};
}
