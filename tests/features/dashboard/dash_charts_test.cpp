// The dashboard's cards and charts: the chart maximum, the ring, the bars,
// the hour strip, the line chart and the action tile, checked on their
// geometry and on the pixels they paint.
#include "features/dashboard/action_tile.h"
#include "features/dashboard/bars_painter.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/dash_stat.h"
#include "features/dashboard/hour_strip.h"
#include "features/dashboard/info_row.h"
#include "features/dashboard/line_chart_mini.h"
#include "features/dashboard/lines_painter.h"
#include "features/dashboard/mini_bars.h"
#include "features/dashboard/nice_chart_max.h"
#include "features/dashboard/ring_gauge.h"
#include "features/dashboard/ring_painter.h"
#include "support/kit_host.h"
#include "support/pointer.h"
#include "support/wait_until.h"

#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

const QColor kInk(255, 0, 0);
const QColor kTrack(0, 0, 255);
const QColor kGrid(0, 255, 0);

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

template <typename Painter>
QImage paintOn(const Painter &painter, int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    painter.paint(p, QSizeF(w, h));
    p.end();
    return image;
}

bool isBlack(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

} // namespace

TEST(NiceChartMax, RoundsUpToOneTwoFiveOrTen)
{
    struct Case
    {
        double x;
        double want;
    };
    const Case cases[] = {
        {0, 1},    {-3, 1},    {NAN, 1},     {0.3, 0.5}, {0.05, 0.05}, {0.051, 0.1}, {1, 1},
        {2, 2},    {5, 5},     {5.01, 10},   {7, 10},    {10, 10},     {47, 50},     {100, 100},
        {101, 200}, {2600, 5000}, {1000, 1000}, {999.9, 1000}, {1e6 + 1, 2e6},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(niceChartMax(c.x), c.want, c.want * 1e-12) << c.x;
}

TEST(RingGaugeTest, FigureAndShare)
{
    struct Case
    {
        std::optional<double> value;
        const char *text;
        double fraction;
    };
    const Case cases[] = {
        {std::nullopt, "—", 0},  {0, "۰٪", 0},         {37.5, "۳۸٪", 0.375}, {0.5, "۱٪", 0.005},
        {100, "۱۰۰٪", 1},        {120, "۱۲۰٪", 1},     {-4, "-۴٪", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RingGauge::valueText(c.value), u(c.text));
        EXPECT_DOUBLE_EQ(RingGauge::fraction(c.value), c.fraction);
    }
}

// On a 74 px square the ring's radius is 30 around (37, 37): the track alone
// at 0, an arc of 135° (from the top, clockwise, to past three o'clock) at
// 37.5 %, a closed ring at 100 %.
TEST(RingPainterTest, TrackArcAndClosedRing)
{
    const auto at = [](const QImage &img, double degreesFromTop) {
        const double a = qDegreesToRadians(degreesFromTop);
        return img.pixelColor(int(37 + 30 * std::sin(a)), int(37 - 30 * std::cos(a)));
    };
    const QImage none = paintOn(RingPainter(0, kInk, kTrack), 74, 74);
    EXPECT_GT(at(none, 45).blue(), 200);
    EXPECT_LT(at(none, 45).red(), 40);

    const RingPainter part(0.375, kInk, kTrack);
    EXPECT_DOUBLE_EQ(part.sweep(), 135);
    const QImage img = paintOn(part, 74, 74);
    EXPECT_GT(at(img, 10).red(), 200);  // near the top, inside the arc
    EXPECT_GT(at(img, 90).red(), 200);  // three o'clock
    EXPECT_GT(at(img, 125).red(), 200);
    EXPECT_LT(at(img, 180).red(), 80);  // the bottom: track only
    EXPECT_GT(at(img, 180).blue(), 150);
    EXPECT_LT(at(img, 270).red(), 80);  // nine o'clock

    const QImage full = paintOn(RingPainter(1, kInk, kTrack), 74, 74);
    for (double deg : {0.0, 90.0, 180.0, 270.0, 359.0})
        EXPECT_GT(at(full, deg).red(), 200) << deg;

    EXPECT_FALSE(part.differsFrom(RingPainter(0.375, kInk, kTrack)));
    EXPECT_TRUE(part.differsFrom(RingPainter(0.4, kInk, kTrack)));
    EXPECT_TRUE(part.differsFrom(RingPainter(0.375, kInk, kGrid)));
}

TEST(BarsPainterTest, BarsStubsAndTheRoomForLabels)
{
    const QSizeF size(300, 150);
    const auto label = [](double v) { return QString::number(v); };
    struct Case
    {
        const char *name;
        QList<double> values;
        bool labels;
        int bar;
        QRectF want;
    };
    const Case cases[] = {
        // One value: the last bar, 34 px at most, in the middle of the area.
        {"single", {5}, false, 0, QRectF(133, 6, 34, 144)},
        // The tallest bar leaves 6 px above it without labels, 18 with.
        {"tallest", {2, 4}, false, 1, QRectF(225 - 34.0 / 2, 6, 34, 144)},
        {"tallest labelled", {2, 4}, true, 1, QRectF(225 - 34.0 / 2, 18, 34, 132)},
        {"half", {2, 4}, true, 0, QRectF(75 - 34.0 / 2, 84, 34, 66)},
        // Narrow slots: 0.56 of the slot.
        {"thirty", QList<double>(30, 1.0), false, 29, QRectF(295 - 2.8, 6, 5.6, 144)},
        // Zero and negative values are 3 px stubs on the bottom edge.
        {"zero", {0, 0}, true, 0, QRectF(75 - 17, 147, 34, 3)},
        {"negative", {-5, 3}, false, 0, QRectF(75 - 17, 147, 34, 3)},
    };
    for (const Case &c : cases) {
        const BarsPainter bars(c.values, kInk, kInk, kGrid, kGrid, c.labels ? label : BarsPainter::LabelFn());
        const QRectF r = bars.barRect(c.bar, size);
        EXPECT_NEAR(r.left(), c.want.left(), 1e-9) << c.name;
        EXPECT_NEAR(r.top(), c.want.top(), 1e-9) << c.name;
        EXPECT_NEAR(r.width(), c.want.width(), 1e-9) << c.name;
        EXPECT_NEAR(r.height(), c.want.height(), 1e-9) << c.name;
    }
    // Nothing at all without values.
    EXPECT_TRUE(isBlack(paintOn(BarsPainter({}, kInk, kInk, kGrid, kGrid, label), 300, 150)));
}

// Bars are filled from their colour at the top to the bottom colour; the last
// bar is stronger than the others; a value not above 0 shows the grid colour
// and no value label.
TEST(BarsPainterTest, PaintedBarsStubsAndLabels)
{
    const BarsPainter bars({4, 0, 4}, kInk, kInk, kGrid, QColor(255, 255, 255), [](double) {
        return QStringLiteral("888");
    });
    const QImage img = paintOn(bars, 300, 150);
    const QColor first = img.pixelColor(50, 40);
    const QColor last = img.pixelColor(250, 40);
    EXPECT_GT(last.red(), first.red() + 20); // 1.0 against 0.8 near the top
    EXPECT_GT(first.red(), 150);
    // The stub: grid green at the bottom, nothing above it.
    EXPECT_GT(img.pixelColor(150, 148).green(), 200);
    EXPECT_TRUE(img.pixelColor(150, 140).green() < 80);
    // Labels above the first bar (white), none above the stub.
    bool white = false;
    for (int y = 0; y < 18; ++y)
        for (int x = 35; x < 65; ++x)
            white = white || img.pixelColor(x, y).blue() > 150;
    EXPECT_TRUE(white);
    for (int y = 100; y < 146; ++y)
        for (int x = 130; x < 170; ++x)
            ASSERT_LT(img.pixelColor(x, y).blue(), 60) << x << "," << y;

    // A new list with the same values paints the same picture; other values
    // or another bar colour repaint.
    EXPECT_FALSE(bars.differsFrom(BarsPainter({4, 0, 4}, kInk, kInk, kGrid, QColor(255, 255, 255), [](double) {
        return QString();
    })));
    EXPECT_TRUE(bars.differsFrom(BarsPainter({4, 1, 4}, kInk, kInk, kGrid, QColor(255, 255, 255), {})));
    EXPECT_TRUE(bars.differsFrom(BarsPainter({4, 0, 4}, kTrack, kInk, kGrid, QColor(255, 255, 255), [](double) {
        return QString();
    })));
}

TEST(HourStripTest, TooltipsLabelsAndShades)
{
    struct Tip
    {
        int hour;
        qint64 seconds;
        const char *want;
    };
    const Tip tips[] = {
        {0, 3600, "۰:۰۰ تا ۱:۰۰، ۶۰ دقیقه"},
        {23, 240, "۲۳:۰۰ تا ۰:۰۰، ۴ دقیقه"},
        {9, 59, "۹:۰۰ تا ۱۰:۰۰، ۰ دقیقه"},
    };
    for (const Tip &t : tips)
        EXPECT_EQ(HourStrip::tooltipText(t.hour, t.seconds), u(t.want));

    struct Shade
    {
        qint64 seconds;
        qint64 max;
        std::optional<double> want;
    };
    const Shade shades[] = {
        {0, 0, std::nullopt}, {0, 600, std::nullopt}, {600, 600, 1.0}, {300, 600, 0.6}, {1, 1000, 0.2008},
    };
    for (const Shade &s : shades) {
        const std::optional<double> got = HourStrip::cellOpacity(s.seconds, s.max);
        ASSERT_EQ(got.has_value(), s.want.has_value()) << s.seconds;
        if (got)
            EXPECT_NEAR(*got, *s.want, 1e-9) << s.seconds;
    }

    QStringList labels;
    for (int h = 0; h < 24; ++h)
        labels << HourStrip::hourLabel(h);
    EXPECT_EQ(labels.join(QLatin1Char('|')),
              u("۰||||||۶||||||۱۲||||||۱۸|||||۲۳"));
}

TEST(HourStripTest, HourZeroAtTheStartEdgeAndItsTooltip)
{
    KitHost host(ThemeId::braxDark, QSize(480, 120));
    auto *column = new QVBoxLayout(&host.window);
    QList<qint64> seconds(24, 0);
    seconds[0] = 3600;
    seconds[23] = 1800;
    auto *strip = new HourStrip(seconds, &LauncherPalette::warning);
    column->addWidget(strip);
    column->addStretch(1);
    host.show();
    ASSERT_EQ(strip->layoutDirection(), Qt::RightToLeft);
    // Right to left: hour 0 at the right edge, hour 23 at the left.
    EXPECT_GT(strip->cellRect(0).left(), strip->width() - strip->width() / 24.0 - 1);
    EXPECT_LT(strip->cellRect(23).left(), 2);
    EXPECT_EQ(strip->hourAt(strip->cellRect(5).center()), 5);
    EXPECT_EQ(strip->hourAt(QPointF(10, HourStrip::cellHeight + 2)), -1);

    // The busiest hour in the full colour, a half-busy hour fainter, an
    // empty hour in the faint border colour.
    const QImage img = strip->grab().toImage();
    const QColor warning = PaletteScope::of(strip)->warning;
    const auto cellColour = [&](int h) {
        const QPointF c = strip->cellRect(h).center() * img.devicePixelRatio();
        return img.pixelColor(c.toPoint());
    };
    EXPECT_EQ(cellColour(0).rgb(), warning.rgb());
    EXPECT_NE(cellColour(23).rgb(), warning.rgb());
    EXPECT_NE(cellColour(12).rgb(), cellColour(23).rgb());

    QToolTip::hideText();
    const QPoint at = strip->cellRect(23).center().toPoint();
    QHelpEvent help(QEvent::ToolTip, at, strip->mapToGlobal(at));
    QApplication::sendEvent(strip, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), u("۲۳:۰۰ تا ۰:۰۰، ۳۰ دقیقه"));
    QToolTip::hideText();
}

