/*
 * Draws a small line chart with a legend under it. The last known value of each series stands in
 * the legend, so new data can change the text, its wrapping and with it the widget's height.
 * placeLegend() is the one place that lays the legend out; heightForWidth(), legendRect() and
 * draw() all use it and so agree. Painting goes through a cached picture, and setData() must raise
 * m_version for a change to reach it.
 */
#include "features/dashboard/line_chart_mini.h"

#include "core/digits.h"
#include "features/dashboard/nice_chart_max.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kSwatch = 10;
constexpr qreal kSwatchGap = 5;
constexpr qreal kItemGap = 14;
constexpr qreal kLineGap = 4;

AppTextStyle nameStyle()
{
    return appTextStyle(11.5).withHeight(1.45);
}

AppTextStyle valueStyle()
{
    return appTextStyle(11.5).withWeight(800).withHeight(1.45);
}

} // namespace

LineChartMini::LineChartMini(const QList<LineSeries> &series, std::optional<double> maximum, Format format,
                             int chartHeight, QWidget *parent)
    : QWidget(parent), m_series(series), m_maximum(maximum), m_format(std::move(format)), m_chartHeight(chartHeight)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineChartMini::setData(const QList<LineSeries> &series, std::optional<double> maximum, Format format)
{
    // The old legend and painter are taken before the members are replaced, since legendValue()
    // and painter() read those members.
    QStringList legendBefore;
    for (int i = 0; i < m_series.size(); ++i)
        legendBefore << m_series[i].name + legendValue(i);
    const LinesPainter before = painter();
    m_series = series;
    m_maximum = maximum;
    m_format = std::move(format);
    QStringList legendAfter;
    for (int i = 0; i < m_series.size(); ++i)
        legendAfter << m_series[i].name + legendValue(i);
    // New legend text may wrap onto another number of lines, so the layout has to ask for the
    // height again.
    if (legendAfter != legendBefore)
        updateGeometry();
    if (legendAfter != legendBefore || painter().differsFrom(before)) {
        // The version is part of the picture's key; data that looks the same leaves it alone and
        // the cached picture stays usable.
        ++m_version;
        update();
    }
}

// Gaps, NaN and values below 0 do not count, so a history of gaps passes 0 to niceChartMax().
double LineChartMini::autoMaximum(const QList<LineSeries> &series)
{
    double max = 0;
    for (const LineSeries &s : series)
        for (const std::optional<double> &v : s.values)
            if (v && *v > max)
                max = *v;
    return niceChartMax(max);
}

double LineChartMini::maximum() const
{
    return m_maximum ? *m_maximum : autoMaximum(m_series);
}

QString LineChartMini::defaultFormat(double value)
{
    // llround() has no defined result for NaN or infinity, so these show a dash.
    if (!std::isfinite(value))
        return QStringLiteral("—");
    return faDigits(qint64(std::llround(value)));
}

LineChartMini::Format LineChartMini::formatter() const
{
    // Calling an empty std::function throws, hence the default here.
    return m_format ? m_format : Format(&LineChartMini::defaultFormat);
}

QString LineChartMini::legendValue(int i) const
{
    if (i < 0 || i >= m_series.size())
        return QString();
    const LineSeries &s = m_series[i];
    // Walks back from the end past gaps and NaN: for 40, gap, 55, gap it shows 55 with the unit. A
    // series with nothing to show gets a dash without a unit.
    for (auto it = s.values.crbegin(); it != s.values.crend(); ++it)
        if (*it && !std::isnan(**it))
            return formatter()(**it) + s.unit;
    return QStringLiteral("—");
}

LinesPainter LineChartMini::painter() const
{
    const PalettePtr pal = PaletteScope::of(this);
    QList<LinesPainter::Line> lines;
    for (const LineSeries &s : m_series)
        lines.append({s.values, s.color.resolve(*pal)});
    return LinesPainter(lines, maximum(), pal->border, pal->textMuted, formatter());
}

