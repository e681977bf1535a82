#pragma once

#include "core/models.h"

#include <optional>

class FloorController;
class QWidget;

// The product editor over context's window: name, category, price, stock
// tracking with the first stock and the low-stock mark, and for an existing
// product its removal from the menu after a confirmation. A refused save keeps
// the editor open with what was typed.
void editProduct(QWidget *context, FloorController &floor, const std::optional<Product> &product);
