#pragma once

#include "ui/glass/box_shadow.h"

#include <QSizeF>

class QPainter;

// Paints shadows of a rounded rectangle only outside it, within 400 px of it,
// so a translucent panel never shows a shadow through itself.
class OuterShadowPainter
{
public:
    // The rectangle is (0, 0, size) with corner radius radius.
    static void paint(QPainter &p, const QSizeF &size, qreal radius, const BoxShadows &shadows);
};
