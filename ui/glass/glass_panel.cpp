/*
 * Paints a translucent rounded panel from a picture kept between paints, and leaves its shadows to
 * a separate widget beneath it. A paint starts in bodyNow(), which gathers what the panel shows
 * together with a key of it, and goes through bodyPicture() to drawBody(), which mixes the blurred
 * backdrop, a colourless fill and the border line. Values that affect only this picture need just
 * a repaint, because they change the key. The radius is shared by the picture, the widget mask and
 * the shadow, so the three have to change together.
 */
#include "ui/glass/glass_panel.h"

#include "ui/glass/backdrop_blur.h"
#include "ui/glass/inline_raster.h"
#include "ui/glass/outer_shadow.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/pixel_mix.h"

#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

GlassPanel::GlassPanel(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(0);
    // When the panel has a parent, the callback already runs inside this constructor, from the
    // shadow's first follow(). m_shadow is still null then, so shadows() must not rely on it.
    m_shadow = new OuterShadow(this, m_radius, [this] { return shadows(); });
    updateMask();
}

GlassPanel::~GlassPanel()
{
    // The shadow is never a child of the panel, so Qt would not delete it along with the panel's
    // children. If the shared parent deleted it first, the QPointer is null and the delete does
    // nothing.
    delete m_shadow;
}

// The colours are resolved against the palette in force at the call, so the result goes stale when
// the theme changes and has to be asked for again.
BoxShadows GlassPanel::shadows() const
{
    const PalettePtr pal = PaletteScope::of(this);
    BoxShadows out;
    out.append({pal->isDark ? QColor(0, 0, 0, 115) : PaletteColor::withOpacity(pal->text, 0.12), QPointF(0, 24), 50, 0});
    if (m_glow)
        out.append({PaletteColor::withOpacity(m_glow->resolve(*pal), pal->isDark ? 0.26 : 0.22), QPointF(0, 0), 40, -4});
    return out;
}

QRegion GlassPanel::opaqueOver(const QWidget *source) const
{
    const bool still = !m_shadow || (m_shadow->shift().isNull() && m_shadow->opacity() >= 1);
    if (isHidden() || m_noBlur || m_blur <= 0 || !still ||
        BackdropBlur::sourceBehind(this) != source)
        return QRegion();
    // The blur is drawn only where the source lies.
    const QWidget *top = window();
    // Both widgets are mapped through the window, as source need not be an ancestor of the panel;
    // it must lie in the same window.
    const QRect sourceRect(mapFrom(top, source->mapTo(top, QPoint(0, 0))), source->size());
    // A radius of 24 on a large panel gives 25: the extra pixel keeps the curve's partly covered
    // edge out. The two rectangles below then form a cross that misses the four corner squares.
    const int corner = int(std::ceil(std::max<qreal>(0, std::min({m_radius, width() / 2.0, height() / 2.0})))) + 1;
    QRegion inside = QRegion(rect().adjusted(0, corner, 0, -corner)) + QRegion(rect().adjusted(corner, 0, -corner, 0));
    // Only what the ancestors leave to be seen (a panel scrolled partly out
    // of a scroll area's viewport hides nothing beyond it).
    QRect shown = rect();
    for (const QWidget *a = parentWidget(); a && !a->isWindow(); a = a->parentWidget())
        shown &= QRect(mapFrom(a, QPoint(0, 0)), a->size());
    return inside & sourceRect & shown;
}

// Whatever the layout held is scheduled for deletion, so child must not be a widget that is
// already in it. Old widgets go through deleteLater(), which lets one of them be the caller.
void GlassPanel::setChild(QWidget *child)
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        // takeAt() hands over ownership of the item, which is separate from its widget.
        delete item;
    }
    m_layout->addWidget(child);
}

void GlassPanel::setPadding(const QMargins &padding)
{
    m_layout->setContentsMargins(padding);
}

void GlassPanel::setRadius(qreal radius)
{
    m_radius = radius;
    if (m_shadow)
        m_shadow->setRadius(radius);
    updateMask();
    update();
}

// The blur is part of the body's key, so the repaint alone makes a new picture.
void GlassPanel::setBlur(qreal blur)
{
    m_blur = blur;
    update();
}

void GlassPanel::setStrong(bool strong)
{
    m_strong = strong;
    update();
}

