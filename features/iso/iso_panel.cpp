/*
 * Splits a panel's painting in two: the widget fills and outlines its own rectangle, while the
 * parent calls paintShadow with its own painter, as a child widget cannot draw outside itself. The
 * mouse and wheel handlers do nothing but accept, which keeps Qt from passing those events up to
 * the parent.
 */
#include "features/iso/iso_panel.h"

#include "ui/glass/shadow_cache.h"
#include "ui/kit/palette_scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

IsoPanel::IsoPanel(QWidget *parent, qreal radius) : QWidget(parent), m_radius(radius)
{
}

QColor IsoPanel::accentBorder(const LauncherPalette &palette)
{
    return PaletteColor::withOpacity(palette.accent, 0.6);
}

QColor IsoPanel::tileFill(const LauncherPalette &palette)
{
    return PaletteColor::lerp(palette.selectedFill(), palette.text, palette.isDark ? 0.10 : 0.05);
}

void IsoPanel::paintShadow(QPainter &p, const LauncherPalette &palette) const
{
    // geometry() is in the parent's coordinates, so the painter must be too.
    const QRectF shape(geometry());
    const QColor shadow(0, 0, 0, palette.isDark ? 110 : 46);
    ShadowCache::paintOutside(p, shape.translated(0, 6), m_radius, 9, shadow, shape, m_radius);
    ShadowCache::paintOutside(p, shape, m_radius, 7, PaletteColor::withOpacity(palette.accent, 0.18), shape,
                              m_radius);
}

void IsoPanel::paintEvent(QPaintEvent *)
{
    const PalettePtr palette = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-wide outline wholly inside the widget; centred on the edge,
    // half of it would be cut off.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(accentBorder(*palette), 1));
    p.setBrush(palette->selectedFill());
    p.drawRoundedRect(r, m_radius, m_radius);
}

void IsoPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void IsoPanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void IsoPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void IsoPanel::wheelEvent(QWheelEvent *event)
{
    event->accept();
}
