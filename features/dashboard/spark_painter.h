#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

class QPainter;

// The half-hour sparkline of a PC's CPU and memory load: two grid lines, the
// RAM line, then the CPU line over it; percentages from the bottom (0) to the
// top (100). A missing value is skipped: the line goes on from the last
// present point to the next one.
class SparkPainter
{
public:
    SparkPainter() = default;
    SparkPainter(QList<std::optional<int>> cpu, QList<std::optional<int>> ram, const QColor &cpuColor,
                 const QColor &ramColor, const QColor &gridColor);

    void paint(QPainter &p, const QSizeF &size) const;
    // Whether a picture made with other looks different.
    bool differsFrom(const SparkPainter &other) const;

    // Where value i of n lies on a canvas of this size (clamped to 0..100).
    static QPointF point(int i, int n, int value, const QSizeF &size);

    const QList<std::optional<int>> &cpu() const { return m_cpu; }
    const QList<std::optional<int>> &ram() const { return m_ram; }

private:
    void paintSeries(QPainter &p, const QList<std::optional<int>> &values, const QColor &color,
                     const QSizeF &size) const;

    QList<std::optional<int>> m_cpu;
    QList<std::optional<int>> m_ram;
    QColor m_cpuColor;
    QColor m_ramColor;
    QColor m_gridColor;
};
