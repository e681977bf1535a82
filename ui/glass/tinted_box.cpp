/*
 * Paints a 16 px rounded box behind a row layout, resolving its colour reference against the
 * palette scope at each paint, so setColor() only stores the reference and asks for a repaint.
 */
#include "ui/glass/tinted_box.h"

#include "ui/kit/palette_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

TintedBox::TintedBox(ColorRef color, QWidget *parent) : QWidget(parent), m_color(color), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(16, 12, 16, 12);
    m_row->setSpacing(10);
}

void TintedBox::setColor(ColorRef color)
{
    m_color = color;
    update();
}

QColor TintedBox::color() const
{
    return m_color.resolve(*PaletteScope::of(this));
}

void TintedBox::paintEvent(QPaintEvent *)
{
    const QColor c = color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the 1 px outline inside the widget: on a 100 px wide box it is
    // centred on 0.5 and 99.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(path, PaletteColor::withOpacity(c, 0.12));
    p.setPen(QPen(PaletteColor::withOpacity(c, 0.30), 1));
    p.drawPath(path);
}
