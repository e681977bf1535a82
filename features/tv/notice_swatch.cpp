/*
 * Paints a fixed-size colour square with an outline for the chosen or hovered state, and leaves
 * tapping to TapArea.
 */
#include "features/tv/notice_swatch.h"

#include "ui/kit/palette_scope.h"

#include <QPainter>

NoticeSwatch::NoticeSwatch(const QColor &color, bool chosen, Action onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_color(color), m_chosen(chosen)
{
    setFixedSize(sizeHint());
}

void NoticeSwatch::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
}

void NoticeSwatch::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin of 4 holds the outlines: the chosen one sits 2.5 px out and its pen reaches 1.25
    // px further, 3.75 px in all.
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRoundedRect(box, 6, 6);
    if (m_chosen) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pal->text, 2.5));
        p.drawRoundedRect(box.adjusted(-2.5, -2.5, 2.5, 2.5), 8, 8);
    } else if (isHovered()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pal->border, 1.5));
        p.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 8, 8);
    }
}
