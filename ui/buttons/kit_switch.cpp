/*
 * Draws an on/off switch whose value belongs to its owner. A tap runs toggle(), which only asks
 * for the opposite value; the switch moves when the owner answers with setChecked(), and an owner
 * that does nothing leaves it as it was. m_checked changes at once, while m_position follows over
 * 180 ms and drives the colours and the thumb.
 */
#include "ui/buttons/kit_switch.h"

#include "ui/kit/palette_scope.h"
#include "ui/motion/animated_value.h"

#include <QPainter>

KitSwitch::KitSwitch(bool checked, std::function<void(bool)> onToggle, QWidget *parent)
    : TapArea([this] { toggle(); }, parent), m_checked(checked), m_onToggle(std::move(onToggle))
{
    // Starts at its end value, so a switch created as on does not slide into place.
    m_position = new AnimatedValue(this, 180, Curve::easeOut(), checked ? 1 : 0);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus);
    setKeyTaps(true);
}

void KitSwitch::setChecked(bool checked)
{
    // Setting the same value again leaves a running slide alone.
    if (checked == m_checked)
        return;
    m_checked = checked;
    m_position->animateTo(checked ? 1 : 0);
}

qreal KitSwitch::position() const
{
    return m_position->value();
}

void KitSwitch::toggle()
{
    // The owner may delete the switch: ask through a copy.
    const std::function<void(bool)> onToggle = m_onToggle;
    if (onToggle)
        onToggle(!m_checked);
}

void KitSwitch::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal t = m_position->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    p.setPen(QPen(PaletteColor::lerp(pal->border, pal->accent, t), 1));
    p.setBrush(PaletteColor::lerp(pal->panelStrong, pal->accent, t));
    p.drawRoundedRect(track, r, r);
    // On sits at the trailing end: the left one right to left.
    const qreal d = track.height() - 6;
    const qreal startX = track.left() + 3;
    const qreal endX = track.right() - 3 - d;
    const qreal along = layoutDirection() == Qt::RightToLeft ? 1 - t : t;
    // At 46 × 26 the track spans 1 to 45 and the thumb is 18 wide, so it travels from x = 4 to x =
    // 24. Right to left the direction is mirrored: on is at 4.
    const QRectF thumb(startX + (endX - startX) * along, track.top() + 3, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColor::lerp(pal->textMuted, pal->onAccent, t));
    p.drawEllipse(thumb);
    if (hasFocus()) {
        p.setPen(QPen(PaletteColor::withOpacity(pal->accent, 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        // The focus ring lies just outside the track, hence the radius larger by one.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r + 1, r + 1);
    }
}
