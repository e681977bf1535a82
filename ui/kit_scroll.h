#pragma once

class QScrollArea;
class QWidget;

// A scroll area of the kit: no frame, transparent (the backdrop and glass show
// through), vertical only, with a thin rounded scroll bar.
QScrollArea *newKitScrollArea(QWidget *parent = nullptr);
