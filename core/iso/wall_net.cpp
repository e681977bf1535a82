/*
 * Marks the cells covered by walls, glass and doors in a bitset, one bit per grid cell, so a
 * neighbour lookup need not search the items. Overlapping items simply set the same bit again.
 */
#include "core/iso/wall_net.h"

#include "core/iso/prim.h"

#include <algorithm>

WallNet WallNet::fromItems(const std::vector<FloorItem> &items)
{
    WallNet net;
    for (const FloorItem &item : items)
        net.add(item);
    return net;
}

void WallNet::add(const FloorItem &item)
{
    if (item.kind != ItemKind::wall && item.kind != ItemKind::glass && item.kind != ItemKind::door)
        return;
    // Clips to the grid: gx -1 with w 3 marks columns 0 and 1.
    const qint64 x0 = std::max<qint64>(item.gx, 0);
    const qint64 y0 = std::max<qint64>(item.gy, 0);
    const qint64 x1 = std::min<qint64>(item.gx + std::max(item.w, 0), isoGridW);
    const qint64 y1 = std::min<qint64>(item.gy + std::max(item.d, 0), isoGridH);
    for (qint64 y = y0; y < y1; ++y) {
        for (qint64 x = x0; x < x1; ++x)
            m_cells.set(static_cast<std::size_t>(x + y * isoGridW));
    }
}

bool WallNet::has(qint64 x, qint64 y) const
{
    // Without this test, x = 64 in row 0 would read cell (0, 1).
    if (x < 0 || y < 0 || x >= isoGridW || y >= isoGridH)
        return false;
    return m_cells.test(static_cast<std::size_t>(x + y * isoGridW));
}
