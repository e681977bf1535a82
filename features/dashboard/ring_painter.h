#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// A percentage ring on a square: the full track, then, for a fraction above
// 0, a soft glow and the value arc from the top, clockwise, round-capped.
class RingPainter
{
public:
    static constexpr qreal stroke = 9;
    static constexpr qreal glowStroke = 13;

    RingPainter() = default;
    RingPainter(double fraction, const QColor &color, const QColor &track);

    void paint(QPainter &p, const QSizeF &size) const;
    // Whether a picture made with other looks different.
    bool differsFrom(const RingPainter &other) const;

    double fraction() const { return m_fraction; }
    // The arc's sweep in degrees, clockwise from the top.
    double sweep() const;
    static qreal radius(const QSizeF &size);

private:
    double m_fraction = 0;
    QColor m_color;
    QColor m_track;
};
