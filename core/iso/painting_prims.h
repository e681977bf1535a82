#pragma once

#include "core/floor_item.h"
#include "core/iso/item_prims.h"

#include <QString>

// The painting designs 0..7, stored in bits 1..3 of a painting's rot; bit 0
// is the wall side (0 the near face).
inline constexpr int paintingDesignCount = 8;
QString paintingDesignName(int design);
int paintingDesign(int rot);
int paintingSide(int rot);

// A painting's local primitives in the box of its stored w x d; none on a
// wall lower than 1.
Prims paintingPrims(const FloorItem &item, const IsoStyle &style);
