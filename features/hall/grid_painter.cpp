/*
 * Fills rectangles one unit thick at 0, 40, 80 and so on, stopping before the far edge: a width of
 * 80 gets two.
 */
#include "features/hall/grid_painter.h"

#include <QPainter>

void GridPainter::paint(QPainter &p, const QSizeF &size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    for (int x = 0; x < size.width(); x += step)
        p.drawRect(QRectF(x, 0, 1, size.height()));
    for (int y = 0; y < size.height(); y += step)
        p.drawRect(QRectF(0, y, size.width(), 1));
    p.restore();
}