void GlassPanel::setBorderColor(std::optional<QColor> color)
{
    m_border = color;
    update();
}

// The glow lies wholly on the shadow widget, so the panel itself is not repainted. refresh() also
// resizes that widget, since a glow changes how far the shadows reach.
void GlassPanel::setGlowColor(std::optional<ColorRef> color)
{
    m_glow = color;
    if (m_shadow)
        m_shadow->refresh();
}

void GlassPanel::setNoBlur(bool noBlur)
{
    m_noBlur = noBlur;
    update();
}

void GlassPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && m_shadow)
        m_shadow->refresh();
    QWidget::changeEvent(event);
}

bool GlassPanel::event(QEvent *event)
{
    // Here rather than in resizeEvent, which a kind of panel may take over.
    if (event->type() == QEvent::Resize)
        updateMask();
    return QWidget::event(event);
}

void GlassPanel::updateMask()
{
    // Every pixel the rounded rectangle covers at all, so that the body's
    // soft edge stays whole; the corners outside it are cut.
    const int w = width();
    const int h = height();
    const qreal r = std::max<qreal>(0, std::min({m_radius, w / 2.0, h / 2.0}));
    const int rows = int(std::ceil(r));
    if (rows <= 0 || w <= 0 || h <= 0) {
        clearMask();
        return;
    }
    // The full-width middle. On a low panel the corner rows can overlap (height 5 with radius 2.5
    // gives 3 rows at each end), hence the floor of 0.
    QRegion region(0, rows, w, std::max(0, h - 2 * rows));
    for (int y = 0; y < rows; ++y) {
        // The row's pixels nearest the corner's centre decide its span.
        const qreal dy = std::max<qreal>(0, r - (y + 1));
        const qreal dx = std::sqrt(std::max<qreal>(0, r * r - dy * dy));
        // With r = 24, row 0 has dy = 23 and dx = √47 ≈ 6.9, so the inset is 17; row 23 has dy = 0
        // and the inset is 0. Rounding down keeps partly covered pixels.
        const int inset = std::max(0, int(std::floor(r - dx)));
        region += QRect(inset, y, w - 2 * inset, 1);
        region += QRect(inset, h - 1 - y, w - 2 * inset, 1);
    }
    setMask(region);
}

// The returned reference points into a slot and holds only until that slot is reused for another
// picture.
const QImage &GlassPanel::scaled(const QImage &blurred, const QRectF &sourceRect, qreal dpr)
{
    const QSize pixels = (QSizeF(size()) * dpr).toSize().expandedTo(QSize(1, 1));
    for (Scaled &s : m_scaled) {
        if (s.from == blurred.cacheKey() && s.sourceRect == sourceRect && s.pixels == pixels && s.radius == m_radius) {
            s.used = ++m_scaledClock;
            return s.image;
        }
    }
    // The slot used longest ago is replaced. A picture fetched just before has the newest clock
    // value, so drawBody() can hold two results at once.
    Scaled &slot = *std::min_element(m_scaled.begin(), m_scaled.end(),
                                     [](const Scaled &a, const Scaled &b) { return a.used < b.used; });
    slot = Scaled{blurred.cacheKey(), sourceRect, pixels, m_radius, QImage(pixels, QImage::Format_ARGB32_Premultiplied),
                  ++m_scaledClock};
    slot.image.setDevicePixelRatio(dpr);
    const QRectF r = rect();
    InlineRaster::run([&] {
        slot.image.fill(Qt::transparent);
        QPainter p(&slot.image);
        BackdropBlur::paint(p, r, {blurred, sourceRect, QImage(), 0});
    });
    // Clipped to the rounded rectangle once, for every body made from it.
    m_corners.clip(slot.image, size(), m_radius, dpr, slot.image.rect());
    return slot.image;
}

