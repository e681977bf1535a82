#pragma once

// Hall layouts made with the store's own editing operations on a real
// database in a temporary folder, as the floor editor makes them.

#include "core/floor_item.h"
#include "core/iso/iso_area.h"
#include "core/models.h"
#include "core/store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <vector>

// A floor item row as a test writes it by hand (a damaged file may hold any).
inline FloorItem floorItem(qint64 id, ItemKind kind, qint64 gx, qint64 gy, int w, int d, int rot = 0, int color = 0)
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

struct HallLayout
{
    IsoArea area;
    std::vector<FloorItem> items;
    std::vector<Device> devices;
};

// A gamenet database of its own with helpers that go through the store.
class LayoutStore
{
public:
    LayoutStore() { store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-iso.db"))); }

    // Adds an item; none when the store refuses it.
    std::optional<qint64> item(qint64 gx, qint64 gy, ItemKind kind, const FloorItemOptions &options = {})
    {
        try {
            return store->addFloorItem(gx, gy, kind, options);
        } catch (const StoreException &) {
            return std::nullopt;
        }
    }

    // Adds a device and places it; none when the spot is refused.
    std::optional<qint64> device(qint64 gx, qint64 gy, DeviceModel model, int rot = 0)
    {
        const DeviceKind kind =
            model == DeviceModel::ps5 || model == DeviceModel::xbox ? DeviceKind::console : DeviceKind::pc;
        const qint64 id = store->saveDevice(QStringLiteral("D%1").arg(++m_devices), kind, std::nullopt);
        try {
            store->placeDevice(id, gx, gy, model, rot);
        } catch (const StoreException &) {
            store->archiveDevice(id);
            return std::nullopt;
        }
        return id;
    }

    std::vector<qint64> room(qint64 gx, qint64 gy, int w, int d) { return store->addRoom(gx, gy, w, d); }

    HallLayout layout()
    {
        return HallLayout{store->floorArea(), store->floorItems(), store->devices()};
    }

    QTemporaryDir dir;
    std::unique_ptr<BraxStore> store;

private:
    int m_devices = 0;
};

// A random hall of a seed: rooms, free wall runs, glass, doors, devices,
// furniture and wall decor, each refused spot simply skipped.
inline HallLayout randomHall(LayoutStore &ls, unsigned seed, int deviceTries = 25, int itemTries = 40)
{
    std::mt19937 rng(seed);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    BraxStore &store = *ls.store;
    store.resizeHall(pick(16, 40), pick(12, 30));
    const IsoArea area = store.floorArea();
    const int w = area.w();
    const int h = area.h();

    for (int r = pick(0, 2); r > 0; --r) {
        try {
            const auto ids = ls.room(pick(0, w - 6), pick(0, h - 5), pick(4, 8), pick(4, 6));
            store.setRoomDoor(ids.front(), pick(0, 3));
        } catch (const StoreException &) {
        }
    }
    for (int r = pick(1, 4); r > 0; --r) {
        const bool along = pick(0, 1) == 1;
        const int len = pick(2, 10);
        const ItemKind kind = pick(0, 3) == 0 ? ItemKind::glass : ItemKind::wall;
        FloorItemOptions o;
        o.w = along ? len : 1;
        o.d = along ? 1 : len;
        ls.item(pick(0, w - 1), pick(0, h - 1), kind, o);
    }
    static const DeviceModel models[] = {DeviceModel::pc, DeviceModel::pc, DeviceModel::pcVip, DeviceModel::ps5,
                                         DeviceModel::xbox, DeviceModel::sim};
    for (int k = 0; k < deviceTries; ++k)
        ls.device(pick(0, w - 2), pick(0, h - 2), models[pick(0, 5)], pick(0, 3));
    static const ItemKind furniture[] = {ItemKind::table,  ItemKind::chair, ItemKind::sofa, ItemKind::counter,
                                         ItemKind::tv,     ItemKind::fridge, ItemKind::drinkFridge,
                                         ItemKind::plant,  ItemKind::bin,   ItemKind::neon, ItemKind::cashier,
                                         ItemKind::office, ItemKind::door};
    for (int k = 0; k < itemTries; ++k) {
        FloorItemOptions o;
        o.rot = pick(0, 3);
        o.color = pick(0, 8);
        const ItemKind kind = furniture[pick(0, 12)];
        ls.item(pick(0, w - 1), pick(0, h - 1), kind, o);
    }
    // Wall decor on wall cells, along their run.
    const std::vector<FloorItem> items = store.floorItems();
    for (const FloorItem &it : items) {
        if ((it.kind != ItemKind::wall && it.kind != ItemKind::glass) || pick(0, 2) != 0)
            continue;
        const bool along = it.w >= it.d;
        const int len = std::min(pick(1, 3), along ? it.w : it.d);
        FloorItemOptions o;
        o.w = along ? len : 1;
        o.d = along ? 1 : len;
        o.rot = pick(0, 15);
        o.color = pick(0, 8);
        ls.item(it.gx, it.gy, pick(0, 1) ? ItemKind::painting : ItemKind::ledStrip, o);
    }
    return ls.layout();
}
