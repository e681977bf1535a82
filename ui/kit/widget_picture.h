#pragma once

#include <QPixmap>

class QWidget;

// A picture of an element at its size hint, on a transparent ground, for
// painted lists that draw the same pill or button on many rows. The element
// is a hidden child of the list, so it reads the list's palette.
QPixmap widgetPicture(QWidget *element, qreal devicePixelRatio);
