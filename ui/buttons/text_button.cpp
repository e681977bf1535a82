#include "ui/buttons/text_button.h"

#include "core/safe_call.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/motion/animated_value.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int padX = 12;
constexpr int buttonHeight = 36;
} // namespace

TextButton::TextButton(const QString &label, ColorRef color, int weight, Action action, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(color), m_weight(weight), m_action(std::move(action))
{
    m_hover = new AnimatedValue(this, 160, Curve::easeOut(), 0);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshCursor();
}

void TextButton::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

void TextButton::setAction(Action action)
{
    m_action = std::move(action);
    refreshCursor();
    update();
}

void TextButton::setTextSize(qreal size)
{
    m_size = size;
    updateGeometry();
    update();
}

QColor TextButton::labelColor() const
{
    const PalettePtr pal = PaletteScope::of(this);
    if (!isTappable())
        return PaletteColor::withOpacity(pal->textMuted, 0.6);
    return m_color.resolve(*pal);
}

QSize TextButton::sizeHint() const
{
    const QSizeF text = KitText::measure(m_label, appTextStyle(m_size).withWeight(m_weight).withHeight(1.3));
    return QSize(int(std::ceil(text.width())) + 2 * padX, buttonHeight);
}

void TextButton::refreshCursor()
{
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TextButton::trigger()
{
    if (isTappable())
        callSafely("TextButton", m_action);
}

void TextButton::enterEvent(QEnterEvent *event)
{
    m_hover->animateTo(1);
    QWidget::enterEvent(event);
}

void TextButton::leaveEvent(QEvent *event)
{
    m_hover->animateTo(0);
    m_tap.cancel();
    QWidget::leaveEvent(event);
}

void TextButton::mousePressEvent(QMouseEvent *event)
{
    m_tap.press(event);
}

void TextButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tap.release(event, rect().contains(event->position().toPoint())))
        trigger();
}

void TextButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        trigger();
    else
        QWidget::keyPressEvent(event);
}

void TextButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        refreshCursor();
        update();
    }
    QWidget::changeEvent(event);
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = labelColor();
    const qreal hover = isTappable() ? m_hover->value() : 0;
    if (hover > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(PaletteColor::withOpacity(color, 0.10 * hover));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }
    KitText::Options options;
    options.align = Qt::AlignCenter;
    KitText::paint(p, QRectF(rect()), m_label, appTextStyle(m_size).withWeight(m_weight).withHeight(1.3), color,
                   options);
}
