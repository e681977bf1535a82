/*
 * Turns series of optional values into paths fitted to a canvas and strokes them over three
 * labelled grid lines. The geometry is worked out in pieces, and both paint and lastPoint take
 * their points from it, so a dot asked for from outside lies where the painted one does. Maximum,
 * colours and formatter come in through the constructor and no method changes them, so one painter
 * can serve several sizes or be compared with another one.
 */
#include "features/dashboard/lines_painter.h"

#include "core/launcher_palette.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

AppTextStyle labelStyle()
{
    return appTextStyle(9.5).withWeight(500).withHeight(1.3);
}

} // namespace

LinesPainter::LinesPainter(QList<Line> lines, double maximum, const QColor &grid, const QColor &label,
                           Format format)
    : m_lines(std::move(lines)), m_max(maximum), m_grid(grid), m_label(label), m_format(std::move(format))
{
}

qreal LinesPainter::gridY(int k, qreal height)
{
    // The 3 px inset holds half of the 5 px glow at the extreme values. A height of 120 gives 3,
    // 60 and 117.
    return 3 + (height - 6) * k / 2.0;
}

QList<QList<QPointF>> LinesPainter::pieces(int i, const QSizeF &size) const
{
    QList<QList<QPointF>> out;
    if (i < 0 || i >= m_lines.size())
        return out;
    const QList<std::optional<double>> &values = m_lines[i].values;
    const int n = int(values.size());
    // A single value would divide by n - 1 = 0 below.
    if (n < 2)
        return out;
    const qreal w = size.width();
    const qreal h = size.height();
    bool open = false;
    for (int j = 0; j < n; ++j) {
        const std::optional<double> &v = values[j];
        if (!v || std::isnan(*v)) {
            open = false;
            continue;
        }
        // A maximum of 0 or less puts every point on the bottom line instead of dividing by it.
        // With a maximum of 50, the value 25 gives 0.5 and so the y of the middle grid line.
        const double f = m_max > 0 ? std::clamp(*v / m_max, 0.0, 1.0) : 0.0;
        const QPointF at(labelColumn + j * (w - labelColumn) / (n - 1), 3 + (h - 6) * (1 - f));
        // A run is opened only when there is a point to put in it, so callers may take first() and
        // last() of each run.
        if (!open) {
            out.append(QList<QPointF>());
            open = true;
        }
        out.last().append(at);
    }
    return out;
}

std::optional<QPointF> LinesPainter::lastPoint(int i, const QSizeF &size) const
{
    const QList<QList<QPointF>> runs = pieces(i, size);
    if (runs.isEmpty())
        return std::nullopt;
    return runs.last().last();
}

void LinesPainter::paint(QPainter &p, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    KitText::Options opt;
    opt.align = Qt::AlignRight | Qt::AlignVCenter;
    opt.direction = Qt::LeftToRight;
    opt.elide = false;
    const AppTextStyle style = labelStyle();
    for (int k = 0; k < 3; ++k) {
        const qreal y = gridY(k, h);
        p.setPen(QPen(m_grid, 1));
        p.drawLine(QPointF(labelColumn, y), QPointF(w, y));
        if (m_format) {
            const QString text = m_format((1 - k / 2.0) * m_max);
            const qreal lh = style.lineHeight();
            // The box ends at x = 30, so right-aligned text stops 4 px before the grid lines and a
            // long value grows to the left, away from the chart.
            KitText::paint(p, QRectF(-40, y - lh / 2, 70, lh), text, style, m_label, opt);
        }
    }
    for (int i = 0; i < m_lines.size(); ++i) {
        const QList<QList<QPointF>> runs = pieces(i, size);
        if (runs.isEmpty())
            continue;
        QPainterPath path;
        for (const QList<QPointF> &run : runs) {
            // A run of one value adds no segment; it shows only as the dot, when it is the last
            // run.
            path.moveTo(run.first());
            for (int j = 1; j < run.size(); ++j)
                path.lineTo(run[j]);
        }
        const QColor color = m_lines[i].color;
        p.setBrush(Qt::NoBrush);
        QPen glow(PaletteColor::scaleOpacity(color, 0.25), 5);
        glow.setJoinStyle(Qt::RoundJoin);
        glow.setCapStyle(Qt::RoundCap);
        p.setPen(glow);
        p.drawPath(path);
        QPen line(color, 1.8);
        line.setJoinStyle(Qt::RoundJoin);
        line.setCapStyle(Qt::RoundCap);
        p.setPen(line);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(runs.last().last(), dotRadius, dotRadius);
    }
    p.restore();
}

bool LinesPainter::differsFrom(const LinesPainter &other) const
{
    // Two std::function objects cannot be compared, so a formatter counts only by being set or
    // not.
    return m_lines != other.m_lines || m_max != other.m_max || m_grid != other.m_grid || m_label != other.m_label
        || bool(m_format) != bool(other.m_format);
}