// Lays the items out in reading order, relative to the legend's own top, and returns the total
// height through the pointer, 0 without series. With a width of 320, items of 150 and a line
// height of 16, the second starts at 164 and ends at 314; the third would start at 328, so it
// wraps to y = 20 and the height is 36.
QList<QRectF> LineChartMini::placeLegend(qreal width, qreal *height) const
{
    QList<QRectF> out;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal lineH = std::max(nameStyle().lineHeight(), valueStyle().lineHeight());
    qreal x = 0;
    qreal y = 0;
    for (int i = 0; i < m_series.size(); ++i) {
        const qreal w = std::min(width, kSwatch + kSwatchGap
                                            + KitText::measure(m_series[i].name + QLatin1Char(' '), nameStyle()).width()
                                            + KitText::measure(legendValue(i), valueStyle()).width() + 2);
        // The first item of a line never wraps, and items are limited to the full width, so a long
        // one cannot leave an empty line above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineH + kLineGap;
        }
        // Mirrors the position for right to left: in a width of 320 an item of 150 at x = 164
        // lands at 6.
        out.append(QRectF(rtl ? width - x - w : x, y, w, lineH));
        x += w + kItemGap;
    }
    *height = out.isEmpty() ? 0 : y + lineH;
    return out;
}

QRectF LineChartMini::legendRect(int i) const
{
    qreal h = 0;
    const QList<QRectF> rects = placeLegend(width(), &h);
    if (i < 0 || i >= rects.size())
        return {};
    return rects[i].translated(0, m_chartHeight + legendGap);
}

int LineChartMini::heightForWidth(int width) const
{
    qreal h = 0;
    placeLegend(std::max(1, width), &h);
    // The gap counts only when there is a legend to separate from the chart.
    return int(std::ceil(m_chartHeight + (h > 0 ? legendGap + h : 0)));
}

QSize LineChartMini::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

QSize LineChartMini::minimumSizeHint() const
{
    return QSize(120, heightForWidth(120));
}

void LineChartMini::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    // A painter that would not copy the picture pixel for pixel gets the chart drawn directly
    // instead of a resampled image.
    if (!CachedPicture<PictureKey>::copiesOneToOne(p, dpr)) {
        draw(p);
        return;
    }
    // Palette and direction change the drawing without any call to setData(), so they belong in
    // the key beside the version.
    const PictureKey key{PaletteScope::of(this), m_version, layoutDirection()};
    p.drawImage(QPointF(0, 0), m_picture.picture(key, size(), dpr, [this](QImage &image) {
        // The image needs clearing first, and transparent pixels let the widget's background show
        // through.
        image.fill(Qt::transparent);
        QPainter ip(&image);
        // A painter on an image does not take over the widget's direction by itself.
        ip.setLayoutDirection(layoutDirection());
        draw(ip);
    }));
}

void LineChartMini::draw(QPainter &p)
{
    const PalettePtr pal = PaletteScope::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    painter().paint(p, QSizeF(width(), m_chartHeight));

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal h = 0;
    const QList<QRectF> rects = placeLegend(width(), &h);
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    opt.direction = layoutDirection();
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF r = rects[i].translated(0, m_chartHeight + legendGap);
        const QRectF swatch(rtl ? r.right() - kSwatch : r.left(), r.center().y() - kSwatch / 2, kSwatch, kSwatch);
        p.setPen(Qt::NoPen);
        p.setBrush(m_series[i].color.resolve(*pal));
        p.drawRoundedRect(swatch, 3, 3);
        // The trailing space separates name and value and must match the one measured in
        // placeLegend(), or the item would be too narrow for its text.
        const QString name = m_series[i].name + QLatin1Char(' ');
        const qreal nameW = KitText::measure(name, nameStyle()).width();
        const qreal textW = std::max<qreal>(0, r.width() - kSwatch - kSwatchGap);
        // The name gets its room first and the value what is left: an item of 150 has 135 for
        // text, so a name of 60 leaves 75. In an item too narrow for the name the value's width is
        // 0.
        const qreal shownNameW = std::min(nameW, textW);
        const QRectF nameBox(rtl ? swatch.left() - kSwatchGap - shownNameW : swatch.right() + kSwatchGap, r.top(),
                             shownNameW, r.height());
        KitText::paint(p, nameBox, name, nameStyle(), pal->textMuted, opt);
        const qreal valueW = std::max<qreal>(0, textW - shownNameW);
        const QRectF valueBox(rtl ? nameBox.left() - valueW : nameBox.right(), r.top(), valueW, r.height());
        KitText::paint(p, valueBox, legendValue(i), valueStyle(), pal->text, opt);
    }
}
