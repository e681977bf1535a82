#pragma once

#include "core/models.h"

#include <optional>

class AppDialog;
class FloorController;
class QWidget;

// The group editor: name, kind of devices, default tariff and colour of a
// group (a new one when none is given), saved and removed through the
// controller. A refused save leaves the editor open with the form as it
// was; a removal closes it whatever the outcome.
AppDialog *showGroupEditor(QWidget *context, FloorController &floor, const std::optional<DeviceGroup> &group);
