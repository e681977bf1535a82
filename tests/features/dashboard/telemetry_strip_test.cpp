// The telemetry strip of a PC: its texts, levels, network figures, Steam
// block and sparkline, from samples as the telemetry book keeps them.
#include "features/dashboard/telemetry_strip.h"

#include "features/dashboard/spark_painter.h"
#include "features/dashboard/steam_block.h"
#include "features/dashboard/telemetry_text.h"
#include "support/kit_host.h"
#include "support/wait_until.h"

#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The literals are UTF-8 bytes, so Persian text needs this explicit decoding before it can be
// compared with a QString.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Writes the text as UTF-8 in quotes, so that an empty string still shows as a pair of quotes.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A healthy sample arriving at second t.
AgentTelemetry sample(qint64 t = 0)
{
    AgentTelemetry s;
    // Sample times are in milliseconds, while the helper takes seconds.
    s.time = t * 1000;
    // These values sit below the warning levels: the disk is (500 - 200) / 500 = 60 % used. App,
    // network and Steam figures stay unset, so a test adds just the one it is about.
    s.cpu = 20;
    s.ram = 40;
    s.ramMb = 16384;
    s.diskFree = 200;
    s.diskTotal = 500;
    s.up = 3600;
    return s;
}

// Returns an optional so that the result can be assigned straight to a sample's gw or net. The
// latency is optional by itself, for a round without any answer.
std::optional<PingStat> ping(int sent, int lost, std::optional<int> ms)
{
    return PingStat{sent, lost, ms};
}

// The pointer leads into the list passed in and is valid only while that list lives unchanged.
// Null means that no entry has the label.
const Stat *statLabelled(const QList<Stat> &stats, const QString &label)
{
    for (const Stat &s : stats)
        if (s.label == label)
            return &s;
    return nullptr;
}

} // namespace

