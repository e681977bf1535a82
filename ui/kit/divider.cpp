/*
 * Fixes one dimension at a single pixel and fills the widget with the border colour looked up at
 * each paint.
 */
#include "ui/kit/divider.h"

#include "ui/kit/palette_scope.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), PaletteScope::of(this)->border);
}
