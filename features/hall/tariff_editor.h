#pragma once

#include "core/models.h"

#include <optional>

class AppDialog;
class FloorController;
class QWidget;

// The tariff editor: name, mode, hourly rate, package, round-up, prices per
// controller count and minimum minutes, with a price preview that follows
// the typing. A refused save leaves it open with the form as it was; a
// confirmed removal closes it whatever the outcome, a refusal shown over
// context when that is still there.
AppDialog *showTariffEditor(QWidget *context, FloorController &floor, const std::optional<Tariff> &tariff);
