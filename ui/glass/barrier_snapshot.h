#pragma once

#include <QImage>

class QWidget;

// What a modal overlay covers: its window and the window's children below
// the overlay, dimmed by the overlay's black barrier of this alpha; a null
// image without a window.
//
// Before the overlay is shown, the window's pixels come from its backing
// store (with the paints that are due done first), and the picture made for
// a window is answered again, the same image, while those pixels have not
// changed. Otherwise (the overlay on screen, a toast up, no backing store
// image) the window is rendered, toasts left out: they float above
// everything. Taken outside painting: widgets may not paint while a paint
// runs.
QImage barrierSnapshot(const QWidget *overlay, int barrierAlpha);
