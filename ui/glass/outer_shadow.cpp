#include "ui/glass/outer_shadow.h"

#include "ui/glass/blur.h"
#include "ui/glass/outer_shadow_painter.h"

#include <QPainter>
#include <QPaintEngine>
#include <QWidget>

#include <algorithm>
#include <cmath>

OuterShadow::OuterShadow(qreal radius, Shadows shadows, QObject *parent)
    : QGraphicsEffect(parent), m_radius(radius), m_shadows(std::move(shadows))
{
}

void OuterShadow::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void OuterShadow::setShift(const QPointF &shift)
{
    if (shift == m_shift)
        return;
    m_shift = shift;
    updateBoundingRect();
    update();
}

void OuterShadow::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void OuterShadow::setClipToShape(bool clip)
{
    m_clip = clip;
    update();
}

void OuterShadow::setBackground(Background background)
{
    m_background = std::move(background);
    update();
}

void OuterShadow::refresh()
{
    updateBoundingRect();
    update();
}

QRectF OuterShadow::boundingRectFor(const QRectF &rect) const
{
    QRectF out = rect;
    for (const BoxShadow &s : m_shadows()) {
        const qreal e = std::min<qreal>(400, std::ceil(3 * Blur::sigmaOf(s.blurRadius)) + std::abs(s.spread) + 1);
        out |= rect.translated(s.offset).adjusted(-e, -e, e, e);
    }
    return out.united(out.translated(m_shift)).toAlignedRect();
}

void OuterShadow::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    const QRectF rect = sourceBoundingRect(Qt::LogicalCoordinates);
    auto *widget = qobject_cast<QWidget *>(parent());
    painter->save();
    // Shadows lie only outside the widget, so fading both alike fades the whole.
    painter->translate(m_shift);
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->save();
    painter->translate(rect.topLeft());
    OuterShadowPainter::paint(*painter, rect.size(), m_radius, m_shadows());
    painter->restore();
    if (!widget || rect.isEmpty()) {
        drawSource(painter);
        painter->restore();
        return;
    }

    // The part to repaint, in the widget's coordinates.
    const QRect whole = rect.toAlignedRect();
    QRect fresh = whole;
    const QRegion system = painter->paintEngine() ? painter->paintEngine()->systemClip() : QRegion();
    if (!system.isEmpty()) {
        const QRectF mapped = painter->deviceTransform().inverted().mapRect(QRectF(system.boundingRect()));
        fresh = mapped.toAlignedRect().adjusted(-1, -1, 1, 1) & whole;
    }
    if (fresh.isEmpty()) {
        painter->restore();
        return;
    }

    // The widget and its children (with effects of their own) drawn into the
    // kept picture, as a picture of the widget would be.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(whole.size()) * dpr).toSize().expandedTo(QSize(1, 1));
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != dpr) {
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(dpr);
        fresh = whole;
    }
    if (m_background) {
        m_background(m_picture, fresh.translated(-whole.topLeft()));
    } else if (fresh == whole) {
        m_picture.fill(Qt::transparent);
    } else {
        QPainter clear(&m_picture);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(fresh.translated(-whole.topLeft()), Qt::transparent);
    }
    m_paintingBackground = bool(m_background);
    widget->render(&m_picture, fresh.topLeft() - whole.topLeft(), QRegion(fresh), QWidget::DrawChildren);
    m_paintingBackground = false;
    const QRectF source(QPointF(fresh.topLeft() - whole.topLeft()) * dpr, QSizeF(fresh.size()) * dpr);
    // Scale the freshly drawn corner pixels by the rounded rectangle's
    // coverage, as drawing the picture through the rounded clip would.
    if (m_clip)
        m_corners.clip(m_picture, whole.size(), m_radius, dpr, source.toAlignedRect());
    painter->drawImage(QRectF(fresh), m_picture, source);
    painter->restore();
}
