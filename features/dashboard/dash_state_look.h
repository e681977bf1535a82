#pragma once

#include "core/models.h"
#include "ui/kit/color_ref.h"

#include <QString>

// How the dashboard shows a device's state and kind: the state's palette
// colour and icon, and the kind's icon.
ColorRef::Role dashStateRole(DeviceState state);
QString dashStateIcon(DeviceState state);
QString dashKindIcon(DeviceKind kind);
