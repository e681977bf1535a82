/*
 * Draws two percentage series as lines over a small grid, on a canvas whose origin is the
 * painter's current one. The constructor takes the data and resolved colours, paint() lays down
 * the grid and hands each series to paintSeries(), and point() turns an index and a value into a
 * position. The painter's state is saved and restored around it all.
 */
#include "features/dashboard/spark_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

SparkPainter::SparkPainter(QList<std::optional<int>> cpu, QList<std::optional<int>> ram, const QColor &cpuColor,
                           const QColor &ramColor, const QColor &gridColor)
    : m_cpu(std::move(cpu)), m_ram(std::move(ram)), m_cpuColor(cpuColor), m_ramColor(ramColor),
      m_gridColor(gridColor)
{
}

// On a 120 by 30 canvas, value 50 at index 15 of 31 lies at x = 60, y = 15. A single value goes to
// the right edge, which also avoids dividing by n - 1 = 0.
QPointF SparkPainter::point(int i, int n, int value, const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal x = n == 1 ? w : qreal(i) * w / qreal(n - 1);
    const qreal v = std::clamp(value, 0, 100);
    return QPointF(x, h - v * h / 100.0);
}

void SparkPainter::paint(QPainter &p, const QSizeF &size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen grid(m_gridColor, 1);
    p.setPen(grid);
    const qreal h = size.height();
    p.drawLine(QPointF(0, h / 2), QPointF(size.width(), h / 2));
    // Half a pixel up, so the 1 px line lies inside the canvas.
    p.drawLine(QPointF(0, h - 0.5), QPointF(size.width(), h - 0.5));
    paintSeries(p, m_ram, m_ramColor, size);
    paintSeries(p, m_cpu, m_cpuColor, size);
    p.restore();
}

void SparkPainter::paintSeries(QPainter &p, const QList<std::optional<int>> &values, const QColor &color,
                               const QSizeF &size) const
{
    const int n = int(values.size());
    QPainterPath path;
    bool started = false;
    for (int i = 0; i < n; ++i) {
        if (!values[i])
            continue;
        // The index counts missing values too, so a gap keeps its width.
        const QPointF at = point(i, n, *values[i], size);
        if (started) {
            path.lineTo(at);
        } else {
            path.moveTo(at);
            started = true;
        }
    }
    if (!started)
        return;
    QPen pen(color, 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Compares the inputs, not the pixels: 100 and 130 count as different although both plot at the
// top.
bool SparkPainter::differsFrom(const SparkPainter &other) const
{
    return m_cpu != other.m_cpu || m_ram != other.m_ram || m_cpuColor != other.m_cpuColor
        || m_ramColor != other.m_ramColor || m_gridColor != other.m_gridColor;
}