// Uptime drops what is left below its smallest unit: 150 s is 2 minutes, and 3719 s is 1 hour and
// 1 minute. Less than a minute still shows as 1. From a day on it counts days and hours, so 90000
// s is 86400 + 3600, and 172800 s drops the zero hours.
TEST(TelemetryText, FiguresInWords)
{
    struct Case
    {
        QString got;
        const char *want;
    };
    // Rates are bytes turned into megabits: 1562500 × 8 / 1000000 = 12.5. Sizes divide by 1024 at
    // each step: 1610612736 is 1.5 × 1024³ and keeps its decimal as gigabytes, while 1572864 is
    // 1.5 × 1024² and rounds to 2 megabytes. 100 bytes round down to 0 kilobytes.
    const Case cases[] = {
        {mbitText(12000), "ناچیز"},             // 0.096 megabit
        {mbitText(12500), "۰٫۱ مگابیت"},        // exactly 0.1
        {mbitText(1562500), "۱۲٫۵ مگابیت"},
        {mbitText(12500000), "۱۰۰ مگابیت"},     // no decimals from 100
        {uptimeText(30), "۱ دقیقه"},
        {uptimeText(150), "۲ دقیقه"},
        {uptimeText(3600), "۱ ساعت"},
        {uptimeText(3660 + 59), "۱ ساعت و ۱ دقیقه"},
        {uptimeText(90000), "۱ روز و ۱ ساعت"},
        {uptimeText(172800), "۲ روز"},
        {ramGbText(16384), "۱۶ گیگابایت"},
        {ramGbText(1536), "۲ گیگابایت"},        // a half rounds away from zero
        {byteSizeText(1610612736), "۱٫۵ گیگابایت"},
        {byteSizeText(1572864), "۲ مگابایت"},
        {byteSizeText(1536), "۲ کیلوبایت"},
        {byteSizeText(100), "۰ کیلوبایت"},
        {decimalText(2.5), "۲٫۵"},
        {decimalText(7, 0), "۷"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, u(c.want));
}

TEST(TelemetryStripLevels, ThresholdsOfEachFigure)
{
    struct Case
    {
        int cpu;
        int ram;
        double diskFree; // of 100 GB
        ColorRef::Role cpuColor;
        ColorRef::Role ramColor;
        ColorRef::Role diskColor;
    };
    // These are pointers to palette members, not colours. The test compares which role was picked
    // and so does not depend on a theme's actual shades.
    const auto ok = &LauncherPalette::success;
    const auto warn = &LauncherPalette::warning;
    const auto bad = &LauncherPalette::danger;
    // Warning starts at 75 for the processor, 80 for memory and 85 % used for the disk; danger
    // starts at 90, 92 and 92. The free space values also show that the disk's share is not
    // rounded up first: 15.5 free is 84.5 % used and still fine, and 8.5 free is 91.5 % used and
    // still a warning.
    const Case cases[] = {
        {74, 79, 15.5, ok, ok, ok},
        {75, 80, 15, warn, warn, warn}, // disk 85 % used
        {89, 91, 8.5, warn, warn, warn},
        {90, 92, 8, bad, bad, bad},    // disk 92 % used
        {100, 100, 0, bad, bad, bad},
    };
    for (const Case &c : cases) {
        AgentTelemetry s = sample();
        s.cpu = c.cpu;
        s.ram = c.ram;
        s.diskFree = c.diskFree;
        // A total of 100 makes the free figure a percentage, so the used share is simply 100 minus
        // it.
        s.diskTotal = 100;
        const QList<Stat> stats = TelemetryStrip::statsRow(s);
        EXPECT_EQ(statLabelled(stats, u("پردازنده"))->color, c.cpuColor) << c.cpu;
        EXPECT_EQ(statLabelled(stats, u("رم"))->color, c.ramColor) << c.ram;
        EXPECT_EQ(statLabelled(stats, u("دیسک"))->color, c.diskColor) << c.diskFree;
    }
}

TEST(TelemetryStripLevels, MissingFiguresAndTheRunningApp)
{
    AgentTelemetry s = sample();
    // A missing processor figure keeps its chip, with a dash in the muted colour, so the positions
    // of the others do not shift.
    s.cpu.reset();
    s.diskTotal = 0; // unknown size: counts as nothing used
    s.diskFree = 3.5;
    QList<Stat> stats = TelemetryStrip::statsRow(s);
    // The order is fixed as processor, memory, disk and uptime, with the running app last when
    // there is one. The indexes below rely on it.
    ASSERT_EQ(stats.size(), 4); // no app, no chip for it
    EXPECT_EQ(stats[0].value, u("—"));
    EXPECT_EQ(stats[0].color, &LauncherPalette::textMuted);
    EXPECT_EQ(stats[1].value, u("۴۰٪ از ۱۶ گیگابایت"));
    // The 3.5 GB free are rounded to a whole 4. The level stays at success because an unknown
    // total counts as nothing used.
    EXPECT_EQ(stats[2].value, u("۴ گیگابایت آزاد"));
    EXPECT_EQ(stats[2].color, &LauncherPalette::success);
    EXPECT_EQ(stats[3].value, u("۱ ساعت"));

    s.app = QStringLiteral("<b>cs2.exe</b>");
    stats = TelemetryStrip::statsRow(s);
    ASSERT_EQ(stats.size(), 5);
    EXPECT_EQ(stats[4].label, u("اجرا"));
    EXPECT_EQ(stats[4].value, QStringLiteral("<b>cs2.exe</b>")); // as sent, never read as markup
    EXPECT_EQ(stats[4].color, &LauncherPalette::accent);
}

TEST(TelemetryStripNetwork, FiguresAndTheirColours)
{
    struct Case
    {
        const char *name;
        // Changes a healthy sample that has no network figures, so the row should hold exactly the
        // one chip set here.
        std::function<void(AgentTelemetry &)> set;
        const char *label;
        const char *value;
        ColorRef::Role color;
    };
    // The ping to Brax turns to warning at 40 ms and to danger at 150, while 150 ms to the router
    // is only a warning. A router that lost all 3 of 3 pings counts as silent although a latency
    // of 12 is given. The internet case lost 1 of 3 and stays green, as so few pings do not count
    // as loss. For uploads, 250000 × 8 / 1000000 = 2.0.
    const Case cases[] = {
        {"slow download", [](AgentTelemetry &t) { t.rx = 12000; }, "دانلود", "ناچیز", &LauncherPalette::textMuted},
        {"download", [](AgentTelemetry &t) { t.rx = 12500; }, "دانلود", "۰٫۱ مگابیت", &LauncherPalette::accent},
        {"upload", [](AgentTelemetry &t) { t.tx = 250000; }, "آپلود", "۲٫۰ مگابیت", &LauncherPalette::accent},
        {"brax 39", [](AgentTelemetry &t) { t.braxMs = 39; }, "پینگ تا Brax", "۳۹ میلیثانیه",
         &LauncherPalette::success},
        {"brax 40", [](AgentTelemetry &t) { t.braxMs = 40; }, "پینگ تا Brax", "۴۰ میلیثانیه",
         &LauncherPalette::warning},
        {"brax 150", [](AgentTelemetry &t) { t.braxMs = 150; }, "پینگ تا Brax", "۱۵۰ میلیثانیه",
         &LauncherPalette::danger},
        // One sample: too few pings for a loss figure.
        {"router, nothing sent", [](AgentTelemetry &t) { t.gw = ping(0, 0, std::nullopt); }, "روتر", "۰ میلیثانیه",
         &LauncherPalette::success},
        {"router slow", [](AgentTelemetry &t) { t.gw = ping(3, 0, 150); }, "روتر", "۱۵۰ میلیثانیه",
         &LauncherPalette::warning},
        {"router silent", [](AgentTelemetry &t) { t.gw = ping(3, 3, 12); }, "روتر", "جواب نمیدهد",
         &LauncherPalette::danger},
        {"internet", [](AgentTelemetry &t) { t.net = ping(3, 1, 60); }, "اینترنت", "۶۰ میلیثانیه",
         &LauncherPalette::success},
    };
    for (const Case &c : cases) {
        AgentTelemetry s = sample();
        c.set(s);
        const QList<Stat> row = TelemetryStrip::networkRow({s});
        ASSERT_EQ(row.size(), 1) << c.name;
        EXPECT_EQ(row[0].label, u(c.label)) << c.name;
        EXPECT_EQ(row[0].value, u(c.value)) << c.name;
        EXPECT_EQ(row[0].color, c.color) << c.name;
    }
    // Without any network figure there are no chips at all, not chips with dashes.
    EXPECT_TRUE(TelemetryStrip::networkRow({sample()}).isEmpty());
}

TEST(TelemetryStripNetwork, LossOverTheLastTenSamples)
{
    struct Case
    {
        const char *name;
        // Sent and lost are summed over the samples before dividing; the percentage is not an
        // average of each sample's own.
        std::vector<std::pair<int, int>> sentLost; // oldest first
        int ms;
        const char *value;
        ColorRef::Role color;
    };
    // The sums give 1 of 40 = 2.5 %, 3 of 100 = 3.0 % and 2 of 20 = 10 %. The first is a warning
    // only through its 160 ms, the second through its loss, and 10 % is danger. Of 3 pings sent, 1
    // was lost, but that is too few to show a figure. In the last case, counting the oldest sample
    // would give 20 of 40, or 50 %, instead of 0 %.
    const Case cases[] = {
        {"no loss", {{10, 0}, {10, 0}}, 20, "۲۰ میلیثانیه، ۰٪ گمشده", &LauncherPalette::success},
        {"2.5 % and slow", {{20, 0}, {20, 1}}, 160, "۱۶۰ میلیثانیه، ۲٫۵٪ گمشده", &LauncherPalette::warning},
        {"3 %", {{50, 1}, {50, 2}}, 20, "۲۰ میلیثانیه، ۳٫۰٪ گمشده", &LauncherPalette::warning},
        {"exactly 10 %", {{10, 1}, {10, 1}}, 20, "۲۰ میلیثانیه، ۱۰٪ گمشده", &LauncherPalette::danger},
        {"only 3 sent", {{1, 0}, {2, 1}}, 20, "۲۰ میلیثانیه", &LauncherPalette::success},
        // The eleventh newest sample's losses fall out of the window.
        {"old losses", {{20, 20}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}, 20,
         "۲۰ میلیثانیه، ۰٪ گمشده", &LauncherPalette::success},
    };
    for (const Case &c : cases) {
        QList<AgentTelemetry> history;
        for (const auto &[sent, lost] : c.sentLost) {
            // The growing size of the list serves as the second, so samples are in time order with
            // the newest at the end.
            AgentTelemetry s = sample(history.size());
            s.gw = ping(sent, lost, c.ms);
            history << s;
        }
        const QList<Stat> row = TelemetryStrip::networkRow(history);
        ASSERT_EQ(row.size(), 1) << c.name;
        EXPECT_EQ(row[0].value, u(c.value)) << c.name;
        EXPECT_EQ(row[0].color, c.color) << c.name;
        // The explanation belongs to the chip even when too few pings were sent for a percentage.
        EXPECT_EQ(row[0].tooltip,
                  u("تأخیر میانگین دور آخر. درصد بستهٔ گمشده روی حدود ۵ دقیقهٔ اخیر حساب شده است."))
            << c.name;
    }
}

TEST(SteamBlockTest, HeaderLinesAndTheRest)
{
    // A default status has no updates and an empty list, which reads as everything being up to
    // date.
    SteamStatus none;
    SteamBlock idle(none);
    EXPECT_EQ(idle.header().value, u("همهٔ بازیها بهروز"));
    EXPECT_EQ(idle.header().icon, QStringLiteral("cloud_done"));
    EXPECT_EQ(idle.header().color, &LauncherPalette::success);
    EXPECT_TRUE(idle.lines().isEmpty());

    SteamStatus waiting;
    // The total may exceed the list: 5 updates with 3 listed leave 2 for the closing "and more"
    // text.
    waiting.updates = 5;
    waiting.list = {SteamUpdate{QStringLiteral("Dota 2"), SteamState::queued, 40, 0},
                    SteamUpdate{QStringLiteral("Rust"), SteamState::paused, 30, 1572864},
                    SteamUpdate{QStringLiteral("Apex"), SteamState::queued, 0, 0}};
    SteamBlock block(waiting);
    // Nothing in the list is being updated, so the header speaks of games waiting, in the warning
    // colour.
    EXPECT_EQ(block.header().value, u("۵ بازی منتظر آپدیت"));
    EXPECT_EQ(block.header().color, &LauncherPalette::warning);
    const QList<SteamBlock::Line> lines = block.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].bar, 0.0); // queued: empty whatever its percent
    EXPECT_EQ(lines[0].state, u("در صف آپدیت"));
    EXPECT_TRUE(lines[0].size.isEmpty());
    // A paused update keeps its progress, 30 % as 0.3, whereas the queued one above hides its 40
    // %.
    EXPECT_DOUBLE_EQ(lines[1].bar, 0.3);
    EXPECT_EQ(lines[1].state, u("متوقف"));
    EXPECT_EQ(lines[1].size, u("۲ مگابایت"));
    EXPECT_EQ(block.moreText(), u("و ۲ بازی دیگر"));

    waiting.updates = 3;
    // One entry that is updating is enough to turn the whole header from waiting to updating. The
    // total now equals the list's length, so nothing is left for the "and more" text.
    waiting.list[2] = SteamUpdate{QStringLiteral("Apex"), SteamState::updating, 57, 0};
    block.setStatus(waiting);
    EXPECT_EQ(block.header().value, u("۳ بازی در حال آپدیت"));
    EXPECT_EQ(block.header().color, &LauncherPalette::accent);
    // A running update shows its percentage where the other states show a word.
    EXPECT_EQ(block.lines()[2].state, u("۵۷٪"));
    EXPECT_EQ(block.lines()[2].stateColor, &LauncherPalette::text);
    EXPECT_EQ(block.lines()[2].barColor, &LauncherPalette::accent);
    EXPECT_TRUE(block.moreText().isEmpty());
}

