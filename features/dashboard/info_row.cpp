/*
 * Paints a label and a value as two text boxes and keeps the size hints in step with the value.
 * The setters store the new text or colour and ask for a repaint; only setValue() also asks for a
 * new layout, because the label's column is fixed and the value's width is not. Colours are
 * resolved from the palette scope at paint time, not stored.
 */
#include "features/dashboard/info_row.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPad = 5;

AppTextStyle labelStyle()
{
    return appTextStyle(12).withHeight(1.5);
}

AppTextStyle valueStyle()
{
    return appTextStyle(12.5).withWeight(700).withHeight(1.5);
}

// The taller of the two styles, so neither text is cut at the bottom.
qreal lineHeight()
{
    return std::max(labelStyle().lineHeight(), valueStyle().lineHeight());
}

} // namespace

InfoRow::InfoRow(const QString &label, const QString &value, std::optional<ColorRef> color, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value), m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void InfoRow::setLabel(const QString &label)
{
    if (label != m_label) {
        m_label = label;
        update();
    }
}

void InfoRow::setValue(const QString &value)
{
    // An unchanged value costs neither a layout nor a repaint, which matters when the same rows
    // are refreshed often.
    if (value != m_value) {
        m_value = value;
        updateGeometry();
        update();
    }
}

void InfoRow::setColor(std::optional<ColorRef> color)
{
    m_color = color;
    update();
}

void InfoRow::setValueDirection(Qt::LayoutDirection direction)
{
    m_valueDirection = direction;
    update();
}

QColor InfoRow::valueColor() const
{
    const PalettePtr pal = PaletteScope::of(this);
    return m_color ? m_color->resolve(*pal) : pal->text;
}

QSize InfoRow::sizeHint() const
{
    // A value 60 px wide asks for 118 + 60 + 2 = 180 px; rounding up keeps a fraction of a pixel
    // from cutting the text.
    const qreal w = labelColumn + KitText::measure(m_value, valueStyle()).width() + 2;
    return QSize(int(std::ceil(w)), int(std::ceil(lineHeight() + 2 * kPad)));
}

QSize InfoRow::minimumSizeHint() const
{
    return QSize(int(labelColumn) + 40, sizeHint().height());
}

void InfoRow::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal w = width();
    // A 300 px row gives the label 118 and the value 182; right to left, the value covers 0 to 182
    // and the label the rest. Below 118 px the label takes the whole row and the value's width is
    // held at 0, not negative.
    const qreal labelW = std::min<qreal>(labelColumn, w);
    const qreal valueW = std::max<qreal>(0, w - labelColumn);
    KitText::Options top;
    top.align = Qt::AlignLeading | Qt::AlignTop;
    top.direction = layoutDirection();
    KitText::paint(p, QRectF(rtl ? w - labelW : 0, kPad, labelW, labelStyle().lineHeight()), m_label, labelStyle(),
                   pal->textMuted, top);
    KitText::Options value = top;
    if (m_valueDirection != Qt::LayoutDirectionAuto) {
        // Still at the start edge of the row, whatever way the text runs.
        value.direction = m_valueDirection;
        // An id running left to right in a right-to-left row is thus aligned right, next to its
        // label.
        value.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    }
    KitText::paint(p, QRectF(rtl ? 0 : labelColumn, kPad, valueW, valueStyle().lineHeight()), m_value, valueStyle(),
                   valueColor(), value);
}
