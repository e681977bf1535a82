#pragma once

#include <QImage>

class QWidget;

// What a modal overlay covers: its window and the window's children below
// the overlay (toasts left out, they float above everything), dimmed by the
// overlay's black barrier of this alpha; a null image without a window.
// Taken outside painting: widgets may not render while a paint runs.
QImage barrierSnapshot(const QWidget *overlay, int barrierAlpha);
