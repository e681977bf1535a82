/*
 * Paints a target's shadows on a sibling widget stacked directly under it, so they can reach
 * outside the target's rectangle. An event filter on the target keeps parent, place, visibility
 * and stacking in step, while paintEvent() draws from a picture kept in up to four bands. The
 * picture and m_area are in the target's coordinates; m_area, moved by the target's position, is
 * the widget's geometry. Shift and opacity are applied only when the picture is drawn, so
 * animating them does not make it again.
 */
#include "ui/glass/outer_shadow.h"

#include "ui/glass/blur.h"
#include "ui/glass/outer_shadow_painter.h"
#include "ui/glass/shadow_cache.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The target's property naming its shadow.
constexpr const char *kShadowProperty = "_braxOuterShadow";

} // namespace

OuterShadow::OuterShadow(QWidget *target, qreal radius, Shadows shadows)
    : QWidget(target && !target->isWindow() ? target->parentWidget() : nullptr), m_target(target), m_radius(radius),
      m_shadows(std::move(shadows))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (!target)
        return;
    target->installEventFilter(this);
    // Stored as a QObject pointer, the type of() reads back and casts.
    target->setProperty(kShadowProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    // Goes with the target (unless its parent took both already).
    connect(target, &QObject::destroyed, this, [this] { delete this; });
    follow();
    if (parentWidget())
        stackUnder(target);
}

OuterShadow::~OuterShadow()
{
    // Otherwise of() would go on returning a deleted widget.
    if (m_target)
        m_target->setProperty(kShadowProperty, QVariant());
}

OuterShadow *OuterShadow::of(const QWidget *target)
{
    return target ? qobject_cast<OuterShadow *>(target->property(kShadowProperty).value<QObject *>()) : nullptr;
}

void OuterShadow::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    // The radius does not affect reach(), so the geometry stays; being part of the key, it makes
    // paintEvent() draw a new picture.
    update();
}

void OuterShadow::setBox(const QRectF &box)
{
    if (box == m_box)
        return;
    m_box = box;
    refresh();
}

void OuterShadow::setOutsideOnly(bool outside)
{
    if (outside == m_outside)
        return;
    m_outside = outside;
    update();
}

void OuterShadow::setShift(const QPointF &shift)
{
    if (shift == m_shift)
        return;
    m_shift = shift;
    // The geometry includes the shifted place and has to be set again, but the picture is kept.
    refresh();
}

void OuterShadow::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

// To be called whenever the shadows callback would answer differently: the geometry is worked out
// from its answer here, not while painting.
void OuterShadow::refresh()
{
    follow();
    update();
}

QRectF OuterShadow::boxNow() const
{
    return m_box.isEmpty() && m_target ? QRectF(QPointF(0, 0), QSizeF(m_target->size())) : m_box;
}

QRect OuterShadow::reach(const BoxShadows &shadows, bool shifted) const
{
    const QRectF box = boxNow();
    QRectF out = box;
    for (const BoxShadow &s : shadows) {
        // With sigma 10 and spread 4 the margin is 30 + 4 + 1 = 35. A negative spread also widens
        // it, which only leaves spare room, and 400 is the upper limit.
        const qreal e = std::min<qreal>(400, std::ceil(3 * Blur::sigmaOf(s.blurRadius)) + std::abs(s.spread) + 1);
        out |= box.translated(s.offset).adjusted(-e, -e, e, e);
    }
    // With shifted set, the result spans both the resting and the shifted place. The picture is
    // made without it, as the shift is added when drawing.
    return (shifted ? out.united(out.translated(m_shift)) : out).toAlignedRect();
}

void OuterShadow::follow()
{
    QWidget *target = m_target;
    if (!target)
        return;
    QWidget *parent = target->isWindow() ? nullptr : target->parentWidget();
    // False on the constructor's call, where the parent is right from the start; that is why the
    // constructor stacks the widget itself.
    const bool moved = parentWidget() != parent;
    if (moved)
        setParent(parent);
    if (!parent) {
        hide();
        return;
    }
    m_area = reach(m_shadows ? m_shadows() : BoxShadows(), true);
    setGeometry(m_area.translated(target->pos()));
    // setParent() hides the widget and puts it above its new siblings, so stacking and visibility
    // are both set again.
    if (moved)
        stackUnder(target);
    // isHidden() tells the target's own state, even while an ancestor is not shown.
    setVisible(!target->isHidden());
}

