#pragma once

#include "core/iso/prim.h"
#include "core/models.h"

#include <QPointF>
#include <QRectF>

#include <vector>

// A model's primitives in its own box (its footprint at rotation 0), in
// drawing-list order; a new list on every call.
Prims modelLocalPrims(DeviceModel model);
// The model turned by rot quarter turns inside its box and moved to the
// cell (gx, gy): hall space.
Prims deviceModelPrims(DeviceModel model, qint64 gx, qint64 gy, int rot);

// Where a model seats its people, in its local box at rotation 0: the centres
// of the chair (PCs) or of the two seats (consoles).
std::vector<QPointF> modelSeatCentres(DeviceModel model);
// The simulator's seat: x 0.98..2.02, y 1.85..2.55.
QRectF simSeatRect();
