/*
 * Lays out and paints a flow of chips, pills and an optional sparkline inside one widget. The
 * setters store new content and call changed(), which drops the cached sizes and asks for a new
 * layout and repaint. All geometry then comes from place(), which wraps the sizes from itemSizes()
 * into lines; painting, height, item lookup and tooltips all use its rectangles. Items are known
 * only by index, so the order of chips, pills, sparkline has to be the same wherever they are
 * walked.
 */
#include "features/dashboard/stat_row.h"

#include "features/common/pill.h"
#include "features/dashboard/spark_painter.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

constexpr qreal kGap = 8;    // between items, both ways
constexpr qreal kPadH = 10;
constexpr qreal kPadV = 5;
constexpr qreal kIcon = 16;
constexpr qreal kIconGap = 6;
constexpr qreal kRadius = 12;

AppTextStyle labelStyle()
{
    return TextRole::bodySmall().withHeight(1.4);
}

AppTextStyle valueStyle()
{
    return TextRole::bodySmall().withWeight(800).withHeight(1.4);
}

// The trailing space is the gap between label and value; it is measured and painted as part of the
// label.
QString labelText(const Stat &stat)
{
    return stat.label + QLatin1Char(' ');
}

} // namespace

StatRow::StatRow(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag, layouts would not ask heightForWidth(), and wrapped lines would get no
    // room.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatRow::setStats(const QList<Stat> &stats)
{
    // Equal content returns early, so a repeated refresh costs no measuring, layout or repaint.
    if (stats == m_stats)
        return;
    m_stats = stats;
    changed();
}

void StatRow::setPills(const QStringList &pills)
{
    if (pills == m_pills)
        return;
    m_pills = pills;
    changed();
}

void StatRow::setSpark(std::optional<std::pair<QList<std::optional<int>>, QList<std::optional<int>>>> series,
                       const QString &tooltip)
{
    if (series == m_spark && tooltip == m_sparkTip)
        return;
    m_spark = std::move(series);
    m_sparkTip = tooltip;
    changed();
}

void StatRow::changed()
{
    // The sizes go first, because the layout pass that updateGeometry() leads to reads them again.
    m_sizes.reset();
    updateGeometry();
    update();
}

// A label 40 wide and a value 30 wide give 20 + 16 + 6 + 40 + 30 = 112. The value is measured with
// the same wrapping and two-line limit that paintStat() uses, so the height fits what is painted.
// Rounding up keeps fractions from cutting the text.
QSizeF StatRow::measureStat(const Stat &stat)
{
    const QSizeF label = KitText::measure(labelText(stat), labelStyle());
    const QSizeF value = KitText::measure(stat.value, valueStyle(), valueMaxWidth, true, 2);
    const qreal w = 2 * kPadH + kIcon + kIconGap + label.width() + std::min(valueMaxWidth, value.width());
    const qreal h = 2 * kPadV + std::max({kIcon, label.height(), value.height()});
    return QSizeF(std::ceil(w), std::ceil(h));
}

void StatRow::paintStat(QPainter &p, const QRectF &rect, const Stat &stat, const LauncherPalette &palette,
                        Qt::LayoutDirection direction)
{
    const QColor c = palette.*stat.color;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(PaletteColor::withOpacity(c, 0.10));
    p.setPen(QPen(PaletteColor::withOpacity(c, 0.35), 1));
    // Moved in by half the pen's width, so the 1 px border stays inside the chip.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, kRadius, kRadius);

    const bool rtl = direction == Qt::RightToLeft;
    const QRectF inner = rect.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const qreal lineH = labelStyle().lineHeight();
    // The icon and the label sit on the first line; the value may wrap.
    const qreal iconX = rtl ? inner.right() - kIcon : inner.left();
    Icons::paint(p, QRectF(iconX, inner.top() + (lineH - kIcon) / 2, kIcon, kIcon), stat.icon, kIcon, c);
    const QString label = labelText(stat);
    const qreal labelW = KitText::measure(label, labelStyle()).width();
    KitText::Options opt;
    opt.direction = direction;
    opt.align = Qt::AlignLeading | Qt::AlignTop;
    const qreal afterIcon = kIcon + kIconGap;
    // One pixel wider than measured, so rounding cannot clip the label; the value's box takes that
    // pixel back, so no gap appears.
    const QRectF labelBox(rtl ? inner.right() - afterIcon - labelW : inner.left() + afterIcon, inner.top(), labelW + 1,
                          lineH);
    KitText::paint(p, labelBox, label, labelStyle(), palette.textMuted, opt);
    const qreal valueW = inner.width() - afterIcon - labelW;
    const QRectF valueBox(rtl ? inner.left() : labelBox.right() - 1, inner.top(), valueW + 1, inner.height());
    KitText::Options valueOpt = opt;
    // A value in Latin letters (an app's name) reads left to right, still
    // from the chip's start.
    valueOpt.direction = stat.value.isRightToLeft() || !rtl ? direction : Qt::LeftToRight;
    // The side is fixed in absolute terms because the value's direction may differ from the row's:
    // a leading alignment would send a Latin value to the left in a right-to-left chip.
    valueOpt.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop;
    valueOpt.wrap = true;
    valueOpt.maxLines = 2;
    KitText::paint(p, valueBox, stat.value, valueStyle(), palette.text, valueOpt);
    p.restore();
}

// Measures on first use and keeps the result until changed() clears it, so repeated layouts and
// paints measure no text.
QList<QSizeF> StatRow::itemSizes() const
{
    if (!m_sizes) {
        QList<QSizeF> sizes;
        for (const Stat &s : m_stats)
            sizes << measureStat(s);
        for (const QString &pill : m_pills)
            sizes << QSizeF(Pill::measure(pill));
        if (m_spark)
            sizes << QSizeF(sparkWidth, sparkHeight);
        m_sizes = sizes;
    }
    return *m_sizes;
}

// Fills lines from the start edge. In a width of 100, items of 60 and 50 do not share a line:
// after the first, x is 68, and 68 + 50 exceeds 100, so the second starts at x = 0, one line
// height plus 8 lower.
QList<QRectF> StatRow::place(qreal width, qreal *height) const
{
    const QList<QSizeF> sizes = itemSizes();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QList<QRectF> rects;
    rects.reserve(sizes.size());
    // Lines from the leading edge; items of a line centred on its height.
    qreal x = 0;
    qreal y = 0;
    qreal lineH = 0;
    int lineStart = 0;
    // The final height of a line is known only once the line is full, so items are centred
    // afterwards: beside one 30 high, an item 28 high moves down by 1.
    const auto closeLine = [&](int end) {
        for (int i = lineStart; i < end; ++i)
            rects[i].moveTop(y + (lineH - rects[i].height()) / 2);
    };
    for (int i = 0; i < sizes.size(); ++i) {
        // An item wider than the row is cut to the row's width instead of running past it.
        const QSizeF s(std::min(sizes[i].width(), std::max<qreal>(width, 1)), sizes[i].height());
        // The test x > 0 keeps an over-wide first item on its line; wrapping it would leave an
        // empty line above.
        if (x > 0 && x + s.width() > width) {
            closeLine(i);
            y += lineH + kGap;
            x = 0;
            lineH = 0;
            lineStart = i;
        }
        // Mirrored for right to left: in a width of 300, an item 50 wide at x = 68 gets its left
        // edge at 182.
        const qreal left = rtl ? width - x - s.width() : x;
        rects << QRectF(QPointF(left, y), s);
        x += s.width() + kGap;
        lineH = std::max(lineH, s.height());
    }
    closeLine(int(sizes.size()));
    if (height)
        *height = sizes.isEmpty() ? 0 : y + lineH;
    return rects;
}

QRectF StatRow::itemRect(int i) const
{
    const QList<QRectF> rects = place(width(), nullptr);
    return i >= 0 && i < rects.size() ? rects[i] : QRectF();
}

int StatRow::heightForWidth(int width) const
{
    qreal h = 0;
    place(width, &h);
    return int(std::ceil(h));
}

// Asks for the width that holds everything on one line. The loop adds a gap after the last item
// too, so one is taken off, and the maximum keeps an empty row at 0 instead of -8.
QSize StatRow::sizeHint() const
{
    qreal w = 0;
    for (const QSizeF &s : itemSizes())
        w += s.width() + kGap;
    w = std::max<qreal>(0, w - kGap);
    return QSize(int(std::ceil(w)), heightForWidth(int(std::ceil(w))));
}

QSize StatRow::minimumSizeHint() const
{
    // Allows any narrower width; the row then wraps and grows in height.
    return QSize(0, 0);
}

void StatRow::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    const QList<QRectF> rects = place(width(), nullptr);
    int i = 0;
    for (const Stat &s : m_stats)
        paintStat(p, rects[i++], s, *pal, layoutDirection());
    for (const QString &pill : m_pills)
        Pill::paint(p, rects[i++], pill, pal->danger, pal->onAccent, QString(), false, layoutDirection());
    if (m_spark) {
        const QRectF box = rects[i];
        const SparkPainter spark(m_spark->first, m_spark->second, pal->accent, pal->warning, pal->border);
        p.save();
        // SparkPainter draws from the origin, so the origin moves to the item's corner.
        p.translate(box.topLeft());
        spark.paint(p, box.size());
        p.restore();
    }
}

bool StatRow::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QList<QRectF> rects = place(width(), nullptr);
        QString tip;
        for (int i = 0; i < rects.size(); ++i) {
            if (!rects[i].contains(help->pos()))
                continue;
            // Indexes between the chips and the sparkline are pills, which leave the tip empty.
            if (i < m_stats.size())
                tip = m_stats[i].tooltip;
            else if (m_spark && i == rects.size() - 1)
                tip = m_sparkTip;
            break;
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // Ignoring the event lets Qt offer it to the parent widget, which may have a tooltip
            // of its own.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}
