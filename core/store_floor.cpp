// The floor plan: floor items, the hall size, snapshots for undo, the edits
// with the placement rules they pass (core/iso/placement_rules.h), devices on
// the grid, and the first layout of an empty hall.
#include "core/store.h"

#include "base/clock.h"
#include "core/iso/placement_rules.h"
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
QString roomNotFound()
{
    return u("این اتاق پیدا نشد");
}
QString notARoom()
{
    return u("این یک اتاق نیست");
}
QString deviceNotFound()
{
    return u("دستگاه پیدا نشد");
}
QString hallSizeOutOfRange()
{
    return u("اندازهٔ سالن باید بین 12×10 تا 64×44 خانه باشد");
}
// needW and needH are the extents the present contents require. The text never names less than the
// hall minimum, since resizeHall refuses a smaller size anyway: a need of 5 is reported as
// IsoArea::minW.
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

CellRect rectAt(qint64 gx, qint64 gy, std::pair<int, int> size)
{
    return {gx, gy, size.first, size.second};
}

// Items and devices are read afresh for every check, so a check sees what the
// same operation wrote before it.
FloorPlan readFloor(BraxStore &store)
{
    FloorPlan plan;
    plan.area = store.floorArea();
    plan.items = store.floorItems();
    for (const SqlRow &row : store.db().query("SELECT * FROM devices WHERE archived = 0 ORDER BY id"))
        plan.devices.push_back(BraxStore::deviceOf(row));
    return plan;
}

// The refusal of a rule, thrown.
void refuse(const std::optional<QString> &error)
{
    if (error)
        throw StoreException(*error);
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
    const FloorPlan floor = readFloor(store);
    const FloorItem *found = floor.wallAt(x, y);
    if (!found)
        return;
    const FloorItem wall = *found;
    SqlDatabase &db = store.db();
    const auto [fw, fd] = wall.footprint();
    // A 1x1 piece counts as horizontal. That is harmless to the arithmetic: its only cell is the
    // door cell, so the row is deleted and no rest remains.
    const bool horizontal = fw >= fd;
    const qint64 start = horizontal ? wall.gx : wall.gy;
    const qint64 at = horizontal ? x : y;
    // The door is on the first cell, so no part is left before it and the row goes away instead of
    // getting length zero.
    if (at - start < 1) {
        deleteItemRow(db, wall.id);
    } else {
        const qint64 len = at - start;
        db.exec("UPDATE floor_items SET w = ?, d = ? WHERE id = ?",
                {horizontal ? len : qint64(1), horizontal ? qint64(1) : len, wall.id});
    }
    // Cells beyond the door: the exclusive end of the wall, less the door position, less the door
    // cell itself. With start 4, length 7 and a door at 7 this is 4 + 7 - 7 - 1 = 3; on the last
    // cell it is 0 and no second piece is made.
    const qint64 rest = start + (horizontal ? fw : fd) - at - 1;
    if (rest <= 0)
        return;
    // Copying the whole item lets the second piece inherit the kind, colour and label of the wall
    // it came from; only its place and size are changed.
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
    const FloorPlan floor = readFloor(store);
    bool horizontal = true;
    // The gap is closed only if wall or door stands on both sides along one axis. The horizontal
    // axis is tried first and wins where both would fit; if neither fits, the cell stays open.
    if (!(floor.wallOrDoorAt(x - 1, y, doorId) && floor.wallOrDoorAt(x + 1, y, doorId))) {
        if (!(floor.wallOrDoorAt(x, y - 1, doorId) && floor.wallOrDoorAt(x, y + 1, doorId)))
            return;
        horizontal = false;
    }
    const FloorItem *left = horizontal ? floor.wallAt(x - 1, y, doorId) : floor.wallAt(x, y - 1, doorId);
    const FloorItem *right = horizontal ? floor.wallAt(x + 1, y, doorId) : floor.wallAt(x, y + 1, doorId);
    // The piece that gives the new wall its kind, colour and label; the left or upper one has
    // precedence. It is null when both neighbours are doors, and then there is no wall to copy and
    // the cell is not filled.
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
    // The right piece must look like the base to be merged, or its own kind or colour would be
    // lost. The test against left covers one item lying on both sides, which would otherwise be
    // counted twice in the length.
    const bool rightJoins =
        right && right != left && runsAlong(*right) && right->kind == base->kind && right->color == base->color;

    SqlDatabase &db = store.db();
    FloorItem piece = *base;
    piece.gx = x;
    piece.gy = y;
    // Starts with the door cell alone. If neither side joins, the result is a single-cell wall at
    // x, y; if only the right side joins, the piece still begins at the door cell.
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
    const FloorPlan floor = readFloor(store);
    for (const FloorItem &it : floor.items) {
        if (isWallMounted(it.kind) && wallMountErrorOn(floor, cellRectOf(it)))
            deleteItemRow(store.db(), it.id);
    }
}