TEST(LinesPainterTest, PiecesGapsAndClamping)
{
    const QSizeF size(334, 126); // 300 px of plot, grid from y 3 to 123
    struct Case
    {
        const char *name;
        QList<std::optional<double>> values;
        double max;
        QList<QList<QPointF>> want;
    };
    const Case cases[] = {
        {"line", {0, 50, 100}, 100, {{{34, 123}, {184, 63}, {334, 3}}}},
        {"gap", {10, 10, std::nullopt, 10, 10}, 10, {{{34, 3}, {109, 3}}, {{259, 3}, {334, 3}}}},
        {"lone points", {5, std::nullopt, 5}, 10, {{{34, 63}}, {{334, 63}}}},
        {"clamped", {200, -5}, 100, {{{34, 3}, {334, 123}}}},
        {"one value", {42}, 100, {}},
        {"all absent", {std::nullopt, std::nullopt}, 100, {}},
    };
    for (const Case &c : cases) {
        const LinesPainter lines({{c.values, kInk}}, c.max, kGrid, kGrid, {});
        EXPECT_EQ(lines.pieces(0, size), c.want) << c.name;
    }
    EXPECT_EQ(LinesPainter::gridY(0, 126), 3);
    EXPECT_EQ(LinesPainter::gridY(1, 126), 63);
    EXPECT_EQ(LinesPainter::gridY(2, 126), 123);

    // Across a gap nothing is drawn; both pieces are, and the last point has
    // its dot.
    const LinesPainter gap({{{10, 10, std::nullopt, std::nullopt, 10, 10}, kInk}}, 20, Qt::transparent,
                           Qt::transparent, {});
    const QImage img = paintOn(gap, 334, 126);
    EXPECT_GT(img.pixelColor(60, 63).red(), 200);
    EXPECT_LT(img.pixelColor(184, 63).red(), 10);
    EXPECT_GT(img.pixelColor(300, 63).red(), 200);
    EXPECT_GT(img.pixelColor(332, 65).red(), 150); // the dot below the line's end
}

