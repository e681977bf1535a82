#include "features/common/filled_button.h"

#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

FilledButton::FilledButton(const QString &label, const AppTextStyle &textStyle, StyleSource style, QWidget *parent)
    : QAbstractButton(parent), m_textStyle(textStyle), m_style(std::move(style))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

qreal FilledButton::overlayOpacity() const
{
    if (!isEnabled())
        return 0;
    if (isDown())
        return DialogButtonStyle::pressedOverlay;
    if (hasFocus())
        return DialogButtonStyle::focusedOverlay;
    if (m_hovered)
        return DialogButtonStyle::hoveredOverlay;
    return 0;
}

QSize FilledButton::sizeHint() const
{
    const DialogButtonStyle s = m_style();
    const QSizeF label = KitText::measure(text(), m_textStyle);
    return QSize(std::max(int(std::ceil(label.width() + 48)), int(std::ceil(s.minimumSize.width()))),
                 std::max(int(std::ceil(label.height() + 16)), int(std::ceil(s.minimumSize.height()))));
}

QSize FilledButton::minimumSizeHint() const
{
    const DialogButtonStyle s = m_style();
    return QSize(64, std::max(36, int(std::ceil(s.minimumSize.height()))));
}

void FilledButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FilledButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FilledButton::mousePressEvent(QMouseEvent *event)
{
    // A press the tap rule turns down (a double click's second) starts no click.
    if (event->button() == Qt::LeftButton && !m_tap.press(event)) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void FilledButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_tap.release(event, hitButton(event->position().toPoint()));
    QAbstractButton::mouseReleaseEvent(event);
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
    if (const qreal o = overlayOpacity(); o > 0) {
        p.setBrush(PaletteColor::withOpacity(s.foreground, o));
        p.drawRoundedRect(box, s.radius, s.radius);
    }
    KitText::Options opt;
    opt.align = Qt::AlignCenter;
    KitText::paint(p, box.adjusted(12, 0, -12, 0), text(), m_textStyle, ink, opt);
}
