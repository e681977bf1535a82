#pragma once

#include "core/models.h"

class FloorController;
class QWidget;

// The stock dialog of a product that tracks stock: goods in or taken out, a
// quantity and a reason, booked as one stock move.
void editStock(QWidget *context, FloorController &floor, const Product &product);