TEST(SparkPainterTest, PointsAndGaps)
{
    const QSizeF size(120, 30);
    // The arguments are index, count, value and box. The x runs from 0 at the first index to the
    // full width at the last, so index 1 of 3 lies at 60. The y is turned over: 0 is at the
    // bottom, 30, and 100 at the top, 0. A single value has no span to divide by and goes to the
    // right edge.
    EXPECT_EQ(SparkPainter::point(0, 1, 50, size), QPointF(120, 15)); // a lone value at the end
    EXPECT_EQ(SparkPainter::point(0, 3, 0, size), QPointF(0, 30));
    EXPECT_EQ(SparkPainter::point(2, 3, 140, size), QPointF(120, 0)); // clamped
    EXPECT_EQ(SparkPainter::point(1, 3, -5, size), QPointF(60, 30));

    // A missing value in the middle: the line goes straight from the first
    // point to the last, through the middle of the box.
    const QColor cpu(0, 120, 255);
    // The second series has no values at all, so only the first one can leave a line.
    SparkPainter spark({0, std::nullopt, 100}, {std::nullopt, std::nullopt, std::nullopt}, cpu, Qt::yellow,
                       Qt::transparent);
    QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
    // Black has no blue and neither has the yellow, so the blue channel tells the processor's line
    // from everything else.
    image.fill(Qt::black);
    QPainter p(&image);
    spark.paint(p, size);
    // The painter has to let go of the image before its pixels are read.
    p.end();
    // From (0, 30) to (120, 0) the straight line crosses (60, 15), while (60, 3) lies well above
    // it and stays dark. The limits are loose because the edges of a drawn line may blend with the
    // background.
    EXPECT_GT(qBlue(image.pixel(60, 15)), 150);
    EXPECT_LT(qBlue(image.pixel(60, 3)), 40);

    // Equal values and colours mean no difference. A gap that becomes a value, or a changed colour
    // alone, does count as one.
    EXPECT_FALSE(spark.differsFrom(SparkPainter({0, std::nullopt, 100}, {std::nullopt, std::nullopt, std::nullopt},
                                                cpu, Qt::yellow, Qt::transparent)));
    EXPECT_TRUE(spark.differsFrom(SparkPainter({0, 1, 100}, {std::nullopt, std::nullopt, std::nullopt}, cpu,
                                               Qt::yellow, Qt::transparent)));
    EXPECT_TRUE(spark.differsFrom(SparkPainter({0, std::nullopt, 100}, {std::nullopt, std::nullopt, std::nullopt},
                                               Qt::red, Qt::yellow, Qt::transparent)));
}

