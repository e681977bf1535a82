/*
 * Decides whether a device passes the page's filter and search, and counts the devices by state.
 * Both take the state from deviceStateOf() at the controller's now, so chips and filter agree. The
 * view names are read back by comparing with name(), which keeps the two directions in step.
 */
#include "features/hall/floor_page_state.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/pricing.h"

QString name(FloorMode mode)
{
    switch (mode) {
    case FloorMode::iso:
        return QStringLiteral("iso");
    case FloorMode::map:
        return QStringLiteral("map");
    case FloorMode::list:
        return QStringLiteral("list");
    }
    return QStringLiteral("iso");
}

FloorMode floorModeFromName(const std::optional<QString> &text)
{
    if (text) {
        for (const FloorMode mode : {FloorMode::iso, FloorMode::map, FloorMode::list}) {
            if (*text == name(mode))
                return mode;
        }
    }
    return FloorMode::iso;
}

QString searchFold(const QString &text)
{
    return toLatinDigits(text).toLower();
}

bool FloorPageState::visible(const FloorController &floor, const Device &device) const
{
    if (filter && deviceStateOf(device, floor.sessionOf(device.id), floor.now()) != *filter)
        return false;
    // Both sides are folded, so the query "PS۵" finds a device named "ps5".
    if (!query.isEmpty() && !searchFold(device.name).contains(searchFold(query)))
        return false;
    return true;
}

FloorCounts FloorPageState::count(const FloorController &floor)
{
    FloorCounts counts;
    const QDateTime &now = floor.now();
    for (const Device &device : floor.devices()) {
        ++counts.all;
        ++counts.byState[std::size_t(deviceStateOf(device, floor.sessionOf(device.id), now))];
    }
    return counts;
}
