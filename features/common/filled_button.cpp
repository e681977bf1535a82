/*
 * Paints a button from a DialogButtonStyle and adds the keyboard handling of a push button to
 * TapArea. m_style is called afresh for each measurement and each paint, so nothing of the style
 * is kept here, and the source must not be empty. The key handlers set the pressed state, and
 * overlayOpacity turns the button's states into the tint that paintEvent lays over the fill.
 */
#include "features/common/filled_button.h"

#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

FilledButton::FilledButton(const QString &label, const AppTextStyle &textStyle, StyleSource style, QWidget *parent)
    : TapArea({}, parent), m_label(label), m_textStyle(textStyle), m_style(std::move(style))
{
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The first match wins and tints do not add up: a focused button under the pointer shows the focus
// tint only.
qreal FilledButton::overlayOpacity() const
{
    if (!isEnabled())
        return 0;
    if (isPressed())
        return DialogButtonStyle::pressedOverlay;
    if (hasFocus())
        return DialogButtonStyle::focusedOverlay;
    if (isHovered())
        return DialogButtonStyle::hoveredOverlay;
    return 0;
}

QSize FilledButton::sizeHint() const
{
    const DialogButtonStyle s = m_style();
    const QSizeF label = KitText::measure(m_label, m_textStyle);
    // Leaves 24 px beside the label and 8 above and below, but no less than the style's minimum. A
    // label of 60.3 by 20 with a minimum of 0 by 46 gives 109 by 46.
    return QSize(std::max(int(std::ceil(label.width() + 48)), int(std::ceil(s.minimumSize.width()))),
                 std::max(int(std::ceil(label.height() + 16)), int(std::ceil(s.minimumSize.height()))));
}

QSize FilledButton::minimumSizeHint() const
{
    const DialogButtonStyle s = m_style();
    return QSize(64, std::max(36, int(std::ceil(s.minimumSize.height()))));
}

void FilledButton::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const DialogButtonStyle s = m_style();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // Disabled: the toolkit's colours (the text colour at 12 % and 38 %).
    const QColor fill = isEnabled() ? s.background : PaletteColor::withOpacity(pal->text, 0.12);
    const QColor ink = isEnabled() ? s.foreground : PaletteColor::withOpacity(pal->text, 0.38);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, s.radius, s.radius);
    // The tint is laid before the label is painted, so the label keeps its full colour.
    if (const qreal o = overlayOpacity(); o > 0) {
        p.setBrush(PaletteColor::withOpacity(s.foreground, o));
        p.drawRoundedRect(box, s.radius, s.radius);
    }
    KitText::Options opt;
    opt.align = Qt::AlignCenter;
    // The label is inset by 12 px, half of what sizeHint allows, so it has some room left when a
    // layout squeezes the button.
    KitText::paint(p, box.adjusted(12, 0, -12, 0), m_label, m_textStyle, ink, opt);
}

void FilledButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Select:
    case Qt::Key_Space:
        // A held key repeats; repeats are skipped here and on release, so one hold gives one tap.
        if (!event->isAutoRepeat())
            setPressed(true);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Left goes back (right, right to left); the other arrows go on.
        const QWidget *w = parentWidget() ? parentWidget() : this;
        const bool back = event->key() == (w->layoutDirection() == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left);
        focusNextPrevChild(!back);
        return;
    }
    default:
        // Escape while the key is held drops the press, and the release that follows then finds
        // nothing to tap. At other times Escape is ignored here and goes on to the parent, as
        // Enter does.
        if (event->matches(QKeySequence::Cancel) && isPressed()) {
            setPressed(false);
            return;
        }
        event->ignore();
    }
}

void FilledButton::keyReleaseEvent(QKeyEvent *event)
{
    const bool key = event->key() == Qt::Key_Select || event->key() == Qt::Key_Space;
    if (!key) {
        event->ignore();
        return;
    }
    if (!event->isAutoRepeat() && isPressed()) {
        // The press is cleared first and tap() comes last, since its handler may close the dialog
        // that holds this button.
        setPressed(false);
        tap();
    }
}

void FilledButton::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus drops the press, because the key's release would go to another widget. A
    // popup is excepted.
    if (event->reason() != Qt::PopupFocusReason)
        setPressed(false);
    TapArea::focusOutEvent(event);
}
