#pragma once

#include "core/launcher_palette.h"

#include <QSizeF>

class QPainter;

// The neon field: a vertical wash from surface to background, a glow orb at
// the upper start side, a cyan orb at the lower end side and a faint dot grid.
class NeonPainter
{
public:
    explicit NeonPainter(PalettePtr palette) : m_palette(std::move(palette)) {}

    const PalettePtr &palette() const { return m_palette; }
    // A painter repaints only when its palette is another palette object.
    bool shouldRepaint(const NeonPainter &old) const { return m_palette != old.m_palette; }

    // Paints the field over (0, 0, size).
    void paint(QPainter &p, const QSizeF &size) const;

    static constexpr qreal dotStep = 30;
    static constexpr qreal dotStart = 14;

private:
    PalettePtr m_palette;
};
