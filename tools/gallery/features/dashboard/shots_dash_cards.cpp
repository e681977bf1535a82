// The device dashboard's cards and charts: figures, rows, rings, bars, the
// hour strip, line charts and action tiles, each in its cases.
#include "tools/gallery/gallery.h"

#include "core/digits.h"
#include "features/dashboard/action_tile.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/dash_stat.h"
#include "features/dashboard/hour_strip.h"
#include "features/dashboard/info_row.h"
#include "features/dashboard/line_chart_mini.h"
#include "features/dashboard/mini_bars.h"
#include "features/dashboard/ring_gauge.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Persian literals are stored as UTF-8 bytes, so they are decoded explicitly as such.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Stacks ready-made widgets in a bare container. The container has no parent yet; the items become
// its children through the layout, and whoever receives the result takes over the whole tree.
QWidget *column(std::initializer_list<QWidget *> items, int spacing = 0)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget *item : items)
        l->addWidget(item);
    return w;
}

QWidget *row(std::initializer_list<QWidget *> items, int spacing = 14)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    // An equal stretch factor makes the items share the width by the same weight instead of
    // following their own size hints.
    for (QWidget *item : items)
        l->addWidget(item, 1);
    return w;
}

QWidget *figures()
{
    // Three cases of a figure: the defaults with a caption, a colour and an icon with a long
    // value, and a colour with no caption.
    return row({new DashStat(u("تعداد"), u("۱۲۴"), u("میانگین مدت: ۱ ساعت و ۱۲ دقیقه")),
                new DashStat(u("مجموع"), u("۴۸ ساعت و ۲۰ دقیقه"), u("پرکارترین روز: ۲۴ آذر ۱۴۰۵"),
                             ColorRef(&LauncherPalette::accentDeep), QStringLiteral("schedule")),
                new DashStat(u("مجموع"), u("۱۲٬۴۸۰٬۰۰۰ تومان"), QString(), ColorRef(&LauncherPalette::success))});
}

QWidget *infoRows()
{
    // Built ahead of the list because its direction has to be set on the object. The identifier is
    // Latin text, and forcing left to right keeps its dash-separated groups in order among the
    // Persian rows.
    auto *id = new InfoRow(u("شناسهٔ کامپیوتر"), QStringLiteral("9F3A7C21-44D0-4B8E-A1"));
    id->setValueDirection(Qt::LeftToRight);
    return column({new InfoRow(u("نسخهٔ ایجنت"), u("۲٫۴٫۱")), id,
                   new InfoRow(u("آخرین اتصال"), u("همین الان"), ColorRef(&LauncherPalette::success)),
                   new InfoRow(u("در حال اجرا"), u("Counter-Strike 2 با نامی خیلی بلند که جا نمیشود و بریده میشود"),
                               ColorRef(&LauncherPalette::accent))});
}

QWidget *rings()
{
    // The gauges walk through the edges of the range: no value at all, which is distinct from the
    // 0 beside it, a fraction, exactly 100, and 120, which lies beyond the full ring.
    auto *w = row({new RingGauge(std::nullopt, u("پردازنده"), &LauncherPalette::accent),
                   new RingGauge(0, u("رم"), &LauncherPalette::warning),
                   new RingGauge(37.5, u("دیسک"), &LauncherPalette::success),
                   new RingGauge(100, u("شبکه"), &LauncherPalette::accentDeep),
                   new RingGauge(120, u("بیش از سقف"), &LauncherPalette::danger)},
                  8);
    return w;
}

QWidget *weekBars()
{
    // Minutes and labels pair up by index, seven of each, so a day added to one list must be added
    // to the other. Two of the days are zero to show empty bars.
    const QList<double> minutes{0, 95, 240.5, 180, 0, 312, 150};
    const QStringList labels{u("۲۰"), u("۲۱"), u("۲۲"), u("۲۳"), u("۲۴"), u("۲۵"), u("امروز")};
    // The formatter rounds to whole minutes, with halves going away from zero: 240.5 is shown as
    // 241.
    return new MiniBars(minutes, labels, 150, &LauncherPalette::accentDeep,
                        [](double v) { return faDigits(qint64(std::llround(v))); });
}

QWidget *monthBars()
{
    QList<double> values;
    QStringList labels;
    for (int i = 0; i < 30; ++i) {
        // Days 3, 10, 17 and 24 are zero, four gaps in the month. The others ride a sine on a
        // rising line: day 0 gives 200, day 14 about 190 at the bottom of the wave, and day 29
        // about 454.
        values << (i % 7 == 3 ? 0 : 200 + 150 * std::sin(i / 3.0) + i * 10);
        // Only each third bar gets a date, and the rest get an empty string so the lists keep the
        // same length. The day number wraps after 30: index 0 is 21, index 9 is 30, and index 12
        // is 3.
        labels << (i % 3 == 0 ? faDigits(1 + (i + 20) % 30) : QString());
    }
    return new MiniBars(values, labels, 150, &LauncherPalette::success);
}

// Gives the hour strip either a day of activity or, with `empty` set, 24 zeros, the case with
// nothing to scale by.
QWidget *hours(bool empty)
{
    QList<qint64> seconds(24, 0);
    if (!empty)
        for (int h = 0; h < 24; ++h)
            seconds[h] = h >= 10 ? qint64(3600 * (0.3 + 0.7 * std::sin((h - 10) / 4.5))) : (h < 2 ? 1200 : 0);
    for (qint64 &s : seconds)
        s = std::max<qint64>(0, s);
    return new HourStrip(seconds, &LauncherPalette::warning);
}

