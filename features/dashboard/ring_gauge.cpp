/*
 * Shows an optional percentage as a ring with a figure inside and a label below. The one stored
 * value takes two paths at paint time: fraction() bounds it for RingPainter, while valueText()
 * rounds it for the figure, so 120 gives a full ring that reads 120. The size follows the label
 * alone, which is why only setLabel announces new geometry.
 */
#include "features/dashboard/ring_gauge.h"

#include "core/digits.h"
#include "features/dashboard/ring_painter.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kGap = 6;

AppTextStyle figureStyle()
{
    return appTextStyle(14.8).withWeight(900).withHeight(1.3);
}

AppTextStyle labelStyle()
{
    return appTextStyle(11.5).withWeight(700).withHeight(1.45);
}

} // namespace

RingGauge::RingGauge(std::optional<double> value, const QString &label, ColorRef color, QWidget *parent)
    : QWidget(parent), m_value(value), m_label(label), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double RingGauge::fraction(std::optional<double> value)
{
    // NaN has to be caught here, as std::clamp would pass it through. Infinities are left to the
    // clamp.
    if (!value || std::isnan(*value))
        return 0;
    return std::clamp(*value / 100.0, 0.0, 1.0);
}

QString RingGauge::valueText(std::optional<double> value)
{
    // std::llround has no defined result for NaN or infinity, so both show the dash. Halves round
    // away from zero.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    return faDigits(qint64(std::llround(*value))) + QStringLiteral("٪");
}

void RingGauge::setValue(std::optional<double> value)
{
    if (value != m_value) {
        m_value = value;
        update();
    }
}

void RingGauge::setLabel(const QString &label)
{
    if (label != m_label) {
        m_label = label;
        updateGeometry();
        update();
    }
}

void RingGauge::setColor(ColorRef color)
{
    m_color = color;
    update();
}

QSize RingGauge::sizeHint() const
{
    const qreal labelW = KitText::measure(m_label, labelStyle()).width() + 2;
    // The width is the larger of ring and label, rounded up so that a fraction of a pixel doesn't
    // cut the label.
    return QSize(int(std::ceil(std::max<qreal>(side, labelW))), int(std::ceil(side + kGap + labelStyle().lineHeight())));
}

void RingGauge::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal left = (width() - side) / 2.0;
    p.save();
    // RingPainter draws from the origin, so the painter is moved to centre the ring and restored
    // before the texts, which use widget coordinates.
    p.translate(left, 0);
    RingPainter(fraction(m_value), m_color.resolve(*pal), pal->border).paint(p, QSizeF(side, side));
    p.restore();
    KitText::Options centred;
    centred.align = Qt::AlignCenter;
    centred.direction = Qt::RightToLeft;
    centred.elide = false;
    // The figure's box reaches 10 px past the ring on both sides and isn't elided, so a long
    // figure stays whole; the label is elided to the widget's width.
    KitText::paint(p, QRectF(left - 10, 0, side + 20, side), valueText(m_value), figureStyle(), pal->text, centred);
    centred.elide = true;
    KitText::paint(p, QRectF(0, side + kGap, width(), labelStyle().lineHeight()), m_label, labelStyle(),
                   pal->textMuted, centred);
}
