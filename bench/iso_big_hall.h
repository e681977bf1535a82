/*
 * Lays out one fixed hall by arithmetic alone, with no random numbers, so every benchmark that
 * includes it works on the same cells and ids. bigHall() builds it on the first call and then
 * hands out the same const object. Two small helpers append items and devices and number them from
 * 1 in the order of the calls, so moving a block below changes the ids that users of the hall may
 * count on. The last loop fills the items up to 300, whatever the blocks before it placed.
 */
#pragma once

// The big hall of the isometric benchmarks: 64 x 44 cells, 200 devices (150
// PCs, 20 VIP PCs, 25 consoles, 5 simulators) and 300 items (the hall's walls
// and front door, 6 rooms, wall decor and furniture).
#include "core/iso/iso_scene.h"

#include <vector>

namespace bench {

struct BigHall
{
    IsoArea area{64, 44};
    std::vector<FloorItem> items;
    std::vector<Device> devices;
};

inline const BigHall &bigHall()
{
    static const BigHall hall = [] {
        BigHall h;
        qint64 id = 0;
        const auto item = [&](ItemKind kind, qint64 x, qint64 y, int w, int d, int rot = 0, int color = 0) {
            FloorItem it;
            it.id = ++id;
            it.kind = kind;
            it.gx = x;
            it.gy = y;
            it.w = w;
            it.d = d;
            it.rot = rot;
            it.color = color;
            h.items.push_back(it);
        };
        const auto device = [&](DeviceModel model, qint64 x, qint64 y, int rot) {
            Device d;
            d.id = static_cast<qint64>(h.devices.size()) + 1;
            // Only the two console models become consoles; the simulators count as PCs by kind.
            d.kind = model == DeviceModel::ps5 || model == DeviceModel::xbox ? DeviceKind::console : DeviceKind::pc;
            d.model = model;
            d.gx = x;
            d.gy = y;
            d.rot = rot;
            h.devices.push_back(d);
        };
        item(ItemKind::wall, 0, 0, 64, 1);
        item(ItemKind::wall, 0, 1, 1, 42);
        item(ItemKind::wall, 63, 1, 1, 42);
        item(ItemKind::wall, 0, 43, 31, 1);
        item(ItemKind::door, 31, 43, 1, 1);
        item(ItemKind::wall, 32, 43, 32, 1);
        int consoles = 0;
        for (int r = 0; r < 6; ++r) {
            // Rooms are 8 cells wide and start 9 apart, which leaves one free column between them:
            // the first covers x 2 to 9, the second starts at 11.
            const int x = 2 + 9 * r;
            item(ItemKind::zone, x, 2, 8, 7, 0, 3);
            item(ItemKind::wall, x, 2, 8, 1);
            item(ItemKind::wall, x, 3, 1, 5);
            item(ItemKind::wall, x + 7, 3, 1, 5);
            item(ItemKind::wall, x, 8, 4, 1);
            item(ItemKind::door, x + 4, 8, 1, 1);
            item(ItemKind::wall, x + 5, 8, 3, 1);
            // Four consoles in two columns and two rows: in the second room (x = 11), k = 3 is an
            // Xbox at 15, 5. The six rooms take ids 1 to 24.
            for (int k = 0; k < 4; ++k, ++consoles)
                device(k % 2 ? DeviceModel::xbox : DeviceModel::ps5, x + 1 + 3 * (k % 2), 3 + 2 * (k / 2), 0);
        }
        for (int k = 0; k < 70; ++k) {
            const ItemKind kind = k % 2 ? ItemKind::painting : ItemKind::ledStrip;
            // Paintings get an even rot from 0 to 14 and LED strips 0; the right wall's branch
            // sets the lowest bit, so painting k = 53 has 4 here and 5 there.
            const int rot = kind == ItemKind::painting ? (k % 16) & ~1 : 0;
            if (k < 30)
                item(kind, 2 + 2 * k, 0, 2, 1, rot, k % 9);
            else if (k < 50)
                item(kind, 0, 10 + (k - 30) * 2 - 1, 1, 2, rot, k % 9);
            else
                item(kind, 63, 10 + (k - 50) * 2 - 1, 1, 2, rot | 1, k % 9);
        }
        int pcs = 0;
        for (int row = 0; row < 10; ++row) {
            // Eight full rows of 20 and ten in the ninth make 170. The first VIP PC is number 150,
            // at 32, 32.
            for (int col = 0; col < 20 && pcs < 170; ++col, ++pcs)
                device(pcs < 150 ? DeviceModel::pc : DeviceModel::pcVip, 2 + 3 * col, 11 + 3 * row, row % 2 ? 2 : 0);
        }
        for (int k = 0; k < 5; ++k)
            device(DeviceModel::sim, 2 + 4 * k, 40, 0);
        // The rooms placed 24 consoles, so this adds one, the device with id 200.
        for (; consoles < 25; ++consoles)
            device(DeviceModel::ps5, 22, 40, 0);
        static const ItemKind small[] = {ItemKind::chair, ItemKind::plant, ItemKind::bin, ItemKind::fridge,
                                         ItemKind::neon, ItemKind::drinkFridge};
        // 118 items exist by now, so 182 follow, 19 to a row: k = 20 stands at 7, 14.
        for (int k = 0; h.items.size() < 300; ++k)
            item(small[k % 6], 4 + 3 * (k % 19), 11 + 3 * (k / 19), 1, 1, k % 4, k % 9);
        return h;
    }();
    return hall;
}

} // namespace bench
