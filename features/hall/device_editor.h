#pragma once

#include "core/models.h"

#include <optional>

class AppDialog;
class FloorController;
class QWidget;

// The device editor: name, kind, group and note of a device (a new one when
// none is given), saved and removed through the controller. A refusal shows
// its text and leaves the editor open with the form as it was.
AppDialog *showDeviceEditor(QWidget *context, FloorController &floor, const std::optional<Device> &device);
