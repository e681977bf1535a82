/*
 * Measures and paints a labelled figure whose height depends on its width. heights() is the common
 * measure: heightForWidth adds it up for the layout, and paintEvent stacks the label, value and
 * sub line by the same numbers, so the space asked for matches the space painted. A changed text
 * goes through changed(), while a new colour needs only a repaint.
 */
#include "features/dashboard/dash_stat.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kIcon = 13;
constexpr qreal kIconGap = 5;
constexpr qreal kGap = 2;

AppTextStyle labelStyle()
{
    return appTextStyle(11.5).withHeight(1.45);
}

AppTextStyle valueStyle()
{
    return appTextStyle(21).withWeight(900).withHeight(1.3);
}

AppTextStyle subStyle()
{
    return appTextStyle(11).withHeight(1.45);
}

} // namespace

DashStat::DashStat(const QString &label, const QString &value, const QString &sub, std::optional<ColorRef> color,
                   const QString &icon, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value), m_sub(sub), m_color(color), m_icon(icon)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Makes the parent layout ask heightForWidth, so the figure grows when its text wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DashStat::changed()
{
    // A longer text may need a second line, so the layout has to ask for the size again before the
    // repaint is enough.
    updateGeometry();
    update();
}

void DashStat::setLabel(const QString &label)
{
    if (label != m_label) {
        m_label = label;
        changed();
    }
}

void DashStat::setValue(const QString &value)
{
    if (value != m_value) {
        m_value = value;
        changed();
    }
}

void DashStat::setSub(const QString &sub)
{
    if (sub != m_sub) {
        m_sub = sub;
        changed();
    }
}

void DashStat::setColor(std::optional<ColorRef> color)
{
    m_color = color;
    update();
}

QColor DashStat::valueColor() const
{
    const PalettePtr pal = PaletteScope::of(this);
    return m_color ? m_color->resolve(*pal) : pal->text;
}

DashStat::Heights DashStat::heights(qreal width) const
{
    Heights h;
    // The label is a single line and takes its height from the style alone; the value and the sub
    // line are measured wrapped.
    h.label = labelStyle().lineHeight();
    h.value = KitText::measure(m_value, valueStyle(), width, true, 2).height();
    h.sub = m_sub.isEmpty() ? 0 : KitText::measure(m_sub, subStyle(), width, true, 2).height();
    return h;
}

int DashStat::heightForWidth(int width) const
{
    // The measure gets at least 1 px even for a zero or negative width. Rounding up below turns a
    // height of 58.3 into 59, so the last line isn't cut.
    const Heights h = heights(std::max(1, width));
    return int(std::ceil(h.label + kGap + h.value + h.sub));
}

QSize DashStat::sizeHint() const
{
    // The widest unwrapped text decides. An icon adds 13 + 5 px to the label: a label of 50
    // becomes 68, and beside a value of 60 the hint is 68 + 2 = 70 wide.
    const qreal w = std::max({KitText::measure(m_label, labelStyle()).width() + (m_icon.isEmpty() ? 0 : kIcon + kIconGap),
                              KitText::measure(m_value, valueStyle()).width(),
                              KitText::measure(m_sub, subStyle()).width()});
    const int width = int(std::ceil(w)) + 2;
    return QSize(width, heightForWidth(width));
}

QSize DashStat::minimumSizeHint() const
{
    return QSize(40, heightForWidth(40));
}

void DashStat::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Heights h = heights(w);
    KitText::Options start;
    start.align = Qt::AlignLeading | Qt::AlignVCenter;
    start.direction = layoutDirection();
    qreal y = 0;
    qreal labelLeft = 0;
    qreal labelW = w;
    if (!m_icon.isEmpty()) {
        // The icon sits on the start side. At width 100, right to left, it begins at 87 and the
        // label fills 0 to 82; left to right it begins at 0 and the label at 18.
        const QRectF iconBox(rtl ? w - kIcon : 0, y, kIcon, h.label);
        Icons::paint(p, iconBox, m_icon, kIcon, pal->textMuted);
        labelW -= kIcon + kIconGap;
        labelLeft = rtl ? 0 : kIcon + kIconGap;
    }
    KitText::paint(p, QRectF(labelLeft, y, labelW, h.label), m_label, labelStyle(), pal->textMuted, start);
    y += h.label + kGap;
    KitText::Options wrapped = start;
    wrapped.align = Qt::AlignLeading | Qt::AlignTop;
    wrapped.wrap = true;
    wrapped.maxLines = 2;
    KitText::paint(p, QRectF(0, y, w, h.value), m_value, valueStyle(), valueColor(), wrapped);
    // No gap is added before the sub line, and heightForWidth counts none; the two must change
    // together.
    y += h.value;
    if (!m_sub.isEmpty())
        KitText::paint(p, QRectF(0, y, w, h.sub), m_sub, subStyle(), pal->textMuted, wrapped);
}
