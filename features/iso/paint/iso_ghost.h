#pragma once

#include "core/iso/prim.h"

// The placement preview the painter draws while editing: the item's
// primitives in view space (none for a plain rectangle), its rectangle in
// view-space cells (x1 = x0 + width, y1 = y0 + depth), and whether it may go
// there (green) or not (red).
struct IsoGhost
{
    Prims prims;
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    bool valid = true;
};
