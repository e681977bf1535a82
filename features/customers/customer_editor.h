#pragma once

#include "core/models.h"

#include <functional>
#include <optional>

class FloorController;
class QWidget;

// The customer editor (name, mobile, national id, note; delete for an existing
// customer) over context's window. Saves and deletes go through the floor
// controller; a refusal shows its text and keeps the editor open with what was
// typed. onClosed runs once the editor has closed.
void showCustomerEditor(QWidget *context, FloorController &floor, const std::optional<Customer> &customer,
                        std::function<void()> onClosed = {});