TEST(LineChartMiniTest, MaximumLegendAndFormat)
{
    KitHost host(ThemeId::braxLight, QSize(420, 260));
    auto *column = new QVBoxLayout(&host.window);
    LineSeries cpu{u("پردازنده"), &LauncherPalette::accent, {12, 47, std::nullopt}, u("٪")};
    LineSeries lone{u("رم"), &LauncherPalette::warning, {7}, u("٪")};
    LineSeries empty{u("روتر"), &LauncherPalette::success, {std::nullopt, std::nullopt}, QString()};
    auto *chart = new LineChartMini({cpu, lone, empty});
    column->addWidget(chart);
    column->addStretch(1);
    host.show();

    EXPECT_EQ(chart->maximum(), 50); // up to 47: a top line of 50
    EXPECT_EQ(chart->legendValue(0), u("۴۷٪"));
    EXPECT_EQ(chart->legendValue(1), u("۷٪")); // drawn as nothing, still in the legend
    EXPECT_EQ(chart->legendValue(2), u("—"));
    EXPECT_TRUE(chart->painter().pieces(1, QSizeF(300, 120)).isEmpty());
    // Right to left: the first legend item at the right.
    EXPECT_GT(chart->legendRect(0).right(), chart->width() - 2);
    EXPECT_LT(chart->legendRect(1).right(), chart->legendRect(0).left());
    EXPECT_GE(chart->legendRect(0).top(), chart->chartHeight() + LineChartMini::legendGap);
    EXPECT_GE(chart->height(), chart->legendRect(2).bottom());

    EXPECT_EQ(LineChartMini::autoMaximum({empty}), 1);
    EXPECT_EQ(LineChartMini::autoMaximum({LineSeries{u("x"), &LauncherPalette::accent, {0, 0}, {}}}), 1);
    EXPECT_EQ(LineChartMini::defaultFormat(2.5), u("۳"));
    EXPECT_EQ(LineChartMini::defaultFormat(-2.5), u("-۳"));

    // The kept picture follows new values and another theme.
    const QImage before = chart->grab().toImage();
    LineSeries lower = cpu;
    lower.values = {3, 4, 5};
    chart->setData({lower, lone, empty});
    const QImage lowered = chart->grab().toImage();
    EXPECT_NE(lowered, before);
    chart->setData({lower, lone, empty});
    EXPECT_EQ(chart->grab().toImage(), lowered);
    host.controller.setTheme(ThemeId::braxDark);
    ASSERT_TRUE(waitUntil([&] { return !host.scope->blendAnimation()->state(); }, 3000));
    EXPECT_NE(chart->grab().toImage(), lowered);

    // A given maximum and formatter win.
    chart->setData({cpu}, 100, [](double v) { return QStringLiteral("v%1").arg(v); });
    EXPECT_EQ(chart->maximum(), 100);
    EXPECT_EQ(chart->legendValue(0), QStringLiteral("v47") + u("٪"));
}

