/*
 * Draws one icon through Icons::paint, resolving the colour against the palette at each paint; the
 * setters store a value and schedule a repaint.
 */
#include "ui/kit/icon_view.h"

#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <cmath>

IconView::IconView(const QString &icon, qreal size, ColorRef color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(color)
{
    // Rounded up so that a fractional size fits: 13.5 gives a widget of 14 by 14.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setIcon(const QString &icon)
{
    m_icon = icon;
    update();
}

void IconView::setColor(ColorRef color)
{
    m_color = color;
    update();
}

void IconView::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Icons::paint(p, QRectF(rect()), m_icon, m_size, m_color.resolve(*pal));
}