// Puts a strip into a real window, because its height, the wrapping of its chips and its tooltips
// exist only once it is laid out and shown. Tests then feed it with setData or resize the window,
// and process events before they measure.
class TelemetryStripTest : public ::testing::Test
{
protected:
    TelemetryStrip *show(const QList<AgentTelemetry> &history, const QList<TelemetryAlert> &alerts = {})
    {
        // A widget accepts only one layout, so a test calls show once and changes the strip
        // afterwards through setData.
        auto *column = new QVBoxLayout(&host.window);
        auto *strip = new TelemetryStrip(history, alerts, QMargins(12, 8, 12, 8));
        column->addWidget(strip);
        // The stretch takes the spare height, leaving the strip at the height it asks for. Without
        // it the checks for a height of 0 would measure the window instead.
        column->addStretch(1);
        host.show();
        return strip;
    }

    KitHost host{ThemeId::braxDark, QSize(900, 400)};
};

TEST_F(TelemetryStripTest, NothingWithoutSamplesAndTheSparklineFromTwo)
{
    TelemetryStrip *strip = show({});
    EXPECT_EQ(strip->height(), 0);
    EXPECT_EQ(strip->sizeHint().height(), 0);

    strip->setData({sample(0)}, {});
    // The new height is applied by the layout through posted events, so they must run before it is
    // measured.
    QApplication::processEvents();
    EXPECT_GT(strip->height(), 30);
    EXPECT_FALSE(strip->statsView()->hasSpark());
    // The network row exists but is hidden when the sample has no network figures. The Steam view,
    // checked next, is not even created.
    EXPECT_FALSE(strip->networkView()->isVisibleTo(strip));
    EXPECT_EQ(strip->steamView(), nullptr);

    AgentTelemetry second = sample(10);
    second.rx = 2000000;
    // An empty status is different from none: it is enough to bring up the Steam block.
    second.steam = SteamStatus{};
    strip->setData({sample(0), second}, {TelemetryAlert::diskLow, TelemetryAlert::ramHigh});
    QApplication::processEvents();
    EXPECT_TRUE(strip->statsView()->hasSpark());
    // The pills follow the order in which the alerts were given, the disk before the memory.
    EXPECT_EQ(strip->statsView()->pills(), (QStringList{u("فضای دیسک کم است"), u("رم تقریباً پر است")}));
    EXPECT_TRUE(strip->networkView()->isVisibleTo(strip));
    ASSERT_NE(strip->steamView(), nullptr);

    // Taking the samples away must collapse a strip that was fully shown, not only one that
    // started empty.
    strip->setData({}, {});
    QApplication::processEvents();
    EXPECT_EQ(strip->height(), 0);
}

