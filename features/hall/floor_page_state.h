#pragma once

#include "core/models.h"

#include <QDateTime>
#include <QHash>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>

class FloorController;

// The view of the floor page, stored by name under "floor.view".
enum class FloorMode { iso, map, list };

QString name(FloorMode mode);
// "iso", "map" or "list"; anything else, or nothing, reads as iso.
FloorMode floorModeFromName(const std::optional<QString> &text);

// How many devices are in each state now, indexed by DeviceState; all is the
// number of devices.
struct FloorCounts
{
    int all = 0;
    std::array<int, 6> byState{};

    int of(DeviceState state) const { return byState[std::size_t(state)]; }
};

// The screen state of the floor page, kept as long as the page lives; only
// mode is stored.
struct FloorPageState
{
    FloorMode mode = FloorMode::iso;
    std::optional<DeviceState> filter;
    // Trimmed search text.
    QString query;
    bool editLayout = false;
    // Device id -> pixel position of a tile while it is dragged on the map.
    QHash<qint64, QPointF> dragOffsets;

    // Whether the device passes the filter (its state at the controller's
    // now) and the search (its name contains the query, case ignored and
    // digits of every script read alike).
    bool visible(const FloorController &floor, const Device &device) const;
    // The chips' counts over the controller's devices at its now.
    static FloorCounts count(const FloorController &floor);
};

// The text the device search compares: ASCII digits, lower case.
QString searchFold(const QString &text);
