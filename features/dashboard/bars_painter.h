#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// The small daily bar chart: a baseline and a faint middle line, then one bar
// per value from the left edge (bar 0 leftmost), each in its slot's middle,
// at most 34 px wide. A bar's height is its share of the largest value; a
// value not above 0 gets a 3 px stub instead. Bars are filled with a
// gradient from the bar colour at the top to the bottom colour, the last bar
// stronger than the others; with a label function each positive bar carries
// its value above it.
class BarsPainter
{
public:
    using LabelFn = std::function<QString(double)>;

    static constexpr qreal maxBarWidth = 34;
    static constexpr qreal stubHeight = 3;

    BarsPainter() = default;
    BarsPainter(QList<double> values, const QColor &bar, const QColor &bottom, const QColor &grid,
                const QColor &label, LabelFn labelFn = {});

    void paint(QPainter &p, const QSizeF &size) const;
    // Whether a picture made with other looks different.
    bool differsFrom(const BarsPainter &other) const;

    // The room above the bars: 16 with value labels, else 4.
    qreal top() const { return m_labelFn ? 16 : 4; }
    // Bar i's rectangle on a canvas of this size (a stub's for a value not
    // above 0); empty when i is out of range.
    QRectF barRect(int i, const QSizeF &size) const;
    const QList<double> &values() const { return m_values; }

private:
    double maxValue() const;

    QList<double> m_values;
    QColor m_bar;
    QColor m_bottom;
    QColor m_grid;
    QColor m_label;
    LabelFn m_labelFn;
};
