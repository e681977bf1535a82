/*
 * Paints an icon button from three inputs: whether it can be tapped, whether it is active and how
 * far it is hovered. The setters repaint only on a real change, so an owner can call set() with
 * the full state as often as it likes.
 */
#include "features/iso/iso_tool_button.h"

#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

IsoToolButton::IsoToolButton(const QString &icon, const QString &tooltip, Action onTap, bool active, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_icon(icon), m_active(active)
{
    setActionRequired(true);
    setToolTip(tooltip);
    setFixedSize(side, side);
}

void IsoToolButton::setIcon(const QString &icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    update();
}

void IsoToolButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void IsoToolButton::set(const QString &icon, const QString &tooltip, Action onTap, bool active)
{
    setIcon(icon);
    if (toolTip() != tooltip)
        setToolTip(tooltip);
    // Replaced on every call without a comparison, so the newest action is the one that runs.
    setOnTap(std::move(onTap));
    setActive(active);
}

QColor IsoToolButton::iconColor() const
{
    const PalettePtr palette = PaletteScope::of(this);
    // Comes before the active look: an active button without an action shows the faded icon,
    // matching paintEvent, which then draws no accent fill.
    if (!isTappable())
        return PaletteColor::withOpacity(palette->text, 0.32);
    return m_active ? palette->onAccent : palette->text;
}

void IsoToolButton::paintEvent(QPaintEvent *)
{
    const PalettePtr palette = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const bool enabled = isTappable();
    if (m_active && enabled) {
        // The glow: two soft rings of the accent inside the button's square.
        p.setPen(Qt::NoPen);
        // Of this 40-wide square only a rim 2 wide stays visible; the 36-wide accent box covers
        // the rest.
        p.setBrush(PaletteColor::withOpacity(palette->accent, 0.18));
        p.drawRoundedRect(QRectF(rect()), 13, 13);
        p.setBrush(palette->accent);
        p.drawRoundedRect(box, 11, 11);
    } else if (enabled && hoverLook() > 0) {
        p.setPen(Qt::NoPen);
        // The tint follows the hover strength: a hoverLook() of 0.5 gives an opacity of 0.08.
        p.setBrush(PaletteColor::withOpacity(palette->accent, 0.16 * hoverLook()));
        p.drawRoundedRect(box, 11, 11);
    }
    Icons::paint(p, QRectF(rect()), m_icon, 22, iconColor());
}
