/*
 * Draws the filled accent button with its glow, its hover and press scaling and a busy state in
 * which dots replace the label. State changes go through refresh(), which sets the targets of the
 * animated values; their steps reach the layer effect through updateEffect(), and the effect calls
 * back into paintContent(). The glow lies outside the widget's rectangle, so seenArea() works out
 * how much of it the ancestors let through, for both the glow and the hover scale. Box and glow
 * are kept as pictures under keys that hold what they depend on.
 */
#include "ui/buttons/primary_button.h"

#include "ui/glass/blur.h"
#include "ui/glass/layer_effect.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/cached_picture.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/motion/animated_value.h"
#include "ui/motion/dots.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qreal kPad = 24;
constexpr qreal kRadius = 18;
constexpr qreal kIcon = 20;
constexpr qreal kGap = 10;
// The glow: the box moved down, at rest and while hovered.
constexpr qreal kGlowDrop = 10;
constexpr qreal kRestOpacity = 0.32;
constexpr qreal kRestBlur = 22;
constexpr qreal kHoverOpacity = 0.55;
constexpr qreal kHoverBlur = 34;
constexpr qreal kHoverScale = 1.025;
// The glow fades out over this far before an edge that would cut it.
constexpr qreal kFade = 12;

// How far the glow reaches beyond the box on each side.
QMargins glowMargins()
{
    // Sized for the wider hover blur at three sigmas, plus one pixel for rounding, so the margins
    // stay the same during a hover. The drop takes 10 from the top and adds 10 at the bottom.
    const int reach = int(std::ceil(3 * Blur::sigmaOf(kHoverBlur))) + 1;
    return QMargins(reach, reach - int(kGlowDrop), reach, reach + int(kGlowDrop));
}

// 0 at an edge, 1 from kFade in, smoothly.
qreal fadeIn(qreal distance)
{
    const qreal t = std::clamp(distance / kFade, 0.0, 1.0);
    // Smoothstep, flat at both ends so the fade shows no crease: a distance of 6 gives 0.5, and 3
    // gives about 0.16. Beyond an edge the result is 0.
    return t * t * (3 - 2 * t);
}

AppTextStyle labelStyle()
{
    return appTextStyle(15.5).withWeight(800);
}

} // namespace

PrimaryButton::PrimaryButton(const QString &label, Action action, int height, QWidget *parent)
    : TapArea(std::move(action), parent), m_label(label), m_height(height)
{
    m_effect = new LayerEffect([this](QPainter &p) { paintContent(p, true); }, this);
    // The glow is painted beyond the widget's rectangle, so the effect needs this extra room
    // around it.
    m_effect->setOverflow(QMarginsF(glowMargins()));
    setGraphicsEffect(m_effect);
    m_scale = new AnimatedValue(this, 160, Curve::easeOutCubic(), 1.0);
    // Starts at the value refresh() would choose, so a button without an action doesn't fade down
    // when it first appears.
    m_opacity = new AnimatedValue(this, 200, Curve::linear(), hasOnTap() ? 1.0 : 0.5);
    m_glow = new AnimatedValue(this, 220, Curve::linear(), 0.0);
    m_busyMix = new AnimatedValue(this, 220, Curve::linear(), 0.0);
    for (AnimatedValue *v : {m_scale, m_opacity, m_glow})
        connect(v, &AnimatedValue::valueChanged, this, &PrimaryButton::updateEffect);
    connect(m_busyMix, &AnimatedValue::valueChanged, this, [this](qreal v) {
        // The dots live while the busy content is on screen.
        if (v <= 0 && !m_busy && m_dots) {
            m_dots->deleteLater();
            m_dots = nullptr;
        }
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, false);
    setActionRequired(true);
    // Runs last because it uses the animated values and updateEffect() uses the effect, which must
    // all exist by now.
    refresh();
    updateEffect();
}

void PrimaryButton::setLabel(const QString &label)
{
    m_label = label;
    updateGeometry();
    update();
}

void PrimaryButton::setAction(Action action)
{
    setOnTap(std::move(action));
    refresh();
}

void PrimaryButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Made before the mix starts to rise, as paintBusy() draws through m_dots. While an earlier
    // busy state is still fading out, its dots are used again.
    if (m_busy && !m_dots)
        m_dots = new Dots(this);
    m_busyMix->animateTo(m_busy ? 1.0 : 0.0);
    // Comes before refresh(), which reads isTappable() to choose the hover look.
    refreshTappable();
    refresh();
}