// The body of BraxStore::addFloorItem, without a transaction of its own.
qint64 insertFloorItem(BraxStore &store, qint64 gx, qint64 gy, ItemKind kind, const FloorItemOptions &options)
{
    const FloorPlan floor = readFloor(store);
    FloorItem item;
    item.kind = kind;
    item.gx = gx;
    item.gy = gy;
    item.w = options.w.value_or(defaultW(kind));
    item.d = options.d.value_or(defaultD(kind));
    item.rot = options.rot;
    item.color = options.color;
    item.label = cleanFloorLabel(options.label);
    // Checked before the wall is cut, so the rules see the floor as it was and a refused door
    // leaves the wall untouched.
    refuse(newItemError(floor, item));
    if (kind == ItemKind::door)
        cutWallForDoor(store, gx, gy);
    return insertItemRow(store.db(), item, false);
}

// The body of BraxStore::moveDoor, without a transaction of its own.
void relocateDoor(BraxStore &store, qint64 id, qint64 gx, qint64 gy)
{
    const FloorPlan floor = readFloor(store);
    const FloorItem *found = floor.item(id);
    if (!found)
        throw StoreException(doorNotFound());
    if (found->kind != ItemKind::door)
        throw StoreException(notADoor());
    const FloorItem door = *found;
    if (door.gx == gx && door.gy == gy)
        return;
    refuse(doorErrorOn(floor, gx, gy, id));
    // The old gap is closed before the new one is cut, so a door can slide along its own wall.
    // Example: pieces 4 to 6 and 8 to 10 with the door going from 7 to 9 are first joined to 4 to
    // 10, then cut into 4 to 8 and the single cell 10. In the other order the joining would work
    // on pieces that no longer fit.
    closeDoorGap(store, door.gx, door.gy, id);
    cutWallForDoor(store, gx, gy);
    store.db().exec("UPDATE floor_items SET gx = ?, gy = ? WHERE id = ?", {gx, gy, id});
}