TEST_F(TelemetryStripTest, TooltipsOfThePingAndTheSparkline)
{
    AgentTelemetry a = sample(0);
    // Two rounds of 10 pings are enough for a loss figure, so this chip is a normal one with its
    // explanation.
    a.gw = ping(10, 0, 5);
    AgentTelemetry b = sample(10);
    b.gw = ping(10, 0, 6);
    // All 4 pings were lost, so the second chip says that there is no answer.
    b.net = ping(4, 4, std::nullopt);
    TelemetryStrip *strip = show({a, b});
    QApplication::processEvents();

    const auto tipAt = [](StatRow *row, int item) {
        QToolTip::hideText();
        // Qt hides a tooltip with a short delay. Waiting for it keeps the previous tip from being
        // taken for the answer to this request.
        waitUntil([] { return !QToolTip::isVisible(); });
        const QPoint at = row->itemRect(item).center().toPoint();
        // The help event is sent directly with its local and global position, so the test needs
        // neither the mouse nor the hover delay.
        QHelpEvent help(QEvent::ToolTip, at, row->mapToGlobal(at));
        QApplication::sendEvent(row, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    StatRow *stats = strip->statsView();
    // The index one past the last chip addresses the sparkline.
    EXPECT_EQ(tipAt(stats, int(stats->stats().size())), u("نیم ساعت اخیر: پردازنده (آبی) و رم (کهربایی)"));
    EXPECT_EQ(tipAt(stats, 0), QString());
    StatRow *network = strip->networkView();
    ASSERT_EQ(network->stats().size(), 2);
    EXPECT_EQ(tipAt(network, 0), u("تأخیر میانگین دور آخر. درصد بستهٔ گمشده روی حدود ۵ دقیقهٔ اخیر حساب شده است."));
    EXPECT_EQ(network->stats()[1].value, u("جواب نمیدهد"));
    // A silent target has no average latency to explain, so it has no tooltip either.
    EXPECT_EQ(tipAt(network, 1), QString());
    QToolTip::hideText();
}

TEST_F(TelemetryStripTest, ChipsWrapOntoMoreLinesWhenNarrow)
{
    AgentTelemetry s = sample();
    s.app = QString(60, QLatin1Char('x'));
    // Two samples are needed so that the sparkline is also there to be wrapped.
    TelemetryStrip *strip = show({s, s});
    host.window.resize(900, 400);
    // The resize is laid out before the height is taken, or the comparison would use an old
    // layout.
    QApplication::processEvents();
    const int wide = strip->statsView()->height();
    host.window.resize(300, 400);
    QApplication::processEvents();
    StatRow *row = strip->statsView();
    EXPECT_GT(row->height(), wide);
    // Every chip stays inside the row, the long app name cut at 240 px.
    for (int i = 0; i <= int(row->stats().size()); ++i) {
        // The loop runs up to and including the number of chips, so the last rectangle is the
        // sparkline's.
        const QRectF r = row->itemRect(i);
        EXPECT_GE(r.left(), 0) << i;
        // Half a pixel of tolerance, because the rectangles are fractional and the widget's size
        // is whole.
        EXPECT_LE(r.right(), row->width() + 0.5) << i;
        EXPECT_LE(r.bottom(), row->height() + 0.5) << i;
    }
}