void PrimaryButton::setIcon(const QString &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void PrimaryButton::setButtonHeight(int height)
{
    m_height = height;
    updateGeometry();
}

qreal PrimaryButton::lookScale() const
{
    // The look functions return where the animation is heading, not the value on screen at this
    // moment.
    return m_scale->target();
}

qreal PrimaryButton::lookOpacity() const
{
    return m_opacity->target();
}

qreal PrimaryButton::lookGlow() const
{
    return m_glow->target();
}

void PrimaryButton::refresh()
{
    const bool enabled = isTappable();
    // A press wins over hover. The hover growth is limited to the free room, so that the scaled
    // box isn't cut by an ancestor.
    m_scale->animateTo(isPressed() ? 0.97 : (isHovered() && enabled ? std::min(kHoverScale, roomScale()) : 1.0));
    // Half faded only when there is no action and the button isn't busy; a busy button keeps full
    // opacity even without one.
    m_opacity->animateTo(!hasOnTap() && !m_busy ? 0.5 : 1.0);
    m_glow->animateTo(isHovered() && enabled ? 1.0 : 0.0);
    update();
}

void PrimaryButton::updateEffect()
{
    // The glow is painted with the box (paintGlow); a new glow value repaints.
    m_effect->setScale(m_scale->value());
    m_effect->setOpacity(m_opacity->value());
    m_effect->update();
}

QRect PrimaryButton::seenArea() const
{
    // Starts from four times the glow's reach, so that when no ancestor cuts in, the bounds lie
    // well outside the glow and don't cause a fade themselves.
    QRect seen = rect().marginsAdded(glowMargins() * 4);
    for (const QWidget *a = parentWidget(); a; a = a->parentWidget()) {
        // Each ancestor's rectangle is moved into the button's coordinates before it cuts the
        // area. The walk ends at the window, beyond which nothing is shown by an ancestor.
        seen &= QRect(mapFrom(a, QPoint(0, 0)), a->size());
        if (a->isWindow())
            break;
    }
    return seen;
}

qreal PrimaryButton::roomScale() const
{
    const QRect seen = seenArea();
    // The smaller of the two side gaps counts, because scaling about the centre grows both sides
    // equally. QRect::right() is the last pixel inside, hence the + 1.
    const qreal across = std::min(-seen.left(), seen.right() + 1 - width());
    const qreal down = std::min(-seen.top(), seen.bottom() + 1 - height());
    if (width() <= 0 || height() <= 0)
        return 1.0;
    // Half the growth goes to each side, so a gap of 2 beside a width of 200 allows 1 + 4 / 200 =
    // 1.02, less than the wished 1.025. Negative gaps, where the button is already cut, end at 1.
    return std::max(1.0, std::min(1 + 2 * across / width(), 1 + 2 * down / height()));
}

void PrimaryButton::paintGlow(QPainter &p)
{
    const QRect seen = seenArea();
    const QRect area = rect().marginsAdded(glowMargins()) & seen;
    if (area.isEmpty())
        return;
    const PalettePtr pal = PaletteScope::of(this);
    const qreal g = m_glow->value();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : devicePixelRatioF();
    // The seen area is part of the key although the picture covers only area: the edge fade
    // depends on both, so moving near an ancestor's edge makes a new picture.
    const GlowKey key{size(), area, seen, g, pal->accent.rgba()};
    const QImage &glow = m_glowPictures.picture(key, (QSizeF(area.size()) * dpr).toSize(), dpr, [&](QImage &image) {
        image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the loops below write to the image's pixels
            // directly.
            QPainter ip(&image);
            ip.translate(-area.topLeft());
            // The rest and hover glows cross-fade as the hover look comes and goes.
            const QRectF shape = QRectF(rect()).translated(0, kGlowDrop);
            // The two opacities trade places with g: at 0.25 the rest glow has 0.24 and the hover
            // glow 0.1375. At either end only one of them is painted.
            if (g < 1)
                ShadowCache::paint(ip, shape, kRadius, Blur::sigmaOf(kRestBlur),
                                   PaletteColor::withOpacity(pal->accent, kRestOpacity * (1 - g)));
            if (g > 0)
                ShadowCache::paint(ip, shape, kRadius, Blur::sigmaOf(kHoverBlur),
                                   PaletteColor::withOpacity(pal->accent, kHoverOpacity * g));
        }
        // Faded out towards every edge of what is seen, so that an ancestor
        // ending close to the button never cuts the glow in a hard line.
        const int w = image.width();
        const int h = image.height();
        // The fade is a product of a column part and a row part, so the column part is worked out
        // once and used for every row.
        std::vector<qreal> across(std::size_t(w), 1.0);
        for (int x = 0; x < w; ++x) {
            // The pixel's centre in the button's coordinates: with area.left() at -40 and a ratio
            // of 2, column 0 lies at -39.75.
            const qreal at = area.left() + (x + 0.5) / dpr;
            across[std::size_t(x)] = fadeIn(at - seen.left()) * fadeIn(seen.right() + 1 - at);
        }
        for (int y = 0; y < h; ++y) {
            const qreal at = area.top() + (y + 0.5) / dpr;
            const qreal down = fadeIn(at - seen.top()) * fadeIn(seen.bottom() + 1 - at);
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const qreal f = down * across[std::size_t(x)];
                // Pixels 12 or more from every edge keep their value, which spares the inner part
                // of the picture the rewrite.
                if (f >= 1)
                    continue;
                const QRgb c = row[x];
                // All four channels shrink by the same factor, as premultiplied pixels need;
                // adding 0.5 rounds to the nearest value.
                row[x] = qRgba(int(qRed(c) * f + 0.5), int(qGreen(c) * f + 0.5), int(qBlue(c) * f + 0.5),
                               int(qAlpha(c) * f + 0.5));
            }
        }
    });
    // At rest size whatever the box's scale: the fade is in the button's own
    // coordinates.
    p.save();
    const qreal s = m_effect->scale();
    if (s != 1) {
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        // Cancels the scale that the effect applies, about the box's centre. While pressed at 0.97
        // the glow is drawn at 1 / 0.97, so only the box shrinks and the faded edges stay on the
        // ancestors' edges.
        p.scale(1 / s, 1 / s);
        p.translate(-c);
    }
    p.drawImage(QPointF(area.topLeft()), glow);
    p.restore();
}

