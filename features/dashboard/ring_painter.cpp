/*
 * Turns a fraction into a ring drawn around the centre of a given size. The constructor bounds the
 * fraction once, and the sweep, the painting and the comparison rely on that.
 */
#include "features/dashboard/ring_painter.h"

#include "core/launcher_palette.h"

#include <QPainter>

#include <algorithm>

RingPainter::RingPainter(double fraction, const QColor &color, const QColor &track)
    : m_fraction(fraction > 0 ? std::min(fraction, 1.0) : 0.0), m_color(color), m_track(track)
{
}

qreal RingPainter::radius(const QSizeF &size)
{
    // The 7 px inset holds half of the 13 px glow stroke, 6.5, inside the square. A side of 74
    // gives a radius of 30.
    return std::min(size.width(), size.height()) / 2 - 7;
}

double RingPainter::sweep() const
{
    return m_fraction * 360.0;
}

void RingPainter::paint(QPainter &p, const QSizeF &size) const
{
    const qreal r = radius(size);
    if (r <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QPointF c(size.width() / 2, size.height() / 2);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.setPen(QPen(m_track, stroke));
    p.drawEllipse(box);
    if (m_fraction > 0) {
        // Qt counts angles anticlockwise from three o'clock in 1/16 degree.
        const int start = 90 * 16;
        // Negative spans run clockwise. A quarter is 90 degrees, so -1440.
        const int span = -int(std::lround(sweep() * 16));
        QPen glow(PaletteColor::withOpacity(m_color, 0.28 * m_color.alphaF()), glowStroke);
        glow.setCapStyle(Qt::RoundCap);
        p.setPen(glow);
        // A full ring is a closed ellipse, with no caps meeting at the top.
        if (m_fraction >= 1)
            p.drawEllipse(box);
        else
            p.drawArc(box, start, span);
        QPen arc(m_color, stroke);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        if (m_fraction >= 1)
            p.drawEllipse(box);
        else
            p.drawArc(box, start, span);
    }
    p.restore();
}

bool RingPainter::differsFrom(const RingPainter &other) const
{
    // Fractions are compared after bounding, so 1.2 and 1.5 count as the same picture.
    return m_fraction != other.m_fraction || m_color != other.m_color || m_track != other.m_track;
}
