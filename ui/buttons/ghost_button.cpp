/*
 * Draws an outlined button whose fill and border move with the hover look, with an optional icon
 * beside a centred label. TapArea supplies the tap and hover state; boxKey() turns the hover look
 * and the palette into plain colours, and paintEvent() reuses the box picture while that key stays
 * the same. The icon and label are painted fresh over it each time. Sizing and painting share the
 * same measurements, so the padding, gap and label style have to stay common to both.
 */
#include "ui/buttons/ghost_button.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/cached_picture.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kPad = 20;
constexpr qreal kRadius = 16;
constexpr qreal kIcon = 19;
constexpr qreal kGap = 9;

AppTextStyle labelStyle()
{
    return appTextStyle(14).withWeight(700);
}

} // namespace

GhostButton::GhostButton(const QString &label, Action action, int height, QWidget *parent)
    : TapArea(std::move(action), parent), m_label(label), m_height(height)
{
    setHoverMotion(180, Curve::linear());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setActionRequired(true);
}

void GhostButton::setLabel(const QString &label)
{
    m_label = label;
    // The preferred width depends on the label, so the layout is told as well as the painter.
    updateGeometry();
    update();
}

void GhostButton::setIcon(const QString &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void GhostButton::setButtonHeight(int height)
{
    m_height = height;
    updateGeometry();
}

QSize GhostButton::sizeHint() const
{
    const qreal text = KitText::measure(m_label, labelStyle()).width();
    // Rounded up so the label never loses a fraction of a pixel: a text of 80.3 with an icon needs
    // 80.3 + 28 + 40 = 148.3, giving 149.
    return QSize(int(std::ceil(text + (m_icon.isEmpty() ? 0 : kIcon + kGap) + 2 * kPad)), m_height);
}

QSize GhostButton::minimumSizeHint() const
{
    // Only the padding is guaranteed; a layout may squeeze the label below its full width.
    return QSize(int(2 * kPad), m_height);
}

GhostButton::BoxKey GhostButton::boxKey() const
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal h = hoverLook();
    // The blended colours are the key, not the hover value, so a palette change and a hover step
    // both lead to a new picture.
    return {size(), PaletteColor::lerp(pal->panel, pal->panelStrong, h).rgba(),
            PaletteColor::lerp(pal->border, PaletteColor::withOpacity(pal->accent, 0.6), h).rgba()};
}

BoxLayer::Shape GhostButton::boxShape() const
{
    // Inset by half a pixel so that the 1 px border, centred on its path, lies wholly inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    return {size(), devicePixelRatioF(), box, kRadius, {}, {}, box, kRadius, 1};
}

void GhostButton::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled: faded, as the kit's other disabled elements.
    if (!isEnabled())
        p.setOpacity(0.45);
    const BoxKey key = boxKey();
    const QColor fill = QColor::fromRgba(key.fill);
    const QColor line = QColor::fromRgba(key.line);
    const qreal dpr = devicePixelRatioF();
    // The stored picture serves only when its pixels map straight onto the target; under other
    // painters the same box is drawn as a path, which stays sharp.
    if (BoxPicture::copiesOneToOne(p, dpr)) {
        p.drawImage(QPointF(0, 0), m_box.picture(key, size(), dpr, [&](QImage &image) {
            m_layer.draw(image, boxShape(), {fill, fill, line}, true);
        }));
    } else {
        p.setBrush(fill);
        p.setPen(QPen(line, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }

    const QRectF inner = QRectF(rect()).adjusted(kPad, 0, -kPad, 0);
    const qreal iconW = m_icon.isEmpty() ? 0 : kIcon + kGap;
    // The text gives way when the button is narrower than its hint; the icon keeps its full width.
    const qreal textW = std::min(KitText::measure(m_label, labelStyle()).width(), inner.width() - iconW);
    const qreal contentW = textW + iconW;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon and text are centred as one group. In a width of 149 with a text of 80.3, the group
    // starts at 20.35; right to left the icon moves to 109.65 and the text starts at 20.35.
    const qreal left = inner.center().x() - contentW / 2;
    QRectF iconBox, textBox;
    if (rtl) {
        iconBox = QRectF(left + contentW - kIcon, 0, kIcon, height());
        textBox = QRectF(left, 0, textW, height());
    } else {
        iconBox = QRectF(left, 0, kIcon, height());
        textBox = QRectF(left + iconW, 0, textW, height());
    }
    if (!m_icon.isEmpty())
        Icons::paint(p, iconBox, m_icon, kIcon, pal->text);
    KitText::Options opt;
    opt.align = Qt::AlignHCenter | Qt::AlignVCenter;
    // One pixel of slack on each side leaves the centre of the text where it was.
    KitText::paint(p, textBox.adjusted(-1, 0, 1, 0), m_label, labelStyle(), pal->text, opt);
}