QSize PrimaryButton::sizeHint() const
{
    const qreal text = KitText::measure(m_label, labelStyle()).width();
    // At least as wide as the dots, so turning busy needs no new layout and setBusy() doesn't ask
    // for one.
    const qreal content = std::max(text + (m_icon.isEmpty() ? 0 : kIcon + kGap), Dots::size().width());
    return QSize(int(std::ceil(content + 2 * kPad)), m_height);
}

QSize PrimaryButton::minimumSizeHint() const
{
    return QSize(int(2 * kPad + Dots::size().width()), m_height);
}

void PrimaryButton::hoverChanged(bool)
{
    refresh();
}

void PrimaryButton::pressedChanged(bool)
{
    refresh();
}

void PrimaryButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        updateEffect();
    TapArea::changeEvent(event);
}

void PrimaryButton::paintEvent(QPaintEvent *)
{
    // Normally the layer effect paints; this serves renders that bypass it.
    QPainter p(this);
    // Without the glow: paintGlow() undoes the effect's scale, which isn't applied on this path.
    paintContent(p, false);
}

void PrimaryButton::paintContent(QPainter &p, bool throughEffect)
{
    const PalettePtr pal = PaletteScope::of(this);
    if (throughEffect)
        paintGlow(p);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());
    const QRectF box = rect();
    const qreal dpr = devicePixelRatioF();
    // The ready picture is used where its pixels fit the target exactly; a scaled painter, as
    // during hover growth, may need the path below instead.
    if (BoxPicture::copiesOneToOne(p, dpr)) {
        // The accent gradient runs from the right edge's centre to the left's.
        const BoxLayer::Shape shape{size(), dpr, box, kRadius, QPointF(box.right(), box.center().y()),
                                    QPointF(box.left(), box.center().y()), {}, 0, 0};
        p.drawImage(QPointF(0, 0), m_box.picture({size(), pal->accent.rgba(), pal->accentDeep.rgba()}, size(), dpr,
                                                 [&](QImage &image) {
                                                     m_layer.draw(image, shape, {pal->accent, pal->accentDeep, {}}, true);
                                                 }));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(pal->accentGradient(box));
        p.drawRoundedRect(box, kRadius, kRadius);
    }

    // Label and dots cross-fade, and for a while both are drawn: at a mix of 0.25 the label has
    // 0.75 of the opacity and the dots 0.25. The scales use a curve that overshoots 1 before
    // settling, which gives a small bounce.
    const qreal mix = m_busyMix->value();
    const Curve back = Curve::easeOutBack();
    if (mix < 1)
        paintLabel(p, box, 1 - mix, back.transform(1 - mix));
    if (mix > 0 && m_dots)
        paintBusy(p, box, mix, back.transform(mix));
    p.restore();
}

