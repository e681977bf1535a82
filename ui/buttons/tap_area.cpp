#include "ui/buttons/tap_area.h"

#include "core/safe_call.h"

#include <QMouseEvent>

TapArea::TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void TapArea::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void TapArea::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void TapArea::mousePressEvent(QMouseEvent *event)
{
    m_tap.press(event);
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    const bool hit = m_tap.release(event, rect().contains(event->position().toPoint()));
    if (hit && m_onTap) {
        // The action may rebuild the owner and delete this element.
        const std::function<void()> action = m_onTap;
        callSafely("TapArea", action);
    }
}
