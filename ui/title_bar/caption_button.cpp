/*
 * Paints an icon over a background that fades with m_hoverAnim. hoverChanged() restarts the
 * animation towards 1 or 0, each step schedules a paint, and paintEvent() asks backgroundColor()
 * and iconColor() for the colours of that moment.
 */
#include "ui/title_bar/caption_button.h"

#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"

#include <QEvent>
#include <QPainter>

CaptionButton::CaptionButton(Text icon, Text tooltip, std::function<void()> action, bool danger, qreal iconSize,
                             QWidget *parent)
    : TapArea(std::move(action), parent), m_icon(std::move(icon)), m_tooltip(std::move(tooltip)), m_danger(danger),
      m_iconSize(iconSize)
{
    setFixedSize(buttonWidth, buttonHeight);
    setFocusPolicy(Qt::NoFocus);
    setTapCursor(Qt::ArrowCursor);
    m_hoverAnim.setDuration(hoverMs);
    m_hoverAnim.setStartValue(0.0);
    m_hoverAnim.setEndValue(1.0);
    connect(&m_hoverAnim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QColor CaptionButton::backgroundColor() const
{
    const QColor target = m_danger ? dangerRed : PaletteScope::of(this)->panelStrong;
    // While the animation has no valid value the button counts as not hovered.
    const double t = m_hoverAnim.currentValue().isValid() ? m_hoverAnim.currentValue().toDouble() : 0.0;
    return PaletteColor::lerp(QColor(0, 0, 0, 0), target, t);
}

QColor CaptionButton::iconColor() const
{
    // The icon turns white at once, without following the fade.
    if (m_danger && isHovered())
        return Qt::white;
    return PaletteScope::of(this)->textMuted;
}

void CaptionButton::hoverChanged(bool hovered)
{
    // Fade from wherever the background is now.
    const double from = m_hoverAnim.currentValue().isValid() ? m_hoverAnim.currentValue().toDouble() : 0.0;
    // The start value was read before this point because changing the animation's ends can change
    // its current value. Leaving at 0.5 fades from 0.5 to 0, still over the full duration.
    m_hoverAnim.stop();
    m_hoverAnim.setStartValue(from);
    m_hoverAnim.setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnim.start();
    update();
}

bool CaptionButton::event(QEvent *e)
{
    // The text is refreshed just before the base class handles the event, so a tooltip that
    // depends on the theme is current when shown.
    if (e->type() == QEvent::ToolTip)
        setToolTip(tooltipText());
    return TapArea::event(e);
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bg = backgroundColor();
    if (bg.alpha() > 0)
        p.fillRect(rect(), bg);
    Icons::paint(p, QRectF(rect()), iconName(), m_iconSize, iconColor());
}
