/*
 * Decides whether items, doors, devices and rooms may stand at a place on the floor, and words the
 * refusal when they may not. Items and devices are reduced to rectangles of cells, which are
 * tested against the hall and against what the floor plan already holds. The checks share no state
 * and stop at the first broken rule, so their order decides which message the user sees. A new
 * item passes through the shape, overlap and wall checks in turn, while doors, devices and rooms
 * also have checks of their own.
 */
#include "core/iso/placement_rules.h"

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// ---- refusals ----

QString sizeTooSmall()
{
    return u("اندازه باید حداقل یک خانه باشد");
}
QString onlyOneCellThick(ItemKind kind)
{
    return label(kind) + u(" فقط یک خانه ضخامت دارد");
}
QString badRotation()
{
    return u("چرخش نامعتبر است");
}
QString badColor()
{
    return u("رنگ نامعتبر است");
}
QString outsideHall()
{
    return u("اینجا بیرون از محدودهٔ سالن است");
}
QString deviceInTheWay(const QString &deviceName)
{
    return u("اینجا «") + deviceName + u("» هست؛ روی دستگاه نمیشود چید");
}
QString itemInTheWay(ItemKind kind)
{
    return u("اینجا ") + label(kind) + u(" هست؛ اول آن را جابهجا کن");
}
QString decorNeedsWall()
{
    return u("ریسه و تابلو را باید روی دیوار بگذاری");
}
QString deviceHere(const QString &deviceName)
{
    return u("اینجا «") + deviceName + u("» هست");
}
QString itemHere(ItemKind kind)
{
    return u("اینجا ") + label(kind) + u(" هست");
}
QString doorNeedsWall()
{
    return u("درب را باید روی دیوار بگذاری");
}
QString roomTooSmall()
{
    return u("اتاق باید حداقل ۳ در ۳ خانه باشد");
}
QString otherDeviceHere()
{
    return u("اینجا دستگاه دیگری هست");
}

} // namespace

CellRect cellRectOf(const FloorItem &item)
{
    const auto [fw, fd] = item.footprint();
    return {item.gx, item.gy, fw, fd};
}

bool isPlaced(const Device &device)
{
    return device.gx && device.gy;
}

// Reads gx and gy without a test, so call isPlaced first; the loops below do so in the same
// condition.
CellRect cellRectOf(const Device &device)
{
    const auto [fw, fd] = footprint(device.effectiveModel(), device.rot);
    return {*device.gx, *device.gy, fw, fd};
}

bool isWallPiece(ItemKind kind)
{
    return kind == ItemKind::wall || kind == ItemKind::glass;
}

// ---- the floor as read ----

const FloorItem *FloorPlan::item(qint64 id) const
{
    for (const FloorItem &it : items) {
        if (it.id == id)
            return &it;
    }
    return nullptr;
}

const Device *FloorPlan::device(qint64 id) const
{
    for (const Device &dev : devices) {
        if (dev.id == id)
            return &dev;
    }
    return nullptr;
}

const FloorItem *FloorPlan::wallAt(qint64 x, qint64 y, std::optional<qint64> ignoreItemId) const
{
    for (const FloorItem &it : items) {
        // An empty ignoreItemId differs from every id, so then no piece is skipped.
        if (isWallPiece(it.kind) && it.id != ignoreItemId && it.covers(x, y))
            return &it;
    }
    return nullptr;
}

bool FloorPlan::wallOrDoorAt(qint64 x, qint64 y, std::optional<qint64> ignoreItemId) const
{
    for (const FloorItem &it : items) {
        if ((isWallPiece(it.kind) || it.kind == ItemKind::door) && it.id != ignoreItemId && it.covers(x, y))
            return true;
    }
    return false;
}

// ---- the rules ----

bool itemsConflict(ItemKind a, ItemKind b)
{
    if (a == ItemKind::zone || b == ItemKind::zone)
        return false;
    // Wall decor clashes only with its own kind: a painting may share cells with an LED strip but
    // not with another painting. It also never clashes with a door here, which is why newItemError
    // tests that pair itself.
    if (isWallMounted(a) || isWallMounted(b))
        return a == b;
    if (isWallPiece(a) && isWallPiece(b))
        return false;
    if ((a == ItemKind::door && isWallPiece(b)) || (b == ItemKind::door && isWallPiece(a)))
        return false;
    if ((a == ItemKind::table && b == ItemKind::chair) || (a == ItemKind::chair && b == ItemKind::table))
        return false;
    return true;
}

std::optional<QString> checkItemShape(const IsoArea &area, const FloorItem &item)
{
    if (item.w < 1 || item.d < 1)
        return sizeTooSmall();
    // A thin item may be long in one direction only: 3 x 1 and 1 x 3 pass, 2 x 2 is refused.
    if (thin(item.kind) && item.w > 1 && item.d > 1)
        return onlyOneCellThick(item.kind);
    if (item.rot < 0 || item.rot > maxRotation(item.kind))
        return badRotation();
    if (item.color < 0 || item.color > 8)
        return badColor();
    // The bounds are tested on the footprint, after the rotation it may depend on has been
    // checked.
    if (!cellRectOf(item).inside(area))
        return outsideHall();
    return std::nullopt;
}

