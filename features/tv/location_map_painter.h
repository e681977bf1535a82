#pragma once

#include <QColor>
#include <QSizeF>

#include <cstdint>

class QPainter;

// The location card's stylised city map: blocks, parks, a river and roads
// laid out from the seed (the same on every frame), with a dashed route
// running to a bouncing pin and pulse rings around it. The still city is
// kept as pixels between frames.
class LocationMapPainter
{
public:
    // Pictures of the still city made so far (tests, benchmarks).
    static int cityPictures();

    std::int64_t seed = 0;
    double t = 0;
    QColor accent;
    // Off: the city is painted straight, not from its kept pixels.
    bool keepCity = true;

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const LocationMapPainter &old) const
    {
        return old.seed != seed || old.t != t || old.accent != accent;
    }
};
