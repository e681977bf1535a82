/*
 * Draws a panel whose body (backdrop blur, gradient fill, border) is kept as one picture, while
 * its shadows come from a graphics effect. body() gathers the inputs into a key and a drawing
 * function; paintEvent() hands both to the cache, and changeEvent() does so early on a palette
 * change. Setters of body inputs just store the value and call update(), as the changed key asks
 * for a new picture. Shadow inputs are not in the key, so their setters have to tell the effect.
 */
#include "ui/glass_panel.h"

#include "ui/backdrop_blur.h"
#include "ui/outer_shadow.h"
#include "ui/palette_scope.h"

#include <QEvent>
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
    // The effect asks for the shadows through the callback, so palette and glow are read at the
    // time of the call. setGraphicsEffect() makes the widget the effect's owner.
    m_shadow = new OuterShadow(m_radius, [this] { return shadows(); }, this);
    m_shadow->setClipToShape(true);
    setGraphicsEffect(m_shadow);
}

BoxShadows GlassPanel::shadows() const
{
    const PalettePtr pal = PaletteScope::of(this);
    BoxShadows out;
    out.append({pal->isDark ? QColor(0, 0, 0, 115) : PaletteColor::withOpacity(pal->text, 0.12), QPointF(0, 24), 50, 0});
    if (m_glow)
        out.append({PaletteColor::withOpacity(*m_glow, pal->isDark ? 0.26 : 0.22), QPointF(0, 0), 40, -4});
    return out;
}

QRegion GlassPanel::opaqueOver(const QWidget *source) const
{
    if (isHidden() || m_noBlur || m_blur <= 0 || !m_shadow->shift().isNull() || m_shadow->opacity() < 1 ||
        BackdropBlur::sourceBehind(this) != source)
        return QRegion();
    // The blur is drawn only where the source lies.
    const QWidget *top = window();
    // mapTo() and mapFrom() need an ancestor, and source need not be one of this panel, so its
    // position goes through the shared window.
    const QRect sourceRect(mapFrom(top, source->mapTo(top, QPoint(0, 0))), source->size());
    // The radius is capped at half the shorter side, then one pixel is added for the smoothed
    // curve. A 300 x 200 panel of radius 24 gives 25: the union below is rows 25 to 174 at full
    // width plus columns 25 to 274 at full height, leaving out four 25 px corner squares.
    const int corner = int(std::ceil(std::max<qreal>(0, std::min({m_radius, width() / 2.0, height() / 2.0})))) + 1;
    QRegion inside = QRegion(rect().adjusted(0, corner, 0, -corner)) + QRegion(rect().adjusted(corner, 0, -corner, 0));
    return inside & sourceRect;
}

void GlassPanel::setChild(QWidget *child)
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        // Deletion waits for the event loop, so the old widget may still be inside a handler that
        // led here. The layout item belongs to the caller once taken and is freed at once.
        if (item->widget())
            item->widget()->deleteLater();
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
    // The effect was given its own radius in the constructor, so both have to be told or the
    // shadow would no longer fit the body.
    m_shadow->setRadius(radius);
    update();
}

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

void GlassPanel::setGlowColor(std::optional<QColor> color)
{
    m_glow = color;
    m_shadow->refresh();
}

void GlassPanel::setNoBlur(bool noBlur)
{
    m_noBlur = noBlur;
    update();
}

void GlassPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        m_shadow->refresh();
        // A new palette: the body is drawn with the others before the repaint.
        if (isVisible()) {
            // Same key, size and pixel ratio as in paintEvent(). A hidden panel skips this and is
            // drawn at its next paint.
            auto [key, paint] = body();
            m_body.prepare(key, size(), key.dpr, std::move(paint));
        }
    }
    QWidget::changeEvent(event);
}

std::pair<GlassPanel::BodyKey, GlassPanel::BodyPicture::Paint> GlassPanel::body() const
{
    const PalettePtr pal = PaletteScope::of(this);
    std::optional<BackdropBlur::Behind> behind;
    if (!m_noBlur && m_blur > 0)
        behind = BackdropBlur::behind(this, rect(), m_blur);
    const QColor base = m_strong ? pal->panelStrong : pal->panel;
    const QColor border = m_border.value_or(pal->border);
    // Whatever the drawing function depends on must show in the key, or an outdated picture would
    // be kept. The base colour and the fade are covered by the palette, m_strong and m_noBlur; the
    // blurred image by its cache key.
    BodyKey key{size(), devicePixelRatioF(), pal, m_radius, m_blur, m_strong, m_noBlur, border.rgba(),
                behind ? behind->image.cacheKey() : 0, behind ? behind->sourceRect : QRectF()};
    // Without a blur the fill fades less towards the bottom left corner, so less of the sharp
    // background shows through.
    const qreal fade = m_noBlur ? 0.85 : 0.62;
    BodyPicture::Paint paint = [r = QRectF(rect()), radius = m_radius, behind, base, fade, border](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        if (behind) {
            p.save();
            p.setClipPath(shape);
            BackdropBlur::paint(p, r, *behind);
            p.restore();
        }
        QLinearGradient fill(r.topRight(), r.bottomLeft());
        fill.setColorAt(0, base);
        fill.setColorAt(1, PaletteColor::scaleOpacity(base, fade));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(shape);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(border, 1));
        // The radius shrinks with the half-pixel inset (24 becomes 23.5), so the border stays
        // concentric with the filled shape.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    };
    return {std::move(key), std::move(paint)};
}

void GlassPanel::paintEvent(QPaintEvent *)
{
    const auto [key, paint] = body();
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_body.picture(key, size(), key.dpr, paint));
}