std::optional<QString> placementError(const FloorPlan &plan, ItemKind kind, const CellRect &rect,
                                      std::optional<qint64> ignoreItemId)
{
    // Returning before the device loop lets a room floor lie under devices as well as under items.
    if (kind == ItemKind::zone)
        return std::nullopt;
    // Devices block every other kind, wall decor included, and are named before any item in the
    // way.
    for (const Device &dev : plan.devices) {
        if (isPlaced(dev) && cellRectOf(dev).overlaps(rect))
            return deviceInTheWay(dev.name);
    }
    for (const FloorItem &it : plan.items) {
        if (it.id != ignoreItemId && itemsConflict(kind, it.kind) && cellRectOf(it).overlaps(rect))
            return itemInTheWay(it.kind);
    }
    return std::nullopt;
}

std::optional<QString> wallMountErrorOn(const FloorPlan &plan, const CellRect &rect)
{
    // Every cell needs its own wall piece: a 3 x 1 strip with walls under only two cells is
    // refused. The pieces may be different items.
    for (qint64 y = rect.y; y < rect.y + rect.d; ++y) {
        for (qint64 x = rect.x; x < rect.x + rect.w; ++x) {
            if (!plan.wallAt(x, y))
                return decorNeedsWall();
        }
    }
    return std::nullopt;
}

std::optional<QString> doorErrorOn(const FloorPlan &plan, qint64 x, qint64 y, std::optional<qint64> ignoreItemId)
{
    if (x < 0 || y < 0 || x >= plan.area.w() || y >= plan.area.h())
        return outsideHall();
    for (const Device &dev : plan.devices) {
        if (isPlaced(dev) && cellRectOf(dev).covers(x, y))
            return deviceHere(dev.name);
    }
    for (const FloorItem &it : plan.items) {
        // Unlike in itemsConflict, wall decor is not skipped here, so a door cannot go onto a cell
        // that carries some.
        if (it.kind == ItemKind::zone || isWallPiece(it.kind) || it.id == ignoreItemId)
            continue;
        if (it.covers(x, y))
            return itemHere(it.kind);
    }
    // A wall on the cell itself is enough; otherwise one of the four side neighbours must be a
    // wall, glass or door. Diagonal cells do not count. The ignored item is left out of the
    // neighbour tests, so it cannot serve as its own support.
    if (!plan.wallAt(x, y) && !plan.wallOrDoorAt(x - 1, y, ignoreItemId) &&
        !plan.wallOrDoorAt(x + 1, y, ignoreItemId) && !plan.wallOrDoorAt(x, y - 1, ignoreItemId) &&
        !plan.wallOrDoorAt(x, y + 1, ignoreItemId))
        return doorNeedsWall();
    return std::nullopt;
}

std::optional<QString> deviceCellError(const FloorPlan &plan, const CellRect &rect, std::optional<qint64> deviceId)
{
    if (!rect.inside(plan.area))
        return outsideHall();
    for (const Device &dev : plan.devices) {
        // The device with deviceId is skipped so that its present cells do not block its own move.
        // With no deviceId every placed device counts.
        if (dev.id != deviceId && isPlaced(dev) && cellRectOf(dev).overlaps(rect))
            return otherDeviceHere();
    }
    for (const FloorItem &it : plan.items) {
        if (it.kind == ItemKind::zone || isWallMounted(it.kind))
            continue;
        if (cellRectOf(it).overlaps(rect))
            return itemInTheWay(it.kind);
    }
    return std::nullopt;
}

std::optional<QString> newItemError(const FloorPlan &plan, const FloorItem &item)
{
    // The shape comes first because the later checks rely on a rectangle of at least one cell
    // within the hall; an empty one would pass the wall test without looking at any cell.
    if (auto error = checkItemShape(plan.area, item))
        return error;
    const CellRect rect = cellRectOf(item);
    if (auto error = placementError(plan, item.kind, rect))
        return error;
    if (isWallMounted(item.kind)) {
        if (auto error = wallMountErrorOn(plan, rect))
            return error;
    }
    if (item.kind == ItemKind::door) {
        // The overlap check lets doors and wall decor share a cell, so decor on the door's corner
        // cell is refused here.
        for (const FloorItem &it : plan.items) {
            if (isWallMounted(it.kind) && it.covers(item.gx, item.gy))
                return itemInTheWay(it.kind);
        }
    }
    return std::nullopt;
}

// Looks at size and bounds alone. It gets no floor plan, so whatever already stands there plays no
// part in the answer.
std::optional<QString> roomError(const IsoArea &area, qint64 gx, qint64 gy, int w, int d)
{
    if (w < 3 || d < 3)
        return roomTooSmall();
    if (!CellRect{gx, gy, w, d}.inside(area))
        return outsideHall();
    return std::nullopt;
}
