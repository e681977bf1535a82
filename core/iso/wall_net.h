#pragma once

#include "core/floor_item.h"

#include <bitset>
#include <vector>

// The grid cells covered by wall, glass and door items (hall space), with
// which walls join their neighbours and doors find their direction.
class WallNet
{
public:
    WallNet() = default;
    // Every cell of the stored w x d rectangle of each wall, glass or door
    // item; cells outside the 64 x 44 grid are left out.
    static WallNet fromItems(const std::vector<FloorItem> &items);

    // False outside the grid.
    bool has(qint64 x, qint64 y) const;
    void add(const FloorItem &item);

private:
    std::bitset<64 * 44> m_cells;
};
