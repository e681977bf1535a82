#pragma once

#include <QColor>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

class QPainter;

// The board's moving background: four drifting soft glows over the
// background colour, faint twinkling stars and a vignette. The glows and
// the vignette are figured on a grid of 16-pixel cells, blown up into a
// kept full-size picture that is made again only when the glows have moved
// by a step of half a second; the stars are drawn on every paint.
class TvAuroraPainter
{
public:
    static constexpr double kGlowStepSeconds = 0.5;
    static constexpr int kStars = 46;

    double t = 0;
    QColor accent;
    QColor background;

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const TvAuroraPainter &old) const { return old.t != t || old.accent != accent; }

    // What changes on the canvas from old to this painter: the whole canvas
    // when the glows moved a step (or the colours or size changed), else
    // only the stars. A widget repaints just that.
    QRegion changedRegion(const TvAuroraPainter &old, const QSizeF &size) const;
    // The box of star k on a canvas of the size.
    static QRectF starBox(int k, const QSizeF &size);

    // Full-size glow pictures made so far (tests, benchmarks).
    static int glowPictures();
};
