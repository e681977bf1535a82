#include "features/iso/paint/iso_painter.h"

#include <QPainter>

IsoPainter::IsoPainter(IsoPaintInput input) : m_in(std::move(input))
{
}

void IsoPainter::paint(QPainter &painter, const QSizeF &size)
{
    m_bubbles.clear();
    painter.fillRect(QRectF(QPointF(0, 0), size), m_in.background);
}
