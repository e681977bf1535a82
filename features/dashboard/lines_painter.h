#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// The small multi-series line chart: three grid lines (the maximum, its half
// and 0) with their values in a 34 px label column at the left, then each
// series stretched over the full width by its own number of values. An
// absent value breaks the line; values are clamped to 0..maximum. Each line
// gets a soft glow under it and a dot on its last present point.
class LinesPainter
{
public:
    using Format = std::function<QString(double)>;

    struct Line
    {
        QList<std::optional<double>> values;
        QColor color;
        bool operator==(const Line &) const = default;
    };

    static constexpr qreal labelColumn = 34;
    static constexpr qreal dotRadius = 3.2;

    LinesPainter() = default;
    LinesPainter(QList<Line> lines, double maximum, const QColor &grid, const QColor &label, Format format);

    void paint(QPainter &p, const QSizeF &size) const;
    // Whether a picture made with other looks different.
    bool differsFrom(const LinesPainter &other) const;

    // The y of grid line k (0 top, 1 middle, 2 bottom).
    static qreal gridY(int k, qreal height);
    // The pieces line i is drawn as on a canvas of this size: runs of
    // present values, each a list of points; none for a line of fewer than
    // two values.
    QList<QList<QPointF>> pieces(int i, const QSizeF &size) const;
    // The dot on line i's last present point, when it is drawn.
    std::optional<QPointF> lastPoint(int i, const QSizeF &size) const;
    double maximum() const { return m_max; }

private:
    QList<Line> m_lines;
    double m_max = 1;
    QColor m_grid;
    QColor m_label;
    Format m_format;
};
