#include "ui/buttons/icon_button.h"

#include "core/safe_call.h"
#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"

#include <QMouseEvent>
#include <QPainter>

IconButton::IconButton(const QString &icon, ColorRef color, const QString &tooltip, std::function<void()> action,
                       int size, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_action(std::move(action)), m_size(size)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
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
    const QColor c = iconColor();
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(PaletteColor::withOpacity(c, 0.12));
        p.drawEllipse(QRectF(rect()));
    }
    Icons::paint(p, QRectF(rect()), m_icon, m_size * 0.62, c);
}

void IconButton::mousePressEvent(QMouseEvent *event)
{
    m_tap.press(event);
}

void IconButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool hit = m_tap.release(event, rect().contains(event->position().toPoint()));
    if (hit && m_action) {
        const std::function<void()> action = m_action;
        callSafely("IconButton", action);
    }
}

void IconButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void IconButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}
