/*
 * Sizes and paints an icon with a label from one set of measures, which sizeHint and paintEvent
 * must both use or the label might no longer fit. Hover, focus and selection are read at paint
 * time, and setSelected repaints only on a change. Nothing here selects the button on a tap; that
 * takes a call to setSelected.
 */
#include "features/hall/mode_button.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kPad = 12;
constexpr qreal kIcon = 18;
constexpr qreal kGap = 6;
constexpr qreal kRadius = 12;
constexpr int kHeight = 36;

AppTextStyle labelStyle()
{
    return TextRole::chipLabel();
}

} // namespace

ModeButton::ModeButton(const QString &icon, const QString &label, bool selected, std::function<void()> onTap,
                       QWidget *parent)
    : TapArea(std::move(onTap), parent), m_icon(icon), m_label(label), m_selected(selected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setKeyTaps(true);
}

void ModeButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize ModeButton::sizeHint() const
{
    const qreal w = 2 * kPad + kIcon + kGap + KitText::measure(m_label, labelStyle()).width();
    // The fixed parts take 48 px; a label of 50.3 px gives 98.3, rounded up to 99, plus 2 spare.
    return QSize(int(std::ceil(w)) + 2, kHeight);
}

void ModeButton::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal line = hasFocus() ? 1.6 : 1.0;
    // The pen is centred on the outline, so half its width is taken off each side to keep the
    // stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    if (m_selected)
        p.setBrush(PaletteColor::withOpacity(pal->accent, 0.2));
    else if (isHovered())
        p.setBrush(PaletteColor::withOpacity(pal->text, 0.05));
    else
        p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_selected || hasFocus() ? pal->accent : pal->border, line));
    p.drawRoundedRect(box, kRadius, kRadius);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(kPad, 0, -kPad, 0);
    // Right to left at 100 px wide, the icon takes 70 to 88 and the label 12 to 64.
    const QRectF iconBox(rtl ? inner.right() - kIcon : inner.left(), 0, kIcon, height());
    Icons::paint(p, iconBox, m_icon, kIcon, m_selected ? pal->accent : pal->textMuted);
    const QRectF textBox = rtl ? inner.adjusted(0, 0, -(kIcon + kGap), 0) : inner.adjusted(kIcon + kGap, 0, 0, 0);
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, textBox.adjusted(-1, 0, 1, 0), m_label, labelStyle(), m_selected ? pal->accent : pal->text, opt);
}