void PrimaryButton::paintLabel(QPainter &p, const QRectF &box, qreal opacity, qreal scale)
{
    const PalettePtr pal = PaletteScope::of(this);
    const QRectF inner = box.adjusted(kPad, 0, -kPad, 0);
    const qreal iconW = m_icon.isEmpty() ? 0 : kIcon + kGap;
    // A label too wide for the button is limited to what the padding and icon leave, so the group
    // stays centred inside.
    const qreal textW = std::min(KitText::measure(m_label, labelStyle()).width(), inner.width() - iconW);
    const qreal contentW = textW + iconW;
    const qreal start = inner.center().x() + contentW / 2;   // right edge in RTL
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.save();
    // Multiplied into the painter's opacity, not set over it, so that any fading already in force
    // is kept.
    p.setOpacity(p.opacity() * opacity);
    p.translate(box.center());
    p.scale(scale, scale);
    // Together with the two steps before it, this scales about the box's centre; without the
    // shifts the label would drift towards the origin.
    p.translate(-box.center());
    QRectF textBox;
    if (rtl) {
        if (!m_icon.isEmpty())
            Icons::paint(p, QRectF(start - kIcon, box.top(), kIcon, box.height()), m_icon, kIcon, pal->onAccent);
        textBox = QRectF(start - contentW, box.top(), textW, box.height());
    } else {
        const qreal left = inner.center().x() - contentW / 2;
        if (!m_icon.isEmpty())
            Icons::paint(p, QRectF(left, box.top(), kIcon, box.height()), m_icon, kIcon, pal->onAccent);
        textBox = QRectF(left + iconW, box.top(), textW, box.height());
    }
    KitText::Options opt;
    opt.align = Qt::AlignHCenter | Qt::AlignVCenter;
    KitText::paint(p, textBox.adjusted(-1, 0, 1, 0), m_label, labelStyle(), pal->onAccent, opt);
    p.restore();
}

void PrimaryButton::paintBusy(QPainter &p, const QRectF &box, qreal opacity, qreal scale)
{
    const PalettePtr pal = PaletteScope::of(this);
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    // The dots are drawn here and not as a separate layer, so they share the label's fade and
    // scale; the caller has checked that m_dots exists.
    m_dots->paint(p, box.center(), pal->onAccent, layoutDirection());
    p.restore();
}