// Makes `n` points of a sine around `base`, with an optional hole. The hole is half open: 20 to 26
// drops points 20 through 25. With the default bounds of -1 the test can't succeed, so the line is
// unbroken.
QList<std::optional<double>> wave(int n, double base, double amp, int gapFrom = -1, int gapTo = -1)
{
    QList<std::optional<double>> out;
    for (int i = 0; i < n; ++i) {
        if (i >= gapFrom && i < gapTo)
            out << std::nullopt;
        else
            out << base + amp * std::sin(i / 4.0);
    }
    return out;
}

QWidget *cpuChart()
{
    // The processor line swings between about 15 and 75 and breaks for six points, while the
    // memory line stays within 56 to 68 without a break. Two series in one chart show that a gap
    // in one leaves the other whole.
    return new LineChartMini({LineSeries{u("پردازنده"), &LauncherPalette::accent, wave(60, 45, 30, 20, 26), u("٪")},
                              LineSeries{u("رم"), &LauncherPalette::warning, wave(60, 62, 6), u("٪")}},
                             100);
}

QWidget *pingChart()
{
    // Besides a normal line this holds two extremes. The router's `{4}` is a list with the single
    // value 4, not four entries, and the internet series has its hole from 0 to 60 over 60 points,
    // so it has a name and colour but no value at all.
    return new LineChartMini({LineSeries{u("تا Brax"), &LauncherPalette::accent, wave(60, 3, 1), QStringLiteral("ms")},
                              LineSeries{u("روتر"), &LauncherPalette::success, {4}, QStringLiteral("ms")},
                              LineSeries{u("اینترنت"), &LauncherPalette::warning, wave(60, 41, 12, 0, 60),
                                         QStringLiteral("ms")}});
}

QWidget *tiles()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // The tiles step through the two flags after the callback: left at their defaults, then true
    // and true, false and true, and false and false, the last under a caption saying the agent is
    // disconnected. The callbacks are empty, as nothing is pressed.
    grid->addWidget(new ActionTile(QStringLiteral("restart_alt"), u("ریستارت"), u("کامپیوتر دوباره روشن میشود"),
                                   [] {}),
                    0, 0);
    grid->addWidget(new ActionTile(QStringLiteral("power_settings_new"), u("خاموش کردن"), u("نشست باز بسته نمیشود"),
                                   [] {}, true, true, ColorRef(&LauncherPalette::success)),
                    0, 1);
    grid->addWidget(new ActionTile(QStringLiteral("build_circle"), u("حالت تعمیر"), u("دستگاه از سرویس خارج میشود"),
                                   [] {}, false, true, ColorRef(&LauncherPalette::warning)),
                    1, 0);
    grid->addWidget(new ActionTile(QStringLiteral("system_update"), u("آپدیت ایجنت"), u("ایجنت قطع است"), [] {},
                                   false, false),
                    1, 1);
    return w;
}

// The frame shared by both pages: three columns of equal stretch. The cards use rows 0 and 1, so
// the stretch on the empty row 3 collects the spare height and keeps them from being pulled apart.
// A page that grows into row 3 must move that stretch further down.
QGridLayout *grid(QWidget *host)
{
    auto *g = new QGridLayout(host);
    g->setContentsMargins(24, 20, 24, 20);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(14);
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);
    g->setRowStretch(3, 1);
    return g;
}

// Figures, info rows, rings and bars.
void buildCards(QWidget *host)
{
    QGridLayout *g = grid(host);
    // Three figures need more room than one column gives, so this card spans two and the info rows
    // take the third.
    g->addWidget(new DashCard(QStringLiteral("history"), u("نشستها و درآمد"), figures()), 0, 0, 1, 2);
    g->addWidget(new DashCard(QStringLiteral("memory"), u("ایجنت «PC-07»"), infoRows(), nullptr,
                              ColorRef(&LauncherPalette::success)),
                 0, 2);
    g->addWidget(new DashCard(QStringLiteral("insights"), u("بار سیستم"), rings(), nullptr,
                              ColorRef(&LauncherPalette::accentDeep)),
                 1, 0);
    g->addWidget(new DashCard(QStringLiteral("bar_chart"), u("زمان بازی روزانه (دقیقه)"), weekBars(), nullptr,
                              ColorRef(&LauncherPalette::accentDeep)),
                 1, 1);
    g->addWidget(new DashCard(QStringLiteral("payments"), u("درآمد روزانه"), monthBars(), nullptr,
                              ColorRef(&LauncherPalette::success)),
                 1, 2);
}

// The hour strip, line charts and action tiles.
void buildCharts(QWidget *host)
{
    QGridLayout *g = grid(host);
    // The busy day and the empty one share a card, one above the other.
    g->addWidget(new DashCard(QStringLiteral("schedule"), u("ساعتهای شلوغ"), column({hours(false), hours(true)}, 10),
                              nullptr, ColorRef(&LauncherPalette::warning)),
                 0, 0);
    g->addWidget(new DashCard(QStringLiteral("memory"), u("پردازنده و رم (نیم ساعت اخیر)"), cpuChart()), 0, 1);
    g->addWidget(new DashCard(QStringLiteral("wifi"), u("پینگ (میلیثانیه)"), pingChart(), nullptr,
                              ColorRef(&LauncherPalette::warning)),
                 0, 2);
    g->addWidget(new DashCard(QStringLiteral("tune"), u("کنترل"), tiles()), 1, 0, 1, 3);
}

// The last two fields are left out: these pages are complete once built and need no action
// afterwards.
const gallery::Register shots{
    {QStringLiteral("dashboard-cards"), QSize(1280, 800), buildCards},
    {QStringLiteral("dashboard-charts"), QSize(1280, 800), buildCharts},
};

} // namespace
