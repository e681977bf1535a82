#include "ui/title_bar/caption_button.h"

#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

CaptionButton::CaptionButton(Text icon, Text tooltip, std::function<void()> action, bool danger, qreal iconSize,
                             QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_tooltip(std::move(tooltip)), m_action(std::move(action)),
      m_danger(danger), m_iconSize(iconSize)
{
    setFixedSize(buttonWidth, buttonHeight);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    m_hoverAnim.setDuration(hoverMs);
    m_hoverAnim.setStartValue(0.0);
    m_hoverAnim.setEndValue(1.0);
    connect(&m_hoverAnim, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        try {
            if (m_action)
                m_action();
        } catch (...) {
            // Window calls report nothing; a failure leaves the window as it is.
        }
    });
}

QColor CaptionButton::backgroundColor() const
{
    const QColor target = m_danger ? dangerRed : PaletteScope::of(this)->panelStrong;
    const double t = m_hoverAnim.currentValue().isValid() ? m_hoverAnim.currentValue().toDouble() : 0.0;
    return PaletteColor::lerp(QColor(0, 0, 0, 0), target, t);
}

QColor CaptionButton::iconColor() const
{
    if (m_danger && m_hovered)
        return Qt::white;
    return PaletteScope::of(this)->textMuted;
}

void CaptionButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // Fade from wherever the background is now.
    const double from = m_hoverAnim.currentValue().isValid() ? m_hoverAnim.currentValue().toDouble() : 0.0;
    m_hoverAnim.stop();
    m_hoverAnim.setStartValue(from);
    m_hoverAnim.setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnim.start();
    update();
}

bool CaptionButton::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip)
        setToolTip(tooltipText());
    return QAbstractButton::event(e);
}

void CaptionButton::enterEvent(QEnterEvent *e)
{
    setHovered(true);
    QAbstractButton::enterEvent(e);
}

void CaptionButton::leaveEvent(QEvent *e)
{
    setHovered(false);
    QAbstractButton::leaveEvent(e);
}

void CaptionButton::mousePressEvent(QMouseEvent *e)
{
    // A press the tap rule turns down (a double click's second) starts no click.
    if (e->button() == Qt::LeftButton && !m_tap.press(e)) {
        e->accept();
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void CaptionButton::mouseReleaseEvent(QMouseEvent *e)
{
    m_tap.release(e, hitButton(e->position().toPoint()));
    QAbstractButton::mouseReleaseEvent(e);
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
