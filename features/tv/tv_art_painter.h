#pragma once

#include <QSizeF>

class QPainter;

// The six drawn backgrounds of the news slides: a gradient, twinkling dots
// and a moving motif (pin, gift boxes, review cards, headset, runner track,
// orbits) by art, clamped to 0..5.
class TvArtPainter
{
public:
    int art = 0;
    double t = 0;

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const TvArtPainter &old) const { return old.art != art || old.t != t; }
};
