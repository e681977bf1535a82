#pragma once

#include "core/floor_item.h"
#include "core/iso/iso_area.h"
#include "core/models.h"

#include <QString>

#include <optional>
#include <vector>

// The rules every floor edit passes, as pure functions over one reading of
// the floor: each answers the Persian refusal of the first rule broken, or
// none. The store runs them on what it has just read; the editor can run them
// on the floor it shows.

// A rectangle of grid cells: corner (x, y), w cells along x and d along y.
struct CellRect
{
    qint64 x = 0;
    qint64 y = 0;
    qint64 w = 0;
    qint64 d = 0;

    bool overlaps(const CellRect &o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.d && o.y < y + d; }
    bool covers(qint64 cx, qint64 cy) const { return x <= cx && cx < x + w && y <= cy && cy < y + d; }
    bool inside(const IsoArea &area) const { return x >= 0 && y >= 0 && x + w <= area.w() && y + d <= area.h(); }

    bool operator==(const CellRect &) const = default;
};

// The cells an item covers: its corner and its footprint.
CellRect cellRectOf(const FloorItem &item);
// A device counts on the grid only with both gx and gy.
bool isPlaced(const Device &device);
// The cells a placed device covers: its footprint for its model and rotation.
CellRect cellRectOf(const Device &device);
bool isWallPiece(ItemKind kind);

// The floor as read at one moment: the hall, every item and every device
// that is not archived, both in id order.
struct FloorPlan
{
    IsoArea area;
    std::vector<FloorItem> items;
    std::vector<Device> devices;

    const FloorItem *item(qint64 id) const;
    const Device *device(qint64 id) const;
    // The first wall or glass piece in id order that covers the cell.
    const FloorItem *wallAt(qint64 x, qint64 y, std::optional<qint64> ignoreItemId = {}) const;
    // Whether a wall, glass or door item other than ignoreItemId covers the cell.
    bool wallOrDoorAt(qint64 x, qint64 y, std::optional<qint64> ignoreItemId) const;
};

// Whether a new item of kind a may not overlap an existing one of kind b.
bool itemsConflict(ItemKind a, ItemKind b);

// The first shape rule the item's values break: size, thickness, rotation,
// colour, then the hall's bounds.
std::optional<QString> checkItemShape(const IsoArea &area, const FloorItem &item);
// An item of the kind on the rectangle: a placed device under it, then the
// first item it may not overlap. A room floor lies under anything.
std::optional<QString> placementError(const FloorPlan &plan, ItemKind kind, const CellRect &rect,
                                      std::optional<qint64> ignoreItemId = {});
// Wall decor must lie wholly on wall or glass cells.
std::optional<QString> wallMountErrorOn(const FloorPlan &plan, const CellRect &rect);
// A door cell must be free of devices and of items other than walls and
// room floors, and lie on a wall or beside a wall or door.
std::optional<QString> doorErrorOn(const FloorPlan &plan, qint64 x, qint64 y, std::optional<qint64> ignoreItemId);
// A device on the rectangle: inside the hall, off other devices and off every
// item but room floors and wall decor.
std::optional<QString> deviceCellError(const FloorPlan &plan, const CellRect &rect, std::optional<qint64> deviceId);

// Every rule a new item passes, in order: its shape, what is in the way, for
// wall decor the wall under it, for a door the wall decor on its cell.
std::optional<QString> newItemError(const FloorPlan &plan, const FloorItem &item);
// A room of w x d cells at (gx, gy): at least 3 x 3, inside the hall.
std::optional<QString> roomError(const IsoArea &area, qint64 gx, qint64 gy, int w, int d);
