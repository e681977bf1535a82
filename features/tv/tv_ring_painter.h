#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// The ring gauge of the free/busy cards: a track, the filled arc from the
// top clockwise with a blurred glow under it, and a spark running along the
// arc. Track, glow and arc are kept as a picture per size, value and
// colours; only the spark is drawn on every paint.
class TvRingPainter
{
public:
    double value = 0;
    QColor color;
    QColor track;
    double t = 0;

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const TvRingPainter &old) const
    {
        return old.value != value || old.color != color || old.t != t;
    }

    // Kept pictures made so far (tests, benchmarks).
    static int picturesMade();
};