class ActionTileTest : public ::testing::Test
{
protected:
    ActionTile *show(bool danger, bool enabled, std::optional<ColorRef> color)
    {
        auto *column = new QVBoxLayout(&host.window);
        auto *tile = new ActionTile(QStringLiteral("restart_alt"), u("ریستارت"), u("کامپیوتر دوباره روشن میشود"),
                                    [this] { ++taps; }, danger, enabled, color);
        column->addWidget(tile);
        column->addStretch(1);
        host.show();
        return tile;
    }

    KitHost host{ThemeId::braxDark, QSize(360, 200)};
    int taps = 0;
};

TEST_F(ActionTileTest, TapsOnceOnADoubleClick)
{
    ActionTile *tile = show(false, true, std::nullopt);
    EXPECT_EQ(tile->color(), PaletteScope::of(tile)->accent);
    pointer::clicks(tile, {0, 120});
    EXPECT_EQ(taps, 1);
}

TEST_F(ActionTileTest, DisabledIsDimmedAndIgnoresTaps)
{
    ActionTile *tile = show(false, false, ColorRef(&LauncherPalette::success));
    pointer::clicks(tile, {0});
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(tile->isTappable());
    // The same tile enabled paints its tint stronger than the dimmed one.
    const QImage dimmed = tile->grab().toImage();
    tile->setEnabled(true);
    const QImage bright = tile->grab().toImage();
    const QPoint inBox = QPoint(tile->width() - 14 - 20, tile->height() / 2) * dimmed.devicePixelRatio();
    EXPECT_NE(dimmed.pixelColor(inBox), bright.pixelColor(inBox));
    pointer::clicks(tile, {0});
    EXPECT_EQ(taps, 1);
}

