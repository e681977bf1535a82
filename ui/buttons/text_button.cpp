/*
 * Measures and paints a label in one text style: the width follows the text, the height is fixed.
 * The constructor sets up TapArea's hover motion, key taps and need for an action; painting reads
 * the result back through isTappable and hoverLook.
 */
#include "ui/buttons/text_button.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int padX = 12;
constexpr int buttonHeight = 36;
} // namespace

TextButton::TextButton(const QString &label, ColorRef color, int weight, Action action, QWidget *parent)
    : TapArea(std::move(action), parent), m_label(label), m_color(color), m_weight(weight)
{
    setHoverMotion(160, Curve::easeOut());
    setFocusPolicy(Qt::TabFocus);
    setKeyTaps(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The base constructor ran before this was set, so the call also corrects the cursor of a
    // button built without an action.
    setActionRequired(true);
}

void TextButton::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    updateGeometry();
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
    // Rounded up so that the text fits: a width of 61.2 gives 62 + 24 = 86.
    return QSize(int(std::ceil(text.width())) + 2 * padX, buttonHeight);
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = labelColor();
    // An enabled button without an action still counts as hovered, so the tint is held back here.
    const qreal hover = isTappable() ? hoverLook() : 0;
    if (hover > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(PaletteColor::withOpacity(color, 0.10 * hover));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }
    KitText::Options options;
    options.align = Qt::AlignCenter;
    // The style must stay the one sizeHint measures with, or the label may outgrow the button.
    KitText::paint(p, QRectF(rect()), m_label, appTextStyle(m_size).withWeight(m_weight).withHeight(1.3), color,
                   options);
}
