/*
 * Draws a fixed square button that is just an icon, with a faint disc behind it while hovered. The
 * colour is resolved from the palette in scope at each paint, so it isn't stored and follows a
 * theme change at the next repaint; TapArea handles the tap.
 */
#include "ui/buttons/icon_button.h"

#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

IconButton::IconButton(const QString &icon, ColorRef color, const QString &tooltip, std::function<void()> action,
                       int size, QWidget *parent)
    : TapArea(std::move(action), parent), m_icon(icon), m_color(color), m_size(size)
{
    setToolTip(tooltip);
    setFixedSize(size, size);
}

QColor IconButton::iconColor() const
{
    return m_color.resolve(*PaletteScope::of(this));
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled: faded, as the kit's other disabled elements.
    if (!isEnabled())
        p.setOpacity(0.45);
    const QColor c = iconColor();
    if (isHovered()) {
        p.setPen(Qt::NoPen);
        // The disc takes the icon's own colour at 12 percent, so the two match under any palette.
        p.setBrush(PaletteColor::withOpacity(c, 0.12));
        p.drawEllipse(QRectF(rect()));
    }
    // The icon keeps its proportion to the button: a size of 34 gives about 21.
    Icons::paint(p, QRectF(rect()), m_icon, m_size * 0.62, c);
}
