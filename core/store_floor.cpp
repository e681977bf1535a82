// The floor plan: floor items, the hall size, snapshots for undo, the placement
// rules every edit passes, and the first layout of an empty hall.
#include "core/store.h"

#include "base/clock.h"
#include "core/map_position.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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
QString itemNotFound()
{
    return u("این شیء پیدا نشد");
}
QString doorNotFound()
{
    return u("این درب پیدا نشد");
}
QString notADoor()
{
    return u("این یک درب نیست");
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
QString roomNotFound()
{
    return u("این اتاق پیدا نشد");
}
QString notARoom()
{
    return u("این یک اتاق نیست");
}
QString roomTooSmall()
{
    return u("اتاق باید حداقل ۳ در ۳ خانه باشد");
}
QString deviceNotFound()
{
    return u("دستگاه پیدا نشد");
}
QString otherDeviceHere()
{
    return u("اینجا دستگاه دیگری هست");
}
QString hallSizeOutOfRange()
{
    return u("اندازهٔ سالن باید بین 12×10 تا 64×44 خانه باشد");
}
QString hallTooSmall(qint64 needW, qint64 needH)
{
    return u("با این اندازه بعضی دستگاهها یا اشیاء بیرون سالن میافتند (حداقل ") +
           QString::number(std::max<qint64>(needW, IsoArea::minW)) + u("×") +
           QString::number(std::max<qint64>(needH, IsoArea::minH)) + u(" خانه لازم است)؛ اول آنها را جابهجا کن");
}
QString snapshotDoesNotFit()
{
    return u("این حالت نقشه در اندازهٔ فعلی سالن جا نمیشود؛ بعضی دستگاهها یا اشیاء بیرون سالن میافتند");
}

// ---- the floor as read at one moment ----

// A rectangle of cells: corner (x, y), w cells along x and d along y.
struct Rect
{
    qint64 x = 0;
    qint64 y = 0;
    qint64 w = 0;
    qint64 d = 0;

    bool overlaps(const Rect &o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.d && o.y < y + d; }
    bool covers(qint64 cx, qint64 cy) const { return x <= cx && cx < x + w && y <= cy && cy < y + d; }
    bool inside(const IsoArea &area) const { return x >= 0 && y >= 0 && x + w <= area.w() && y + d <= area.h(); }
};

Rect rectOf(const FloorItem &item)
{
    const auto [fw, fd] = item.footprint();
    return {item.gx, item.gy, fw, fd};
}

Rect rectAt(qint64 gx, qint64 gy, std::pair<int, int> size)
{
    return {gx, gy, size.first, size.second};
}

bool isPlaced(const Device &device)
{
    return device.gx && device.gy;
}

// The rectangle of a placed device.
Rect rectOf(const Device &device)
{
    return rectAt(*device.gx, *device.gy, footprint(device.effectiveModel(), device.rot));
}

bool isWallPiece(ItemKind kind)
{
    return kind == ItemKind::wall || kind == ItemKind::glass;
}

// Items and devices are read afresh for every check, so a check sees what the
// same operation wrote before it.
struct Floor
{
    IsoArea area;
    std::vector<FloorItem> items;   // id order
    std::vector<Device> devices;    // not archived, id order

    static Floor read(BraxStore &store)
    {
        Floor floor;
        floor.area = store.floorArea();
        floor.items = store.floorItems();
        for (const SqlRow &row : store.db().query("SELECT * FROM devices WHERE archived = 0 ORDER BY id"))
            floor.devices.push_back(BraxStore::deviceOf(row));
        return floor;
    }

    const FloorItem *item(qint64 id) const
    {
        for (const FloorItem &it : items) {
            if (it.id == id)
                return &it;
        }
        return nullptr;
    }

    const Device *device(qint64 id) const
    {
        for (const Device &dev : devices) {
            if (dev.id == id)
                return &dev;
        }
        return nullptr;
    }

    // The first wall or glass piece in id order that covers the cell.
    const FloorItem *wallAt(qint64 x, qint64 y, std::optional<qint64> ignoreItemId = {}) const
    {
        for (const FloorItem &it : items) {
            if (isWallPiece(it.kind) && it.id != ignoreItemId && it.covers(x, y))
                return &it;
        }
        return nullptr;
    }

    // True when a wall, glass or door item other than ignoreItemId covers the cell.
    bool wallOrDoorAt(qint64 x, qint64 y, qint64 ignoreItemId) const
    {
        for (const FloorItem &it : items) {
            if ((isWallPiece(it.kind) || it.kind == ItemKind::door) && it.id != ignoreItemId && it.covers(x, y))
                return true;
        }
        return false;
    }
};

// Throws the first shape rule the values break.
void checkItemShape(const IsoArea &area, ItemKind kind, qint64 gx, qint64 gy, int w, int d, int rot, int color)
{
    if (w < 1 || d < 1)
        throw StoreException(sizeTooSmall());
    if (thin(kind) && w > 1 && d > 1)
        throw StoreException(onlyOneCellThick(kind));
    if (rot < 0 || rot > maxRotation(kind))
        throw StoreException(badRotation());
    if (color < 0 || color > 8)
        throw StoreException(badColor());
    FloorItem shape;
    shape.kind = kind;
    shape.gx = gx;
    shape.gy = gy;
    shape.w = w;
    shape.d = d;
    shape.rot = rot;
    if (!rectOf(shape).inside(area))
        throw StoreException(outsideHall());
}

// Whether a new item of kind a may not overlap an existing one of kind b.
bool itemsConflict(ItemKind a, ItemKind b)
{
    if (a == ItemKind::zone || b == ItemKind::zone)
        return false;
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

std::optional<QString> placementError(const Floor &floor, ItemKind kind, const Rect &rect,
                                      std::optional<qint64> ignoreItemId = {})
{
    if (kind == ItemKind::zone)
        return std::nullopt;
    for (const Device &dev : floor.devices) {
        if (isPlaced(dev) && rectOf(dev).overlaps(rect))
            return deviceInTheWay(dev.name);
    }
    for (const FloorItem &it : floor.items) {
        if (it.id != ignoreItemId && itemsConflict(kind, it.kind) && rectOf(it).overlaps(rect))
            return itemInTheWay(it.kind);
    }
    return std::nullopt;
}

std::optional<QString> wallMountErrorOn(const Floor &floor, const Rect &rect)
{
    for (qint64 y = rect.y; y < rect.y + rect.d; ++y) {
        for (qint64 x = rect.x; x < rect.x + rect.w; ++x) {
            if (!floor.wallAt(x, y))
                return decorNeedsWall();
        }
    }
    return std::nullopt;
}

std::optional<QString> deviceCellError(const Floor &floor, const Rect &rect, std::optional<qint64> deviceId)
{
    if (!rect.inside(floor.area))
        return outsideHall();
    for (const Device &dev : floor.devices) {
        if (dev.id != deviceId && isPlaced(dev) && rectOf(dev).overlaps(rect))
            return otherDeviceHere();
    }
    for (const FloorItem &it : floor.items) {
        if (it.kind == ItemKind::zone || isWallMounted(it.kind))
            continue;
        if (rectOf(it).overlaps(rect))
            return itemInTheWay(it.kind);
    }
    return std::nullopt;
}

std::optional<QString> doorErrorOn(const Floor &floor, qint64 x, qint64 y, std::optional<qint64> ignoreItemId)
{
    if (x < 0 || y < 0 || x >= floor.area.w() || y >= floor.area.h())
        return outsideHall();
    for (const Device &dev : floor.devices) {
        if (isPlaced(dev) && rectOf(dev).covers(x, y))
            return deviceHere(dev.name);
    }
    for (const FloorItem &it : floor.items) {
        if (it.kind == ItemKind::zone || isWallPiece(it.kind) || it.id == ignoreItemId)
            continue;
        if (it.covers(x, y))
            return itemHere(it.kind);
    }
    const qint64 ignore = ignoreItemId.value_or(-1);
    if (!floor.wallAt(x, y) && !floor.wallOrDoorAt(x - 1, y, ignore) && !floor.wallOrDoorAt(x + 1, y, ignore) &&
        !floor.wallOrDoorAt(x, y - 1, ignore) && !floor.wallOrDoorAt(x, y + 1, ignore))
        return doorNeedsWall();
    return std::nullopt;
}

// ---- plain statements (callers hold the transaction) ----

// Writes the item as it is; a new row unless keepId.
qint64 insertItemRow(SqlDatabase &db, const FloorItem &item, bool keepId)
{
    const std::optional<QString> &label = item.label;
    if (keepId) {
        db.exec("INSERT INTO floor_items(id, kind, gx, gy, w, d, rot, color, label, created_at) "
                "VALUES(?,?,?,?,?,?,?,?,?,?)",
                {item.id, name(item.kind), item.gx, item.gy, item.w, item.d, item.rot, item.color, label,
                 Clock::nowMs()});
        return item.id;
    }
    db.exec("INSERT INTO floor_items(kind, gx, gy, w, d, rot, color, label, created_at) VALUES(?,?,?,?,?,?,?,?,?)",
            {name(item.kind), item.gx, item.gy, item.w, item.d, item.rot, item.color, label, Clock::nowMs()});
    return db.lastInsertId();
}

void deleteItemRow(SqlDatabase &db, qint64 id)
{
    db.exec("DELETE FROM floor_items WHERE id = ?", {id});
}

// Stores the flat-map position of every placed device from its cell.
void updateMapPositions(BraxStore &store, const IsoArea &area)
{
    SqlDatabase &db = store.db();
    for (const SqlRow &row : db.query("SELECT * FROM devices WHERE archived = 0 AND gx IS NOT NULL AND gy IS NOT NULL "
                                      "ORDER BY id")) {
        const Device dev = BraxStore::deviceOf(row);
        const QPointF at = cellToNormalized(*dev.gx, *dev.gy, dev.effectiveModel(), dev.rot, area);
        db.exec("UPDATE devices SET x = ?, y = ? WHERE id = ?", {at.x(), at.y(), dev.id});
    }
}

// Opens the wall under a door cell: the wall piece there is shortened to the
// part before the cell and the part after it becomes a new piece.
void cutWallForDoor(BraxStore &store, qint64 x, qint64 y)
{
    const Floor floor = Floor::read(store);
    const FloorItem *found = floor.wallAt(x, y);
    if (!found)
        return;
    const FloorItem wall = *found;
    SqlDatabase &db = store.db();
    const auto [fw, fd] = wall.footprint();
    const bool horizontal = fw >= fd;
    const qint64 start = horizontal ? wall.gx : wall.gy;
    const qint64 at = horizontal ? x : y;
    if (at - start < 1) {
        deleteItemRow(db, wall.id);
    } else {
        const qint64 len = at - start;
        db.exec("UPDATE floor_items SET w = ?, d = ? WHERE id = ?",
                {horizontal ? len : qint64(1), horizontal ? qint64(1) : len, wall.id});
    }
    const qint64 rest = start + (horizontal ? fw : fd) - at - 1;
    if (rest <= 0)
        return;
    FloorItem piece = wall;
    piece.gx = horizontal ? x + 1 : wall.gx;
    piece.gy = horizontal ? wall.gy : y + 1;
    piece.w = static_cast<int>(horizontal ? rest : 1);
    piece.d = static_cast<int>(horizontal ? 1 : rest);
    insertItemRow(db, piece, false);
}

// Fills the cell a door leaves with wall, joining the pieces on both sides.
void closeDoorGap(BraxStore &store, qint64 x, qint64 y, qint64 doorId)
{
    const Floor floor = Floor::read(store);
    bool horizontal = true;
    if (!(floor.wallOrDoorAt(x - 1, y, doorId) && floor.wallOrDoorAt(x + 1, y, doorId))) {
        if (!(floor.wallOrDoorAt(x, y - 1, doorId) && floor.wallOrDoorAt(x, y + 1, doorId)))
            return;
        horizontal = false;
    }
    const FloorItem *left = horizontal ? floor.wallAt(x - 1, y, doorId) : floor.wallAt(x, y - 1, doorId);
    const FloorItem *right = horizontal ? floor.wallAt(x + 1, y, doorId) : floor.wallAt(x, y + 1, doorId);
    const FloorItem *base = left ? left : right;
    if (!base)
        return;

    // Only a piece that runs along the axis is joined; a wall crossing it (a
    // corner or a T) is left whole.
    const auto runsAlong = [horizontal](const FloorItem &piece) {
        const auto [fw, fd] = piece.footprint();
        return horizontal ? fd == 1 : fw == 1;
    };
    const auto lengthOf = [horizontal](const FloorItem &piece) {
        const auto [fw, fd] = piece.footprint();
        return horizontal ? qint64(fw) : qint64(fd);
    };
    const bool leftJoins = left && runsAlong(*left);
    const bool rightJoins =
        right && right != left && runsAlong(*right) && right->kind == base->kind && right->color == base->color;

    SqlDatabase &db = store.db();
    FloorItem piece = *base;
    piece.gx = x;
    piece.gy = y;
    qint64 length = 1;
    if (leftJoins) {
        if (horizontal)
            piece.gx = left->gx;
        else
            piece.gy = left->gy;
        length = lengthOf(*left) + 1;
        deleteItemRow(db, left->id);
    }
    if (rightJoins) {
        length += lengthOf(*right);
        deleteItemRow(db, right->id);
    }
    piece.w = static_cast<int>(horizontal ? length : 1);
    piece.d = static_cast<int>(horizontal ? 1 : length);
    insertItemRow(db, piece, false);
}

// Deletes every LED strip and painting that no longer lies wholly on wall.
void dropLooseWallDecor(BraxStore &store)
{
    const Floor floor = Floor::read(store);
    for (const FloorItem &it : floor.items) {
        if (isWallMounted(it.kind) && wallMountErrorOn(floor, rectOf(it)))
            deleteItemRow(store.db(), it.id);
    }
}

// The body of BraxStore::addFloorItem, without a transaction of its own.
qint64 insertFloorItem(BraxStore &store, qint64 gx, qint64 gy, ItemKind kind, const FloorItemOptions &options)
{
    const Floor floor = Floor::read(store);
    FloorItem item;
    item.kind = kind;
    item.gx = gx;
    item.gy = gy;
    item.w = options.w.value_or(defaultW(kind));
    item.d = options.d.value_or(defaultD(kind));
    item.rot = options.rot;
    item.color = options.color;
    checkItemShape(floor.area, kind, gx, gy, item.w, item.d, item.rot, item.color);
    const Rect rect = rectOf(item);
    if (auto error = placementError(floor, kind, rect))
        throw StoreException(*error);
    item.label = cleanFloorLabel(options.label);
    if (isWallMounted(kind)) {
        if (auto error = wallMountErrorOn(floor, rect))
            throw StoreException(*error);
    }
    if (kind == ItemKind::door) {
        for (const FloorItem &it : floor.items) {
            if (isWallMounted(it.kind) && it.covers(gx, gy))
                throw StoreException(itemInTheWay(it.kind));
        }
        cutWallForDoor(store, gx, gy);
    }
    return insertItemRow(store.db(), item, false);
}

// The body of BraxStore::moveDoor, without a transaction of its own.
void relocateDoor(BraxStore &store, qint64 id, qint64 gx, qint64 gy)
{
    const Floor floor = Floor::read(store);
    const FloorItem *found = floor.item(id);
    if (!found)
        throw StoreException(doorNotFound());
    if (found->kind != ItemKind::door)
        throw StoreException(notADoor());
    const FloorItem door = *found;
    if (door.gx == gx && door.gy == gy)
        return;
    if (auto error = doorErrorOn(floor, gx, gy, id))
        throw StoreException(*error);
    closeDoorGap(store, door.gx, door.gy, id);
    cutWallForDoor(store, gx, gy);
    store.db().exec("UPDATE floor_items SET gx = ?, gy = ? WHERE id = ?", {gx, gy, id});
}

// The nearest free cell for the device around the cell its map position
// points at, searched ring by ring; writes the cell when one is found.
void snapDeviceToCell(BraxStore &store, qint64 deviceId)
{
    const Floor floor = Floor::read(store);
    const Device *found = floor.device(deviceId);
    if (!found)
        return;
    const Device dev = *found;
    const DeviceModel model = dev.effectiveModel();
    const auto [cx, cy] = normalizedToCell(model, dev.rot, floor.area, dev.x, dev.y);
    const std::pair<int, int> size = footprint(model, dev.rot);
    const qint64 rings = std::max(floor.area.w(), floor.area.h());
    for (qint64 i = 0; i <= rings; ++i) {
        std::optional<std::pair<qint64, qint64>> best;
        qint64 bestDistance = 0;
        for (qint64 j = -i; j <= i; ++j) {
            for (qint64 k = -i; k <= i; ++k) {
                if (std::max(std::abs(j), std::abs(k)) != i)
                    continue;
                const qint64 distance = j * j + k * k;
                if (best && distance >= bestDistance)
                    continue;
                if (deviceCellError(floor, rectAt(cx + j, cy + k, size), deviceId))
                    continue;
                best = {cx + j, cy + k};
                bestDistance = distance;
            }
        }
        if (best) {
            const QPointF at = cellToNormalized(best->first, best->second, model, dev.rot, floor.area);
            store.db().exec("UPDATE devices SET gx = ?, gy = ?, model = ?, x = ?, y = ? WHERE id = ?",
                            {best->first, best->second, name(model), at.x(), at.y(), deviceId});
            return;
        }
    }
}

FloorItemOptions sized(qint64 w, qint64 d)
{
    FloorItemOptions options;
    options.w = static_cast<int>(w);
    options.d = static_cast<int>(d);
    return options;
}

// A meta value parsed as a decimal whole number; none when missing or unreadable.
std::optional<int> metaInt(BraxStore &store, const QString &key)
{
    const std::optional<QString> text = store.getMeta(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

} // namespace

// ---- hall size, items and snapshots ----

IsoArea BraxStore::floorArea()
{
    if (!m_hallArea)
        m_hallArea = IsoArea(metaInt(*this, QStringLiteral("floor.w")).value_or(IsoArea::defaultW),
                             metaInt(*this, QStringLiteral("floor.h")).value_or(IsoArea::defaultH));
    return *m_hallArea;
}

std::vector<FloorItem> BraxStore::floorItems()
{
    std::vector<FloorItem> items;
    for (const SqlRow &row : db().query("SELECT * FROM floor_items ORDER BY id"))
        items.push_back(FloorItem::fromRow(row));
    return items;
}

FloorSnapshot BraxStore::floorSnapshot()
{
    FloorSnapshot snapshot;
    snapshot.items = floorItems();
    for (const SqlRow &row : db().query("SELECT * FROM devices WHERE archived = 0 ORDER BY id")) {
        const Device dev = deviceOf(row);
        snapshot.placements[dev.id] = DevicePlacement{dev.gx, dev.gy, dev.rot, dev.model};
    }
    return snapshot;
}

void BraxStore::restoreFloorSnapshot(const FloorSnapshot &snapshot)
{
    transaction([&] {
        const Floor floor = Floor::read(*this);
        // An undo after a shrink must not put anything outside the hall.
        for (const FloorItem &item : snapshot.items) {
            if (!rectOf(item).inside(floor.area))
                throw StoreException(snapshotDoesNotFit());
        }
        for (const auto &[id, placement] : snapshot.placements) {
            const Device *dev = floor.device(id);
            if (!dev || !placement.gx || !placement.gy)
                continue;
            Device placed = *dev;
            placed.model = placement.model;
            placed.rot = placement.rot;
            if (!rectAt(*placement.gx, *placement.gy, footprint(placed.effectiveModel(), placed.rot)).inside(floor.area))
                throw StoreException(snapshotDoesNotFit());
        }

        SqlDatabase &d = db();
        d.exec("DELETE FROM floor_items");
        for (const FloorItem &item : snapshot.items)
            insertItemRow(d, item, true);
        for (const auto &[id, placement] : snapshot.placements) {
            d.exec("UPDATE devices SET gx = ?, gy = ?, rot = ?, model = ? WHERE id = ? AND archived = 0",
                   {placement.gx, placement.gy, placement.rot,
                    placement.model ? std::optional<QString>(name(*placement.model)) : std::nullopt, id});
        }
        updateMapPositions(*this, floor.area);
    });
}

void BraxStore::resizeHall(int w, int h)
{
    if (w < IsoArea::minW || w > IsoArea::maxW || h < IsoArea::minH || h > IsoArea::maxH)
        throw StoreException(hallSizeOutOfRange());
    const IsoArea area(w, h);
    transaction([&] {
        const Floor floor = Floor::read(*this);
        qint64 needW = 0;
        qint64 needH = 0;
        const auto need = [&](const Rect &r) {
            needW = std::max(needW, r.x + r.w);
            needH = std::max(needH, r.y + r.d);
        };
        for (const FloorItem &item : floor.items)
            need(rectOf(item));
        for (const Device &dev : floor.devices) {
            if (isPlaced(dev))
                need(rectOf(dev));
        }
        if (w < needW || h < needH)
            throw StoreException(hallTooSmall(needW, needH));
        setMeta(QStringLiteral("floor.w"), QString::number(w));
        setMeta(QStringLiteral("floor.h"), QString::number(h));
        updateMapPositions(*this, area);
    });
    // Only a committed size replaces the cached one.
    m_hallArea = area;
}

// ---- floor editing ----

qint64 BraxStore::addFloorItem(qint64 gx, qint64 gy, ItemKind kind, const FloorItemOptions &options)
{
    // A door cuts the wall under it: the cut and the insert are one change.
    return transaction([&] { return insertFloorItem(*this, gx, gy, kind, options); });
}

void BraxStore::updateFloorItem(qint64 id, const FloorItemEdit &edit)
{
    transaction([&] {
        const Floor floor = Floor::read(*this);
        const FloorItem *found = floor.item(id);
        if (!found)
            throw StoreException(itemNotFound());
        const FloorItem item = *found;
        const FloorItem next = item.copyWith(edit);
        checkItemShape(floor.area, next.kind, next.gx, next.gy, next.w, next.d, next.rot, next.color);

        const bool moved = next.gx != item.gx || next.gy != item.gy;
        const bool resized = next.w != item.w || next.d != item.d;
        if (isWallMounted(next.kind) && (moved || resized)) {
            if (auto error = wallMountErrorOn(floor, rectOf(next)))
                throw StoreException(*error);
        }
        if (next.kind == ItemKind::door && moved) {
            relocateDoor(*this, id, next.gx, next.gy);
            if (edit.color || edit.label || edit.clearLabel)
                db().exec("UPDATE floor_items SET color = ?, label = ? WHERE id = ?",
                          {next.color, cleanFloorLabel(next.label), id});
            return;
        }
        if (moved || resized || next.rot != item.rot) {
            if (auto error = placementError(floor, next.kind, rectOf(next), id))
                throw StoreException(*error);
        }
        db().exec("UPDATE floor_items SET gx = ?, gy = ?, w = ?, d = ?, rot = ?, color = ?, label = ? WHERE id = ?",
                  {next.gx, next.gy, next.w, next.d, next.rot, next.color, cleanFloorLabel(next.label), id});
    });
}

void BraxStore::moveDoor(qint64 id, qint64 gx, qint64 gy)
{
    transaction([&] { relocateDoor(*this, id, gx, gy); });
}

void BraxStore::deleteFloorItem(qint64 id)
{
    transaction([&] {
        const std::optional<SqlRow> row = db().queryOne("SELECT kind FROM floor_items WHERE id = ?", {id});
        if (!row)
            return;
        deleteItemRow(db(), id);
        const std::optional<ItemKind> kind = itemKindByName(row->optText("kind").value_or(QString()));
        if (kind && isWallPiece(*kind))
            dropLooseWallDecor(*this);
    });
}

std::vector<qint64> BraxStore::addRoom(qint64 gx, qint64 gy, int w, int d)
{
    if (w < 3 || d < 3)
        throw StoreException(roomTooSmall());
    const IsoArea area = floorArea();
    if (gx < 0 || gy < 0 || gx + w > area.w() || gy + d > area.h())
        throw StoreException(outsideHall());
    return transaction([&] {
        std::vector<qint64> ids;
        const auto add = [&](qint64 x, qint64 y, ItemKind kind, const FloorItemOptions &options) {
            ids.push_back(insertFloorItem(*this, x, y, kind, options));
        };
        const qint64 doorX = gx + w / 2;
        const qint64 yb = gy + d - 1;
        FloorItemOptions floorOptions = sized(w, d);
        floorOptions.color = 3;
        floorOptions.label = QStringLiteral("VIP");
        add(gx, gy, ItemKind::zone, floorOptions);
        add(gx, gy, ItemKind::wall, sized(w, 1));
        add(gx, gy + 1, ItemKind::wall, sized(1, d - 2));
        add(gx + w - 1, gy + 1, ItemKind::wall, sized(1, d - 2));
        add(gx, yb, ItemKind::wall, sized(w / 2, 1));
        add(doorX, yb, ItemKind::door, {});
        const qint64 rest = gx + w - doorX - 1;
        if (rest > 0)
            add(doorX + 1, yb, ItemKind::wall, sized(static_cast<int>(rest), 1));
        return ids;
    });
}

void BraxStore::setRoomDoor(qint64 roomId, int side)
{
    transaction([&] {
        const Floor floor = Floor::read(*this);
        const FloorItem *found = floor.item(roomId);
        if (!found)
            throw StoreException(roomNotFound());
        if (found->kind != ItemKind::zone)
            throw StoreException(notARoom());
        const Rect room = rectOf(*found);
        qint64 tx = 0;
        qint64 ty = 0;
        switch (side & 3) {
        case 0:
            tx = room.x + room.w / 2;
            ty = room.y;
            break;
        case 1:
            tx = room.x + room.w - 1;
            ty = room.y + room.d / 2;
            break;
        case 2:
            tx = room.x + room.w / 2;
            ty = room.y + room.d - 1;
            break;
        default:
            tx = room.x;
            ty = room.y + room.d / 2;
            break;
        }
        const auto onRim = [&](const FloorItem &it) {
            return room.covers(it.gx, it.gy) &&
                   (it.gx == room.x || it.gx == room.x + room.w - 1 || it.gy == room.y || it.gy == room.y + room.d - 1);
        };
        for (const FloorItem &it : floor.items) {
            if (it.kind == ItemKind::door && onRim(it)) {
                if (it.gx != tx || it.gy != ty)
                    relocateDoor(*this, it.id, tx, ty);
                return;
            }
        }
        insertFloorItem(*this, tx, ty, ItemKind::door, {});
    });
}

std::optional<QString> BraxStore::doorError(qint64 x, qint64 y, std::optional<qint64> ignoreItemId)
{
    return doorErrorOn(Floor::read(*this), x, y, ignoreItemId);
}

std::optional<QString> BraxStore::deviceSpotError(qint64 gx, qint64 gy, DeviceModel model, int rot,
                                                  std::optional<qint64> ignoreId)
{
    return deviceCellError(Floor::read(*this), rectAt(gx, gy, footprint(model, rot & 3)), ignoreId);
}

std::optional<bool> BraxStore::wallRunsHorizontally(qint64 x, qint64 y)
{
    const Floor floor = Floor::read(*this);
    const FloorItem *wall = floor.wallAt(x, y);
    if (!wall)
        return std::nullopt;
    const auto [fw, fd] = wall->footprint();
    return fw >= fd;
}

std::optional<QString> BraxStore::wallMountError(qint64 gx, qint64 gy, int fw, int fd)
{
    return wallMountErrorOn(Floor::read(*this), Rect{gx, gy, fw, fd});
}

// ---- devices on the grid ----

void BraxStore::placeDevice(qint64 deviceId, qint64 gx, qint64 gy, std::optional<DeviceModel> model,
                            std::optional<int> rot)
{
    const Floor floor = Floor::read(*this);
    const Device *dev = floor.device(deviceId);
    if (!dev)
        throw StoreException(deviceNotFound());
    const DeviceModel m = model.value_or(dev->effectiveModel());
    const int r = rot.value_or(dev->rot) & 3;
    if (auto error = deviceCellError(floor, rectAt(gx, gy, footprint(m, r)), deviceId))
        throw StoreException(*error);
    const QPointF at = cellToNormalized(gx, gy, m, r, floor.area);
    db().exec("UPDATE devices SET gx = ?, gy = ?, rot = ?, model = ?, x = ?, y = ? WHERE id = ?",
              {gx, gy, r, name(m), at.x(), at.y(), deviceId});
}

void BraxStore::moveDevice2D(qint64 deviceId, double x, double y)
{
    transaction([&] {
        db().exec("UPDATE devices SET x = ?, y = ? WHERE id = ?",
                  {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0), deviceId});
        snapDeviceToCell(*this, deviceId);
    });
}

void BraxStore::snapDevice(qint64 deviceId)
{
    snapDeviceToCell(*this, deviceId);
}

// ---- first layout ----

int BraxStore::autoPlaceDevices()
{
    std::vector<Device> unplaced;
    for (const SqlRow &row : db().query("SELECT * FROM devices WHERE archived = 0 ORDER BY id")) {
        Device dev = deviceOf(row);
        if (!isPlaced(dev))
            unplaced.push_back(std::move(dev));
    }
    if (unplaced.empty())
        return 0;
    return transaction([&] {
        int count = 0;
        for (const Device &dev : unplaced) {
            const Floor floor = Floor::read(*this);
            const DeviceModel model = dev.effectiveModel();
            const std::pair<int, int> size = footprint(model, dev.rot);
            const auto [fw, fd] = size;
            bool done = false;
            for (qint64 y = 2; !done && y + fd <= floor.area.h() - 1; y += 3) {
                for (qint64 x = 2; x + fw <= floor.area.w() - 1; x += fw + 1) {
                    if (deviceCellError(floor, rectAt(x, y, size), dev.id))
                        continue;
                    const QPointF at = cellToNormalized(x, y, model, dev.rot, floor.area);
                    db().exec("UPDATE devices SET gx = ?, gy = ?, model = ?, x = ?, y = ? WHERE id = ?",
                              {x, y, name(model), at.x(), at.y(), dev.id});
                    ++count;
                    done = true;
                    break;
                }
            }
        }
        return count;
    });
}

bool BraxStore::seedFloor()
{
    // Written before anything else, so the layout is tried once for good.
    if (getMeta(QStringLiteral("floor3d.seeded")))
        return false;
    setMeta(QStringLiteral("floor3d.seeded"), QStringLiteral("1"));
    if (db().queryOne("SELECT id FROM floor_items LIMIT 1"))
        return false;

    const Floor floor = Floor::read(*this);
    const qint64 W = floor.area.w();
    const qint64 H = floor.area.h();
    qint64 minX = 2, minY = 2, maxX = 14, maxY = 10;
    bool any = false;
    for (const Device &dev : floor.devices) {
        if (!isPlaced(dev))
            continue;
        const Rect r = rectOf(dev);
        if (!any) {
            minX = r.x;
            minY = r.y;
            maxX = r.x + r.w;
            maxY = r.y + r.d;
            any = true;
        } else {
            minX = std::min(minX, r.x);
            minY = std::min(minY, r.y);
            maxX = std::max(maxX, r.x + r.w);
            maxY = std::max(maxY, r.y + r.d);
        }
    }
    const auto clamp = [](qint64 v, qint64 lo, qint64 hi) { return std::max(lo, std::min(v, hi)); };
    const qint64 x0 = clamp(minX - 2, 0, W - 6);
    const qint64 y0 = clamp(minY - 2, 0, H - 6);
    const qint64 x1 = clamp(maxX + 2, x0 + 5, W - 1);
    const qint64 y1 = clamp(maxY + 3, y0 + 5, H - 1);
    const int roomW = static_cast<int>(x1 - x0 + 1);
    const int roomD = static_cast<int>(y1 - y0 + 1);
    const qint64 doorX = x0 + roomW / 2;

    transaction([&] {
        const auto add = [&](qint64 x, qint64 y, ItemKind kind, const FloorItemOptions &options = {}) {
            insertFloorItem(*this, x, y, kind, options);
        };
        // Added only where nothing is in the way.
        const auto addIfFree = [&](qint64 x, qint64 y, ItemKind kind) {
            if (!placementError(Floor::read(*this), kind, rectAt(x, y, {defaultW(kind), defaultD(kind)})))
                add(x, y, kind);
        };
        add(x0, y0, ItemKind::wall, sized(roomW, 1));
        add(x0, y0 + 1, ItemKind::wall, sized(1, roomD - 2));
        add(x1, y0 + 1, ItemKind::wall, sized(1, roomD - 2));
        add(x0, y1, ItemKind::wall, sized(roomW / 2, 1));
        add(doorX, y1, ItemKind::door);
        add(doorX + 1, y1, ItemKind::wall, sized(static_cast<int>(x1 - doorX), 1));
        if (x0 + 3 < x1 - 3)
            add(x0 + 2, y1 - 2, ItemKind::counter, sized(3, 1));
        add(x1 - 1, y1 - 1, ItemKind::plant);
        add(x0 + 1, y0 + 1, ItemKind::plant);
        addIfFree(x0 + 1, y1 - 2, ItemKind::drinkFridge);
        if (x0 + 4 < doorX - 1)
            addIfFree(doorX - 1, y1 - 1, ItemKind::bin);
        if (x1 - 1 >= doorX + 4)
            addIfFree(doorX + 2, y1 - 2, ItemKind::cashier);
        if (doorX + 4 < x1 - 3)
            addIfFree(x1 - 3, y1 - 2, ItemKind::office);
    });
    return true;
}
