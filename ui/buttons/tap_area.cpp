/*
 * Turns Qt's mouse, key and enable events into a hovered flag, a pressed flag and taps. TapGuard
 * judges the presses and releases; a completed tap goes through tapAt to tap, where the keys join
 * the same path. The flags change only in setHovered and setPressed, which call the virtual hooks
 * on a real change, and refreshTappable brings the rest in line.
 */
#include "ui/buttons/tap_area.h"

#include "core/safe_call.h"
#include "ui/motion/animated_value.h"

#include <QKeyEvent>
#include <QMouseEvent>

TapArea::TapArea(Action onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    // The virtual takesTaps is still TapArea's own here, as the derived part is not built yet.
    refreshTappable();
}

void TapArea::setOnTap(Action onTap)
{
    m_onTap = std::move(onTap);
    refreshTappable();
}

void TapArea::tap()
{
    // An element that needs no action can be tappable without one, and calling an empty function
    // would throw.
    if (!isTappable() || !m_onTap)
        return;
    // The action may rebuild the owner and delete this element: run a copy.
    const Action action = m_onTap;
    callSafely(metaObject()->className(), action);
}

void TapArea::refreshTappable()
{
    const bool tappable = isTappable();
    setCursor(tappable ? m_cursor : Qt::ArrowCursor);
    // Only the look is cleared here: the guard keeps the press, which can still complete if taps
    // are taken again before the release.
    if (!tappable)
        setPressed(false);
    update();
}

void TapArea::setActionRequired(bool required)
{
    m_actionRequired = required;
    refreshTappable();
}

void TapArea::setTapCursor(Qt::CursorShape shape)
{
    m_cursor = shape;
    refreshTappable();
}

bool TapArea::isTarget(const QPointF &at) const
{
    return rect().contains(at.toPoint());
}

void TapArea::tapAt(const QPointF &)
{
    tap();
}

void TapArea::hoverChanged(bool)
{
    update();
}

void TapArea::pressedChanged(bool)
{
    update();
}

void TapArea::setHoverMotion(int ms, Curve curve)
{
    delete m_hoverMotion;
    m_hoverMotion = new AnimatedValue(this, ms, curve, m_hovered ? 1 : 0);
}

qreal TapArea::hoverLook() const
{
    if (m_hoverMotion)
        return m_hoverMotion->value();
    return m_hovered ? 1 : 0;
}

void TapArea::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (m_hoverMotion)
        m_hoverMotion->animateTo(hovered ? 1 : 0);
    hoverChanged(hovered);
}

void TapArea::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    pressedChanged(pressed);
}

void TapArea::enterEvent(QEnterEvent *event)
{
    // Kept even while disabled, so that changeEvent can restore the hover without a new enter
    // event.
    m_pointerIn = true;
    setHovered(isEnabled());
    QWidget::enterEvent(event);
}

void TapArea::leaveEvent(QEvent *event)
{
    m_pointerIn = false;
    m_tap.cancel();
    setPressed(false);
    setHovered(false);
    QWidget::leaveEvent(event);
}

void TapArea::mousePressEvent(QMouseEvent *event)
{
    // The guard is also told of presses that cannot act now, since it compares later double clicks
    // with them.
    const bool started = m_tap.press(event);
    if (event->button() == Qt::LeftButton)
        setPressed(started && isTappable() && isTarget(event->position()));
}

void TapArea::mouseMoveEvent(QMouseEvent *event)
{
    // While held, the press shows only over the target.
    if (m_tap.isDown())
        setPressed(isTappable() && isTarget(event->position()));
    QWidget::mouseMoveEvent(event);
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    const bool tapped = m_tap.release(event, isTarget(at));
    if (event->button() == Qt::LeftButton)
        setPressed(false);
    // Comes last, because the action may delete this element.
    if (tapped && isTappable())
        tapAt(at);
}

void TapArea::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_keyTaps && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // The event stays accepted even if tap does nothing, so the parent does not get the key.
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TapArea::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            m_tap.cancel();
        setHovered(m_pointerIn && isEnabled());
        refreshTappable();
    }
    QWidget::changeEvent(event);
}