// The nearest free cell for the device around the cell its map position
// points at, searched ring by ring; writes the cell when one is found.
void snapDeviceToCell(BraxStore &store, qint64 deviceId)
{
    const FloorPlan floor = readFloor(store);
    const Device *found = floor.device(deviceId);
    if (!found)
        return;
    const Device dev = *found;
    const DeviceModel model = dev.effectiveModel();
    const auto [cx, cy] = normalizedToCell(model, dev.rot, floor.area, dev.x, dev.y);
    const std::pair<int, int> size = footprint(model, dev.rot);
    // From a start cell within the hall, the longer side is enough rings to reach every cell.
    const qint64 rings = std::max(floor.area.w(), floor.area.h());
    for (qint64 i = 0; i <= rings; ++i) {
        std::optional<std::pair<qint64, qint64>> best;
        qint64 bestDistance = 0;
        for (qint64 j = -i; j <= i; ++j) {
            for (qint64 k = -i; k <= i; ++k) {
                // Keeps only the border of the square, since its inner cells were tried in the
                // smaller rings. For i = 2 the offset (2, 1) passes and (1, 1) is skipped.
                if (std::max(std::abs(j), std::abs(k)) != i)
                    continue;
                const qint64 distance = j * j + k * k;
                // Within a ring the smallest squared distance wins: (1, 0) with 1 beats (1, 1)
                // with 2. On a tie the first one tried stays, so in ring 1 the offset (-1, 0) is
                // preferred to the other three sides. Testing the distance first also spares a
                // rule check that could not change the result.
                if (best && distance >= bestDistance)
                    continue;
                if (deviceCellError(floor, rectAt(cx + j, cy + k, size), deviceId))
                    continue;
                best = {cx + j, cy + k};
                bestDistance = distance;
            }
        }
        if (best) {
            // The map position is recomputed from the chosen cell, so x and y agree with gx and gy
            // afterwards. The effective model is stored too, because the cell was checked with its
            // footprint.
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
    // Clamped before the cast, so a number too large for int becomes the int limit instead of
    // wrapping to an unrelated value.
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
        // Stores the model as it is in the row, not the effective one, so a device without a model
        // of its own gets none back on restore.
        snapshot.placements[dev.id] = DevicePlacement{dev.gx, dev.gy, dev.rot, dev.model};
    }
    return snapshot;
}

// Replaces all floor items by those of the snapshot, ids included, so later undo steps that refer
// to an id still match. Devices that are not in the snapshot keep their present placement. Every
// bounds check comes before the first write.
void BraxStore::restoreFloorSnapshot(const FloorSnapshot &snapshot)
{
    transaction([&] {
        const FloorPlan floor = readFloor(*this);
        // An undo after a shrink must not put anything outside the hall.
        for (const FloorItem &item : snapshot.items) {
            if (!cellRectOf(item).inside(floor.area))
                throw StoreException(snapshotDoesNotFit());
        }
        for (const auto &[id, placement] : snapshot.placements) {
            const Device *dev = floor.device(id);
            // A device that has since been archived or removed is skipped, and one that had no
            // cell in the snapshot has nothing to fit into the hall. The latter is still updated
            // below and loses its present cell.
            if (!dev || !placement.gx || !placement.gy)
                continue;
            Device placed = *dev;
            // The footprint is taken with the model and rotation of the snapshot, because these
            // are what will be written; the present ones may cover other cells.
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
        // Comes last, since it derives x and y from the cells just restored. The snapshot itself
        // holds no map positions.
        updateMapPositions(*this, floor.area);
    });
}

// The range is checked first, then whether everything on the floor still fits. Nothing is moved or
// deleted to make room; a hall that would be too small is refused with the size it needs.
void BraxStore::resizeHall(int w, int h)
{
    if (w < IsoArea::minW || w > IsoArea::maxW || h < IsoArea::minH || h > IsoArea::maxH)
        throw StoreException(hallSizeOutOfRange());
    const IsoArea area(w, h);
    transaction([&] {
        const FloorPlan floor = readFloor(*this);
        qint64 needW = 0;
        qint64 needH = 0;
        // Collects the far edges, which are exclusive: an item at x = 20 with width 3 covers 20 to
        // 22 and needs a hall 23 wide. Devices without a cell need no room.
        const auto need = [&](const CellRect &r) {
            needW = std::max(needW, r.x + r.w);
            needH = std::max(needH, r.y + r.d);
        };
        for (const FloorItem &item : floor.items)
            need(cellRectOf(item));
        for (const Device &dev : floor.devices) {
            if (isPlaced(dev))
                need(cellRectOf(dev));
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

// Applies the edit to a copy and checks the copy before writing. The placement rules run only when
// the position, size or rotation changes, so a new colour or label is not refused because of what
// stands nearby.
void BraxStore::updateFloorItem(qint64 id, const FloorItemEdit &edit)
{
    transaction([&] {
        const FloorPlan floor = readFloor(*this);
        const FloorItem *found = floor.item(id);
        if (!found)
            throw StoreException(itemNotFound());
        const FloorItem item = *found;
        const FloorItem next = item.copyWith(edit);
        refuse(checkItemShape(floor.area, next));

        const bool moved = next.gx != item.gx || next.gy != item.gy;
        const bool resized = next.w != item.w || next.d != item.d;
        if (isWallMounted(next.kind) && (moved || resized))
            refuse(wallMountErrorOn(floor, cellRectOf(next)));
        // A moved door changes the walls at its old and new cells, so it takes the path of
        // moveDoor instead of the plain update. relocateDoor does its own checks and writes the
        // position; only colour and label remain to be stored. A door that stays in place goes on
        // to the general update.
        if (next.kind == ItemKind::door && moved) {
            relocateDoor(*this, id, next.gx, next.gy);
            if (edit.color || edit.label || edit.clearLabel)
                db().exec("UPDATE floor_items SET color = ?, label = ? WHERE id = ?",
                          {next.color, cleanFloorLabel(next.label), id});
            return;
        }
        // The item's own id is passed along so that it is not in the way of its own new position.
        if (moved || resized || next.rot != item.rot)
            refuse(placementError(floor, next.kind, cellRectOf(next), id));
        db().exec("UPDATE floor_items SET gx = ?, gy = ?, w = ?, d = ?, rot = ?, color = ?, label = ? WHERE id = ?",
                  {next.gx, next.gy, next.w, next.d, next.rot, next.color, cleanFloorLabel(next.label), id});
    });
}

void BraxStore::moveDoor(qint64 id, qint64 gx, qint64 gy)
{
    transaction([&] { relocateDoor(*this, id, gx, gy); });
}

// Deleting an id that does not exist is silently accepted. The kind is read before the row is
// gone, because it decides whether wall decor may have lost its support.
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

// Builds a labelled zone with walls on its rim and a door in the bottom row, and returns the ids
// in the order of insertion, the zone first. One transaction covers all pieces, so a refusal of
// any of them leaves no half-built room.
std::vector<qint64> BraxStore::addRoom(qint64 gx, qint64 gy, int w, int d)
{
    refuse(roomError(floorArea(), gx, gy, w, d));
    return transaction([&] {
        std::vector<qint64> ids;
        const auto add = [&](qint64 x, qint64 y, ItemKind kind, const FloorItemOptions &options) {
            ids.push_back(insertFloorItem(*this, x, y, kind, options));
        };
        // Example for gx = 10 and w = 6: the door is at 13, the wall before it has length 3 (10 to
        // 12) and the rest is 10 + 6 - 13 - 1 = 2 (14 and 15).
        const qint64 doorX = gx + w / 2;
        const qint64 yb = gy + d - 1;
        FloorItemOptions floorOptions = sized(w, d);
        floorOptions.color = 3;
        floorOptions.label = QStringLiteral("VIP");
        add(gx, gy, ItemKind::zone, floorOptions);
        add(gx, gy, ItemKind::wall, sized(w, 1));
        // The side walls start one row lower and are two cells shorter than the room, because the
        // corners belong to the top and bottom rows.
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

// Puts the door in the middle of a side: 0 is the top row, 1 the right column, 2 the bottom row
// and 3 the left column. An existing door on the rim is moved there; only a room without one gets
// a new door.
void BraxStore::setRoomDoor(qint64 roomId, int side)
{
    transaction([&] {
        const FloorPlan floor = readFloor(*this);
        const FloorItem *found = floor.item(roomId);
        if (!found)
            throw StoreException(roomNotFound());
        if (found->kind != ItemKind::zone)
            throw StoreException(notARoom());
        const CellRect room = cellRectOf(*found);
        qint64 tx = 0;
        qint64 ty = 0;
        // The mask keeps the side within 0 to 3, so 4 means 0 and -1 means 3. For a room at 4, 2
        // with size 6x5, side 1 gives the cell 9, 4 and side 2 gives 7, 6.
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
                // Only the first door found on the rim, the one with the lowest id, is handled;
                // further doors stay where they are.
                return;
            }
        }
        insertFloorItem(*this, tx, ty, ItemKind::door, {});
    });
}

std::optional<QString> BraxStore::doorError(qint64 x, qint64 y, std::optional<qint64> ignoreItemId)
{
    return doorErrorOn(readFloor(*this), x, y, ignoreItemId);
}

std::optional<QString> BraxStore::deviceSpotError(qint64 gx, qint64 gy, DeviceModel model, int rot,
                                                  std::optional<qint64> ignoreId)
{
    return deviceCellError(readFloor(*this), rectAt(gx, gy, footprint(model, rot & 3)), ignoreId);
}

// None means there is no wall at the cell. A 1x1 piece counts as horizontal, the same choice as in
// cutWallForDoor.
std::optional<bool> BraxStore::wallRunsHorizontally(qint64 x, qint64 y)
{
    const FloorPlan floor = readFloor(*this);
    const FloorItem *wall = floor.wallAt(x, y);
    if (!wall)
        return std::nullopt;
    const auto [fw, fd] = wall->footprint();
    return fw >= fd;
}

std::optional<QString> BraxStore::wallMountError(qint64 gx, qint64 gy, int fw, int fd)
{
    return wallMountErrorOn(readFloor(*this), CellRect{gx, gy, fw, fd});
}

// ---- devices on the grid ----

void BraxStore::placeDevice(qint64 deviceId, qint64 gx, qint64 gy, std::optional<DeviceModel> model,
                            std::optional<int> rot)
{
    const FloorPlan floor = readFloor(*this);
    const Device *dev = floor.device(deviceId);
    if (!dev)
        throw StoreException(deviceNotFound());
    const DeviceModel m = model.value_or(dev->effectiveModel());
    // The mask brings any number of quarter turns into 0 to 3, so 5 is stored as 1. The footprint,
    // the map position and the row all use this value.
    const int r = rot.value_or(dev->rot) & 3;
    refuse(deviceCellError(floor, rectAt(gx, gy, footprint(m, r)), deviceId));
    const QPointF at = cellToNormalized(gx, gy, m, r, floor.area);
    db().exec("UPDATE devices SET gx = ?, gy = ?, rot = ?, model = ?, x = ?, y = ? WHERE id = ?",
              {gx, gy, r, name(m), at.x(), at.y(), deviceId});
}

// The position is written first because snapDeviceToCell starts its search from the stored one. If
// a free cell is found, x and y are replaced by the position of that cell, so the device may end
// up beside the given point.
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
            // Read again for each device, so the ones placed earlier in this loop block their
            // cells.
            const FloorPlan floor = readFloor(*this);
            const DeviceModel model = dev.effectiveModel();
            const std::pair<int, int> size = footprint(model, dev.rot);
            const auto [fw, fd] = size;
            bool done = false;
            // Scans from cell 2, 2 in rows three apart and keeps the last row and column of the
            // hall free. A column step of fw + 1 leaves a gap between neighbours: a device two
            // cells wide tries x = 2, 5, 8 and so on.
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

// Returns true only if the layout was built. A floor that already has items is left alone, but it
// is marked as seeded all the same.
bool BraxStore::seedFloor()
{
    // Written before anything else, so the layout is tried once for good.
    if (getMeta(QStringLiteral("floor3d.seeded")))
        return false;
    setMeta(QStringLiteral("floor3d.seeded"), QStringLiteral("1"));
    if (db().queryOne("SELECT id FROM floor_items LIMIT 1"))
        return false;

    const FloorPlan floor = readFloor(*this);
    const qint64 W = floor.area.w();
    const qint64 H = floor.area.h();
    // Used when no device has a cell. In a hall of at least 17x14 these values give a room from 0,
    // 0 to 16, 13 with the door at x = 8.
    qint64 minX = 2, minY = 2, maxX = 14, maxY = 10;
    bool any = false;
    for (const Device &dev : floor.devices) {
        if (!isPlaced(dev))
            continue;
        const CellRect r = cellRectOf(dev);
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
    // The lower limit wins if the limits cross. Capping x0 at W - 6 leaves space for x1 to be at
    // least x0 + 5, so the room is at least six cells wide; the same holds for its depth.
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
            // Reads the floor at each call, so it also sees the pieces added just before. An
            // occupied spot is skipped here, whereas a refusal in add throws and ends the whole
            // layout.
            if (!placementError(readFloor(*this), kind, rectAt(x, y, {defaultW(kind), defaultD(kind)})))
                add(x, y, kind);
        };
        add(x0, y0, ItemKind::wall, sized(roomW, 1));
        add(x0, y0 + 1, ItemKind::wall, sized(1, roomD - 2));
        add(x1, y0 + 1, ItemKind::wall, sized(1, roomD - 2));
        add(x0, y1, ItemKind::wall, sized(roomW / 2, 1));
        add(doorX, y1, ItemKind::door);
        add(doorX + 1, y1, ItemKind::wall, sized(static_cast<int>(x1 - doorX), 1));
        // The three-cell counter starts two cells from the left wall; this condition leaves it out
        // of a narrow room. The similar tests below keep the bin, cashier and office clear of the
        // corners and the door in the same way.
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
