#pragma once

#include "core/iso/iso_area.h"
#include "core/models.h"

#include <QPointF>

#include <utility>

// A device's place on the flat map (x and y in 0..1) and its grid cell on the
// floor plan, each found from the other over the span of cells the device's
// footprint leaves free in the hall.

// The flat-map position of a device of the model and rotation standing on
// grid cell (gx, gy) of the hall.
QPointF cellToNormalized(qint64 gx, qint64 gy, DeviceModel model, int rot, const IsoArea &area = IsoArea());

// The grid cell a device of the model and rotation stands on for the flat-map
// position (x, y), each held to 0..1.
std::pair<qint64, qint64> normalizedToCell(DeviceModel model, int rot, const IsoArea &area, double x, double y);
