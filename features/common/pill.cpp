/*
 * Draws a small rounded label along two paths: the widget's own paintEvent, which takes the box
 * from a kept picture when it can, and the static paint, which works with a caller's painter and
 * needs no widget. Both hand icon and text to paintContent, and measure gives the size for both.
 * The inset, radius and opacities of the box appear in each path, so a change to one has to be
 * made in the other for the two to look alike.
 */
#include "features/common/pill.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kPadH = 10;
constexpr qreal kPadV = 4;
constexpr qreal kIcon = 14;
constexpr qreal kGap = 5;

// Measuring and painting share this style; with different ones the text would no longer fit the
// measured size.
AppTextStyle labelStyle()
{
    return TextRole::caption().withWeight(700).withHeight(1.3);
}

} // namespace

Pill::Pill(const QString &label, ColorRef color, const QString &icon, bool solid, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(color), m_icon(icon), m_solid(solid)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setLabel(const QString &label)
{
    m_label = label;
    updateGeometry();
    update();
}

// The colour has no part in the size, so a repaint is enough.
void Pill::setColor(ColorRef color)
{
    m_color = color;
    update();
}

void Pill::setIcon(const QString &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

// Solid and tinted pills measure the same, so no new layout is needed.
void Pill::setSolid(bool solid)
{
    m_solid = solid;
    update();
}

// Resolved against the palette in force at the call, so the result can change without setColor.
QColor Pill::color() const
{
    return m_color.resolve(*PaletteScope::of(this));
}

// A label of 40.2 × 15.6 with an icon gives 20 + 19 + 40.2 = 79.2 by 8 + 15.6 = 23.6, rounded up
// to 80 × 24. The icon adds to the height only when it is taller than the text.
QSize Pill::measure(const QString &label, const QString &icon)
{
    const QSizeF text = KitText::measure(label, labelStyle());
    const qreal w = 2 * kPadH + (icon.isEmpty() ? 0 : kIcon + kGap) + text.width();
    const qreal h = 2 * kPadV + std::max(text.height(), icon.isEmpty() ? 0.0 : kIcon);
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize Pill::sizeHint() const
{
    return measure(m_label, m_icon);
}

// Takes the direction and the resolved colours as arguments, as there is no widget to ask. The
// painter gets its state back at the end, so a list can go on with its own pen and brush.
void Pill::paint(QPainter &p, const QRectF &rect, const QString &label, const QColor &c, const QColor &onAccent,
                 const QString &icon, bool solid, Qt::LayoutDirection direction)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the one pixel wide border lies inside the rectangle.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height gives fully round ends: a pill 24 high has a box of 23 and a radius of 11.5.
    // The limit of 20 takes effect once the box is higher than 40.
    const qreal radius = std::min<qreal>(20, box.height() / 2);
    p.setBrush(solid ? c : PaletteColor::withOpacity(c, 0.14));
    p.setPen(solid ? Qt::NoPen : QPen(PaletteColor::withOpacity(c, 0.35), 1));
    p.drawRoundedRect(box, radius, radius);
    // Gets the outer rectangle, not the inset box: paintContent applies the padding that measure
    // counted.
    paintContent(p, rect, label, solid ? onAccent : c, icon, direction);
    p.restore();
}

// Expects the box to be drawn already and sets no render hints, leaving those to its two callers.
void Pill::paintContent(QPainter &p, const QRectF &rect, const QString &label, const QColor &ink,
                        const QString &icon, Qt::LayoutDirection direction)
{
    const QRectF inner = rect.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const bool rtl = direction == Qt::RightToLeft;
    QRectF textBox = inner;
    if (!icon.isEmpty()) {
        const QRectF iconBox(rtl ? inner.right() - kIcon : inner.left(), inner.top(), kIcon, inner.height());
        Icons::paint(p, iconBox, icon, kIcon, ink);
        textBox = rtl ? inner.adjusted(0, 0, -(kIcon + kGap), 0) : inner.adjusted(kIcon + kGap, 0, 0, 0);
    }
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    opt.direction = direction;
    KitText::paint(p, textBox.adjusted(-1, 0, 1, 0), label, labelStyle(), ink, opt);
}

void Pill::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const QColor c = m_color.resolve(*pal);
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    // The static paint draws the complete pill, content included, hence the return.
    if (!CachedPicture<BoxKey>::copiesOneToOne(p, dpr)) {
        paint(p, QRectF(rect()), m_label, c, pal->onAccent, m_icon, m_solid, layoutDirection());
        return;
    }
    // The box from kept coverage: the engine hands each fill and stroke of
    // its own to its thread pool.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min<qreal>(20, box.height() / 2);
    const QColor fill = m_solid ? c : PaletteColor::withOpacity(c, 0.14);
    const QColor line = m_solid ? QColor(Qt::transparent) : PaletteColor::withOpacity(c, 0.35);
    // Holds resolved colours, so a palette change that alters them gives a different key without
    // any notice from outside.
    const BoxKey key{size(), fill.rgba(), line.rgba()};
    p.drawImage(QPointF(0, 0), m_box.picture(key, size(), dpr, [&](QImage &image) {
        // A solid pill has no border: it passes an empty outline rectangle and a transparent line
        // colour.
        m_layer.draw(image, {size(), dpr, box, radius, {}, {}, m_solid ? QRectF() : box, radius, 1}, {fill, fill, line},
                     true);
    }));
    paintContent(p, QRectF(rect()), m_label, m_solid ? pal->onAccent : c, m_icon, layoutDirection());
}
