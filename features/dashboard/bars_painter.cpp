/*
 * Turns a list of numbers into a bar chart of a given size. barRect works out where a bar stands,
 * and paint takes those rectangles and adds the grid lines, fills and labels. Both use one test
 * for a positive value, so a stub's rectangle and its flat grid colour go together. differsFrom
 * compares the inputs of two charts instead of their pictures.
 */
#include "features/dashboard/bars_painter.h"

#include "core/launcher_palette.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

AppTextStyle valueStyle()
{
    return appTextStyle(10).withWeight(800).withHeight(1.3);
}

bool positive(double v)
{
    // NaN fails this comparison too, so it is drawn as a stub like 0 and negative values.
    return v > 0;
}

} // namespace

BarsPainter::BarsPainter(QList<double> values, const QColor &bar, const QColor &bottom, const QColor &grid,
                         const QColor &label, LabelFn labelFn)
    : m_values(std::move(values)), m_bar(bar), m_bottom(bottom), m_grid(grid), m_label(label),
      m_labelFn(std::move(labelFn))
{
}

double BarsPainter::maxValue() const
{
    // Starting at 0 gives 0 for an empty list or one without positive values.
    double max = 0;
    for (double v : m_values)
        if (v > max)
            max = v;
    return max;
}

QRectF BarsPainter::barRect(int i, const QSizeF &size) const
{
    const int n = int(m_values.size());
    if (i < 0 || i >= n)
        return {};
    const qreal w = size.width();
    const qreal h = size.height();
    // n is at least 1 once the index has passed the check above, so this never divides by 0.
    const qreal slot = w / n;
    // Seven values on 350 px give slots of 50 and bars of 28; ten on 1000 px give slots of 100,
    // where the limit of 34 applies.
    const qreal barW = std::min(0.56 * slot, maxBarWidth);
    const qreal cx = i * slot + slot / 2;
    const double v = m_values[i];
    if (!positive(v))
        return QRectF(cx - barW / 2, h - stubHeight, barW, stubHeight);
    const double max = maxValue();
    // With labels and a height of 120 the largest value gets 120 - 16 - 2 = 102 px and half of it
    // 51. On a canvas lower than top() + 2 the result is negative, and paint then fills no bar.
    const qreal barH = max > 0 ? qreal(v / max) * (h - top() - 2) : 0;
    return QRectF(cx - barW / 2, h - barH, barW, barH);
}

void BarsPainter::paint(QPainter &p, const QSizeF &size) const
{
    const int n = int(m_values.size());
    if (n == 0)
        return;
    const qreal w = size.width();
    const qreal h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_grid, 1));
    p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
    p.setPen(QPen(PaletteColor::scaleOpacity(m_grid, 0.5), 1));
    const qreal mid = top() + (h - top()) / 2;
    p.drawLine(QPointF(0, mid), QPointF(w, mid));
    p.setPen(Qt::NoPen);

    KitText::Options centred;
    centred.align = Qt::AlignHCenter | Qt::AlignBottom;
    centred.direction = Qt::RightToLeft;
    centred.elide = false;
    const AppTextStyle style = valueStyle();
    for (int i = 0; i < n; ++i) {
        const QRectF r = barRect(i, size);
        if (!positive(m_values[i])) {
            p.setBrush(m_grid);
            p.drawRoundedRect(r, 2, 2);
            // A stub is done here and gets no label.
            continue;
        }
        const bool last = i == n - 1;
        if (r.height() > 0) {
            QLinearGradient fill(r.topLeft(), r.bottomLeft());
            fill.setColorAt(0, PaletteColor::scaleOpacity(m_bar, last ? 1.0 : 0.8));
            fill.setColorAt(1, PaletteColor::scaleOpacity(m_bottom, last ? 0.85 : 0.5));
            // Top corners rounded 7 (less on a short bar), bottom corners square.
            const qreal rad = std::min<qreal>({7, r.width() / 2, r.height()});
            QPainterPath path;
            path.moveTo(r.left(), r.bottom());
            path.lineTo(r.left(), r.top() + rad);
            // Qt counts angles anticlockwise from three o'clock, so 180 with a sweep of -90 runs
            // from the left edge up to the top, and the next arc from the top to the right edge.
            // The radius never exceeds the bar's height, which keeps the arcs from dipping below
            // the baseline.
            path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
            path.lineTo(r.right() - rad, r.top());
            path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
            path.lineTo(r.right(), r.bottom());
            path.closeSubpath();
            p.fillPath(path, fill);
        }
        if (m_labelFn) {
            const QString text = m_labelFn(m_values[i]);
            const qreal textW = KitText::measure(text, style).width() + 4;
            // A text wider than its bar gets a box of its own width, centred on the bar, and may
            // reach into the neighbouring slots.
            const qreal boxW = std::max(textW, r.width());
            // The box ends 2 px above the bar; for the largest bar that is at top(), 16 px down.
            const QRectF box(r.center().x() - boxW / 2, r.top() - 2 - style.lineHeight(), boxW, style.lineHeight());
            KitText::paint(p, box, text, style, last ? m_bar : m_label, centred);
        }
    }
    p.restore();
}

bool BarsPainter::differsFrom(const BarsPainter &other) const
{
    // Functions cannot be compared, so only the presence of a label function counts: swapping one
    // for another is not seen as a difference.
    return m_values != other.m_values || m_bar != other.m_bar || m_bottom != other.m_bottom
        || m_grid != other.m_grid || m_label != other.m_label || bool(m_labelFn) != bool(other.m_labelFn);
}