TEST_F(ActionTileTest, DangerWinsOverTheGivenColour)
{
    ActionTile *tile = show(true, true, ColorRef(&LauncherPalette::success));
    EXPECT_EQ(tile->color(), PaletteScope::of(tile)->danger);
    tile->setDanger(false);
    EXPECT_EQ(tile->color(), PaletteScope::of(tile)->success);
}

TEST(DashCardTest, BodyKeptAndReplacedInPlace)
{
    KitHost host(ThemeId::braxDark, QSize(420, 300));
    auto *column = new QVBoxLayout(&host.window);
    auto *stat = new DashStat(u("تعداد"), u("۱۲"), u("میانگین مدت: ۴۵ دقیقه"));
    auto *card = new DashCard(QStringLiteral("history"), u("نشستها"), stat, nullptr, ColorRef(&LauncherPalette::success));
    column->addWidget(card);
    column->addStretch(1);
    host.show();
    EXPECT_EQ(card->color(), PaletteScope::of(card)->success);
    EXPECT_EQ(stat->valueColor(), PaletteScope::of(card)->text);
    // The body spans the card less its padding, under the header.
    EXPECT_EQ(stat->width(), card->width() - 32);
    EXPECT_GE(stat->y(), 14 + 30 + 12);

    card->setTitle(u("زمان بازی"));
    card->setBody(stat);
    EXPECT_EQ(card->body(), stat);
    auto *row = new InfoRow(u("نسخهٔ ایجنت"), u("—"));
    card->setBody(row);
    EXPECT_EQ(card->body(), row);
    EXPECT_TRUE(waitUntil([&] { return card->findChildren<DashStat *>().isEmpty(); }));
}