void GlassPanel::drawBody(QImage &image, const std::optional<BackdropBlur::Behind> &behind, const QColor &base,
                          const QColor &border)
{
    const qreal dpr = image.devicePixelRatio();
    const QRectF r = rect();
    // The fill's shape: a white fading along the diagonal as the panel's
    // colour fades, over the rounded rectangle's coverage.
    const qreal fade = m_noBlur ? 0.85 : 0.62;
    // The tone carries no colour, so a change of theme, border or backdrop reuses it; only shape
    // and fade make it again.
    if (m_tone.size != size() || m_tone.dpr != dpr || m_tone.radius != m_radius || m_tone.fade != fade) {
        m_tone = Tone{size(), dpr, m_radius, fade, QImage(image.size(), QImage::Format_ARGB32_Premultiplied)};
        m_tone.image.setDevicePixelRatio(dpr);
        const qreal radius = m_radius;
        InlineRaster::run([&] {
            m_tone.image.fill(Qt::transparent);
            QPainter tp(&m_tone.image);
            tp.setRenderHint(QPainter::Antialiasing);
            QLinearGradient white(r.topRight(), r.bottomLeft());
            white.setColorAt(0, Qt::white);
            white.setColorAt(1, PaletteColor::scaleOpacity(Qt::white, fade));
            tp.setPen(Qt::NoPen);
            tp.setBrush(white);
            tp.drawRoundedRect(r, radius, radius);
        });
    }
    // The blur behind (its corners cut already; both ends of a blend mixed)
    // with the fill in the base colour over it, in one pass.
    const QRgb hue = base.rgb() | 0xff000000u;
    const QImage &tone = m_tone.image;
    if (behind) {
        const QImage &first = scaled(behind->image, behind->sourceRect, dpr);
        // Without a second picture the first stands in for both ends and the mix is 0.
        const QImage &second = behind->second.isNull() ? first : scaled(behind->second, behind->sourceRect, dpr);
        PixelMix::mixUnder(image.bits(), image.bytesPerLine(), first.constBits(), first.bytesPerLine(),
                           second.constBits(), second.bytesPerLine(), tone.constBits(), tone.bytesPerLine(), hue,
                           base.alpha(), image.size(), behind->second.isNull() ? 0 : behind->t);
    } else {
        PixelMix::mixUnder(image.bits(), image.bytesPerLine(), nullptr, 0, nullptr, 0, tone.constBits(),
                           tone.bytesPerLine(), hue, base.alpha(), image.size(), 0);
    }
    // The border line over it.
    const BoxLayer::Shape ring{size(), dpr, {}, 0, {}, {}, r.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, 1};
    m_line.draw(image, ring, {QColor(), QColor(), border}, false);
}

// Everything drawBody() reads has to be reflected in the key, or an old picture would be kept. The
// base colour is covered by the palette and m_strong together, the backdrop by its pictures' cache
// keys, mix and rectangle.
GlassPanel::Body GlassPanel::bodyNow() const
{
    const PalettePtr pal = PaletteScope::of(this);
    Body body;
    if (!m_noBlur && m_blur > 0)
        body.behind = BackdropBlur::behind(this, rect(), m_blur);
    const std::optional<BackdropBlur::Behind> &behind = body.behind;
    body.base = m_strong ? pal->panelStrong : pal->panel;
    body.border = m_border.value_or(pal->border);
    body.key = BodyKey{size(),
                       devicePixelRatioF(),
                       pal,
                       m_radius,
                       m_blur,
                       m_strong,
                       m_noBlur,
                       body.border.rgba(),
                       behind ? behind->image.cacheKey() : 0,
                       behind ? behind->second.cacheKey() : 0,
                       behind ? behind->t : 0,
                       behind ? behind->sourceRect : QRectF()};
    return body;
}

const QImage &GlassPanel::bodyPicture(const Body &body)
{
    return m_body.picture(body.key, size(), body.key.dpr, [&](QImage &image) {
        drawBody(image, body.behind, body.base, body.border);
        // Its edge pixels scaled by the rounded rectangle's coverage, as the
        // panel's whole picture was when children were drawn into it.
        m_corners.clip(image, size(), m_radius, body.key.dpr, image.rect());
    });
}

void GlassPanel::paintEvent(QPaintEvent *event)
{
    const QImage &picture = bodyPicture(bodyNow());
    QPainter p(this);
    const qreal dpr = picture.devicePixelRatio();
    // The source rectangle is in picture pixels: at a ratio of 2, the rectangle at (10, 20) sized
    // 30 × 40 is read from (20, 40) sized 60 × 80.
    for (const QRect &r : event->region())
        p.drawImage(QRectF(r), picture, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}
