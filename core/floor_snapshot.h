#pragma once

#include "core/floor_item.h"
#include "core/models.h"

#include <map>
#include <optional>
#include <vector>

// Where a device stands on the floor plan.
struct DevicePlacement
{
    // Both empty when the device is not on the grid.
    std::optional<qint64> gx;
    std::optional<qint64> gy;
    int rot = 0;
    // Empty when the device has no model stored.
    std::optional<DeviceModel> model;

    bool operator==(const DevicePlacement &) const = default;
};

// The state of the whole floor, held in memory for undo and redo: every item
// in id order and the placement of every device that is not archived.
struct FloorSnapshot
{
    std::vector<FloorItem> items;
    std::map<qint64, DevicePlacement> placements;

    bool operator==(const FloorSnapshot &) const = default;
};
