#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// The layout grid under the flat map's tiles while it is edited: 1-px lines
// in one colour every 40 px, from the top-left corner across the whole size.
class GridPainter
{
public:
    static constexpr int step = 40;

    explicit GridPainter(const QColor &color) : m_color(color) {}

    QColor color() const { return m_color; }
    void paint(QPainter &p, const QSizeF &size) const;
    // Only another colour needs the grid drawn again.
    bool shouldRepaint(const GridPainter &old) const { return old.m_color != m_color; }

private:
    QColor m_color;
};