bool OuterShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::ParentChange:
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (parentWidget()) {
                m_area = reach(m_shadows ? m_shadows() : BoxShadows(), true);
                setGeometry(m_area.translated(m_target->pos()));
            }
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (parentWidget())
                setVisible(!m_target->isHidden());
            break;
        case QEvent::ZOrderChange:
            // stackUnder() works only between siblings, and the parents can differ until follow()
            // has run.
            if (parentWidget() && parentWidget() == m_target->parentWidget())
                stackUnder(m_target);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads only the key, never the members, so that a picture cannot differ from the key it is stored
// under.
void OuterShadow::paintShadows(QPainter &p, const Key &key) const
{
    if (key.outside) {
        p.translate(key.box.topLeft());
        OuterShadowPainter::paint(p, key.box.size(), key.radius, key.shadows);
        return;
    }
    for (const BoxShadow &s : key.shadows) {
        const QRectF shape = key.box.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        ShadowCache::paint(p, shape, std::max<qreal>(0, key.radius + s.spread), Blur::sigmaOf(s.blurRadius), s.color);
    }
}

void OuterShadow::makePicture(const Key &key, const QRect &area)
{
    // Outside shadows leave the box clear but for its corners: that middle
    // is neither kept nor drawn.
    QRect hollow;
    if (key.outside) {
        const qreal r = std::min({key.radius, key.box.width() / 2, key.box.height() / 2});
        const QRectF inner = key.box.adjusted(r, r, -r, -r);
        // QRect corners are inclusive, hence the - 1. A 200 × 100 box at the origin with radius 24
        // gives columns 24 to 175 and rows 24 to 75; a box only 40 wide gives r = 20 and no
        // hollow.
        hollow = QRect(QPoint(int(std::ceil(inner.left())), int(std::ceil(inner.top()))),
                       QPoint(int(std::floor(inner.right())) - 1, int(std::floor(inner.bottom())) - 1)) & area;
    }
    std::array<QRect, 4> rects;
    if (hollow.isEmpty()) {
        rects = {area, QRect(), QRect(), QRect()};
    } else {
        // Top and bottom take the full width, left and right only the hollow's rows. The bands
        // must not overlap, or the shared pixels would be drawn twice and come out darker.
        rects = {QRect(QPoint(area.left(), area.top()), QPoint(area.right(), hollow.top() - 1)),
                 QRect(QPoint(area.left(), hollow.bottom() + 1), QPoint(area.right(), area.bottom())),
                 QRect(QPoint(area.left(), hollow.top()), QPoint(hollow.left() - 1, hollow.bottom())),
                 QRect(QPoint(hollow.right() + 1, hollow.top()), QPoint(area.right(), hollow.bottom()))};
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        Band &band = m_bands[i];
        band.rect = rects[i];
        if (band.rect.isEmpty()) {
            band.image = QImage();
            continue;
        }
        const QSize pixels = (QSizeF(band.rect.size()) * key.dpr).toSize().expandedTo(QSize(1, 1));
        // The buffer is reused when the size is unchanged, so the fill below has to clear the
        // previous picture.
        if (band.image.size() != pixels)
            band.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        band.image.setDevicePixelRatio(key.dpr);
        band.image.fill(Qt::transparent);
        QPainter p(&band.image);
        // Each band paints all the shadows, moved to its own origin; the image's edges cut off the
        // rest.
        p.translate(-band.rect.topLeft());
        paintShadows(p, key);
    }
    ++m_made;
}

void OuterShadow::paintEvent(QPaintEvent *event)
{
    if (!m_target || m_opacity <= 0 || !m_shadows)
        return;
    const Key key{QSizeF(m_target->size()), boxNow(), devicePixelRatioF(), m_radius, m_outside, m_shadows()};
    if (key.shadows.isEmpty() || key.box.isEmpty())
        return;
    if (!m_valid || !(m_key == key)) {
        makePicture(key, reach(key.shadows, false));
        m_key = key;
        m_valid = true;
    }
    QPainter p(this);
    p.setOpacity(m_opacity);
    // Target coordinates, moved by the shift.
    p.translate(QPointF(-m_area.topLeft()) + m_shift);
    // The inverse of the translation above: with m_area starting at (-30, -30) and a shift of (0,
    // 10), the widget's point (30, 40) is the target's (0, 0). Bands outside the dirty area are
    // skipped.
    const QRectF dirty = QRectF(event->rect()).translated(QPointF(m_area.topLeft()) - m_shift);
    for (const Band &band : m_bands) {
        if (!band.image.isNull() && dirty.intersects(band.rect))
            p.drawImage(QPointF(band.rect.topLeft()), band.image);
    }
}
