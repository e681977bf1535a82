/*
 * Paints a selectable chip and leaves the tap handling to TapArea, which receives the action in
 * the constructor. The setters store state and ask for a repaint; the colour getters work out the
 * current colours from selection, enabled state, hover and palette at the time of the call.
 * paintEvent combines these with the keyboard focus, draws the box from a kept picture or
 * directly, and puts icon and label on top. A tap doesn't change the selection here: the owner
 * does that through setSelected.
 */
#include "features/common/option_chip.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/cached_picture.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QFocusEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kPad = 14;
constexpr qreal kRadius = 12;
constexpr qreal kIcon = 17;
constexpr qreal kGap = 6;

AppTextStyle labelStyle()
{
    return TextRole::chipLabel();
}

} // namespace

OptionChip::OptionChip(const QString &label, bool selected, std::function<void()> onTap, std::optional<ColorRef> color,
                       QWidget *parent)
    : TapArea(std::move(onTap), parent), m_label(label), m_selected(selected), m_color(color)
{
    // With a fixed policy a layout follows sizeHint, so changes of label or icon have to call
    // updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The Tab key reaches the chip, while a click doesn't move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setKeyTaps(true);
}

void OptionChip::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

void OptionChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// Needs a new layout as well as a repaint: going from no icon to one widens the chip by 17 + 6 =
// 23.
void OptionChip::setIcon(const QString &icon, ColorRef iconColor)
{
    m_icon = icon;
    m_iconColor = iconColor;
    updateGeometry();
    update();
}

void OptionChip::setBorderColor(std::optional<ColorRef> color)
{
    m_border = color;
    update();
}

// A chip that is selected but disabled gets the plain panel fill. The hover tint, 5 % of the text
// colour, is blended over the panel and doesn't show on a selected, enabled chip.
QColor OptionChip::fillColor() const
{
    const PalettePtr pal = PaletteScope::of(this);
    if (m_selected && isEnabled())
        return m_color ? m_color->resolve(*pal) : pal->accent;
    QColor fill = pal->panel;
    if (isHovered())
        fill = PaletteColor::alphaBlend(PaletteColor::withOpacity(pal->text, 0.05), fill);
    return fill;
}

// The colour from setBorderColor gives way to the selection colour on an enabled, selected chip.
// paintEvent can replace this result while the focus ring shows.
QColor OptionChip::outlineColor() const
{
    const PalettePtr pal = PaletteScope::of(this);
    if (m_selected && isEnabled())
        return m_color ? m_color->resolve(*pal) : pal->accent;
    return m_border ? m_border->resolve(*pal) : pal->border;
}

QColor OptionChip::labelColor() const
{
    const PalettePtr pal = PaletteScope::of(this);
    if (!isEnabled())
        return pal->textMuted;
    return m_selected ? pal->onAccent : pal->text;
}

// The chip's own icon colour applies while it is enabled and unselected; on the filled chip the
// icon takes the label's colour.
QColor OptionChip::iconColor() const
{
    const PalettePtr pal = PaletteScope::of(this);
    if (!isEnabled())
        return pal->textMuted;
    return m_selected ? pal->onAccent : m_iconColor.resolve(*pal);
}

// A label 50.3 wide with an icon gives 28 + 50.3 + 23 = 101.3, rounded up to 102, plus 2 spare
// pixels: 104.
QSize OptionChip::sizeHint() const
{
    const qreal text = KitText::measure(m_label, labelStyle()).width();
    const qreal w = 2 * kPad + text + (m_icon.isEmpty() ? 0 : kIcon + kGap);
    return QSize(int(std::ceil(w)) + 2, chipHeight);
}

QSize OptionChip::minimumSizeHint() const
{
    return QSize(int(2 * kPad), chipHeight);
}

void OptionChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool ring = m_keyFocus && hasFocus();
    const qreal line = ring ? 1.6 : 1.0;
    // Moved in by half the line width so that the stroke stays within the widget, also when the
    // ring makes it thicker.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const QColor fill = fillColor();
    // On an unselected chip the ring is an accent outline. A selected chip keeps its outline
    // colour and shows the ring by the thicker line alone.
    const QColor outline = ring && !m_selected ? PaletteScope::of(this)->accent : outlineColor();
    const qreal dpr = devicePixelRatioF();
    if (CachedPicture<BoxKey>::copiesOneToOne(p, dpr)) {
        // From kept coverage: each antialiased fill and stroke of the engine
        // would go to its thread pool on every frame.
        const BoxKey key{size(), fill.rgba(), outline.rgba(), ring};
        // The picture is sized in device pixels: a chip of 100 × 36 at a ratio of 1.5 needs 150 ×
        // 54. Whatever else comes to change the look of the box has to go into the key too, or a
        // kept picture with the old look could be drawn.
        const QSize pixels = (QSizeF(size()) * dpr).toSize();
        p.drawImage(QPointF(0, 0), m_box.picture(key, pixels, dpr, [&](QImage &image) {
            m_layer.draw(image, {size(), dpr, box, kRadius, {}, {}, box, kRadius, line}, {fill, fill, outline}, true);
        }));
    } else {
        p.setBrush(fill);
        p.setPen(QPen(outline, line));
        p.drawRoundedRect(box, kRadius, kRadius);
    }

    const QRectF inner = QRectF(rect()).adjusted(kPad, 0, -kPad, 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF textBox = inner;
    if (!m_icon.isEmpty()) {
        // The icon sits at the start edge, right in a right-to-left layout, and the label is
        // centred in what remains beside it, not in the whole chip.
        const QRectF iconBox(rtl ? inner.right() - kIcon : inner.left(), 0, kIcon, height());
        Icons::paint(p, iconBox, m_icon, kIcon, iconColor());
        textBox = rtl ? inner.adjusted(0, 0, -(kIcon + kGap), 0) : inner.adjusted(kIcon + kGap, 0, 0, 0);
    }
    KitText::Options opt;
    opt.align = Qt::AlignHCenter | Qt::AlignVCenter;
    KitText::paint(p, textBox.adjusted(-1, 0, 1, 0), m_label, labelStyle(), labelColor(), opt);
}

void OptionChip::focusInEvent(QFocusEvent *event)
{
    // Focus that arrives for another reason, such as the window becoming active again, shows no
    // ring.
    m_keyFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void OptionChip::focusOutEvent(QFocusEvent *event)
{
    m_keyFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

// Without a parent the caller owns the new chip.
OptionChip *optionChip(const QString &label, bool selected, std::function<void()> onTap, std::optional<ColorRef> color,
                       QWidget *parent)
{
    return new OptionChip(label, selected, std::move(onTap), color, parent);
}
