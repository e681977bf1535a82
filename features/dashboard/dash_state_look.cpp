/*
 * Picks a palette role for a device state by switch and hands both icon lookups on to DeviceTile,
 * so the dashboard takes its icons from the same source as the tile.
 */
#include "features/dashboard/dash_state_look.h"

#include "features/hall/device_tile.h"

ColorRef::Role dashStateRole(DeviceState state)
{
    switch (state) {
    case DeviceState::free:
        return &LauncherPalette::success;
    case DeviceState::busy:
        return &LauncherPalette::accent;
    case DeviceState::paused:
    case DeviceState::warning:
        return &LauncherPalette::warning;
    case DeviceState::overtime:
        return &LauncherPalette::danger;
    case DeviceState::maintenance:
        return &LauncherPalette::textMuted;
    }
    // A value without a case above is drawn muted, like maintenance.
    return &LauncherPalette::textMuted;
}

QString dashStateIcon(DeviceState state)
{
    return DeviceTile::stateIcon(state);
}

QString dashKindIcon(DeviceKind kind)
{
    return DeviceTile::kindIcon(kind);
}
