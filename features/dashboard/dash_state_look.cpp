#include "features/dashboard/dash_state_look.h"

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
    return &LauncherPalette::textMuted;
}

QString dashStateIcon(DeviceState state)
{
    switch (state) {
    case DeviceState::free:
        return QStringLiteral("check_circle");
    case DeviceState::busy:
        return QStringLiteral("sports_esports");
    case DeviceState::paused:
        return QStringLiteral("pause_circle");
    case DeviceState::warning:
        return QStringLiteral("hourglass_bottom");
    case DeviceState::overtime:
        return QStringLiteral("alarm_on");
    case DeviceState::maintenance:
        return QStringLiteral("build_circle");
    }
    return QString();
}

QString dashKindIcon(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::pc:
        return QStringLiteral("desktop_windows");
    case DeviceKind::console:
        return QStringLiteral("videogame_asset");
    case DeviceKind::other:
        return QStringLiteral("devices_other");
    }
    return QString();
}
