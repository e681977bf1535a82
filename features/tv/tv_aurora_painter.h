#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// The board's moving background: four drifting soft glows over the
// background colour, faint twinkling stars and a vignette. The glows and
// the vignette are figured on a grid of 16-pixel cells, blown up into a
// kept full-size picture that is made again only when the glows have moved
// by a step of a quarter second; the stars are drawn on every paint.
class TvAuroraPainter
{
public:
    static constexpr double kGlowStepSeconds = 0.25;

    double t = 0;
    QColor accent;
    QColor background;

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const TvAuroraPainter &old) const { return old.t != t || old.accent != accent; }

    // Full-size glow pictures made so far (tests, benchmarks).
    static int glowPictures();
};
