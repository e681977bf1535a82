#pragma once

#include <QColor>

#include <array>

// The six colours of device groups by index: violet, cyan, green, amber,
// pink, rose.
const std::array<QColor, 6> &groupColors();
// The colour of a stored index, taken modulo 6 (a negative index too).
QColor groupColor(int index);
// The index groupColor(index) shows, 0..5.
int groupColorIndex(int index);
