#pragma once

#include "core/floor_item.h"
#include "core/iso/prim.h"
#include "core/iso/wall_net.h"

#include <array>

// What the item builders are told of the scene: the height walls are drawn
// at (1.5 tall, 0.45 low).
struct IsoStyle
{
    static constexpr double tallWall = 1.5;
    static constexpr double lowWall = 0.45;

    double wallHeight = tallWall;
};

// The item colours 1..8, indexed by colour - 1.
const std::array<quint32, 8> &itemPalette();

// The item's colour for the part that carries it: the default for colour 0,
// else the palette's (colours outside 0..8 held to that range).
quint32 colorOr(const FloorItem &item, quint32 defaultColor);

// The item's primitives in hall space. Walls join the cells of the net and
// doors turn by the walls beside them; without a net the item stands alone.
Prims prims(const FloorItem &item, const IsoStyle &style, const WallNet &net);
Prims prims(const FloorItem &item, const IsoStyle &style);

// The swivel chair base (seven parts) centred at x 0.8, y cy.
Prims officeChairPrims(double cy);
