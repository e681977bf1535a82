/*
 * Sizes and paints a chip from its label, optional icon, selection and look. Setters ignore an
 * unchanged value and otherwise ask for a repaint, and those that alter the width also make the
 * layout measure again. Colours are read from the widget's palette scope at each paint rather than
 * stored.
 */
#include "features/iso/iso_chip.h"

#include "features/iso/iso_panel.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kPad = 12;
constexpr qreal kIcon = 17;
constexpr qreal kGap = 6;

int heightOf(IsoChip::Look look)
{
    return look == IsoChip::Look::editSwitch ? 40 : 32;
}

} // namespace

IsoChip::IsoChip(const QString &label, bool selected, Action onTap, Look look, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_label(label), m_selected(selected), m_look(look)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IsoChip::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    // The label sets the width in sizeHint(), and with a fixed size policy the layout resizes the
    // chip only when told that the hint is out of date.
    updateGeometry();
    update();
}

void IsoChip::setIcon(const QString &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    updateGeometry();
    update();
}

void IsoChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QColor IsoChip::fillColor() const
{
    const PalettePtr p = PaletteScope::of(this);
    // Selection wins over the look; the look matters only for a chip at rest.
    QColor fill = m_selected ? p->accent : m_look == Look::choice ? IsoPanel::tileFill(*p) : p->selectedFill();
    if (!m_selected && hoverLook() > 0)
        fill = PaletteColor::alphaBlend(PaletteColor::withOpacity(p->accent, 0.12 * hoverLook()), fill);
    return fill;
}

QColor IsoChip::labelColor() const
{
    const PalettePtr p = PaletteScope::of(this);
    return m_selected ? p->onAccent : p->text;
}

QSize IsoChip::sizeHint() const
{
    const qreal text = KitText::measure(m_label, TextRole::chipLabel()).width();
    // A text 40.3 wide with an icon needs 24 + 40.3 + 23 = 87.3, rounded up to 88; the 2 added
    // below make it 90 and match the pixel by which the text box is widened at each side when
    // painting.
    const qreal w = 2 * kPad + text + (m_icon.isEmpty() ? 0 : kIcon + kGap);
    return QSize(int(std::ceil(w)) + 2, heightOf(m_look));
}

QSize IsoChip::minimumSizeHint() const
{
    return QSize(int(2 * kPad), heightOf(m_look));
}

void IsoChip::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor outline = m_selected               ? pal->accent
                     : m_look == Look::choice ? PaletteColor::withOpacity(pal->text, 0.18)
                                              : IsoPanel::accentBorder(*pal);
    // The half pixel puts the 1 px outline on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(fillColor());
    p.setPen(QPen(outline, 1));
    const qreal radius = m_look == Look::choice ? 10 : 14;
    p.drawRoundedRect(box, radius, radius);

    const QRectF inner = QRectF(rect()).adjusted(kPad, 0, -kPad, 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF textBox = inner;
    if (!m_icon.isEmpty()) {
        // The icon stands at the leading edge, on the right in a right-to-left layout, and the
        // text gives up 17 + 6 = 23 px on that same side.
        const QRectF iconBox(rtl ? inner.right() - kIcon : inner.left(), 0, kIcon, height());
        Icons::paint(p, iconBox, m_icon, kIcon, m_selected ? pal->onAccent : pal->accent);
        textBox = rtl ? inner.adjusted(0, 0, -(kIcon + kGap), 0) : inner.adjusted(kIcon + kGap, 0, 0, 0);
    }
    KitText::Options opt;
    opt.align = Qt::AlignHCenter | Qt::AlignVCenter;
    KitText::paint(p, textBox.adjusted(-1, 0, 1, 0), m_label, TextRole::chipLabel(), labelColor(), opt);
}
