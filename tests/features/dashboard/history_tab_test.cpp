// The history tab of a device's dashboard over a real hall file: the period
// and the revenue switch, the figures, the daily chart, the busy hours and
// the latest sessions, kept in place as the hall changes.
#include "hall_screen_fixture.h"

#include "core/digits.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/dash_stat.h"
#include "features/dashboard/history_tab.h"
#include "features/dashboard/hour_strip.h"
#include "features/dashboard/mini_bars.h"
#include "features/dashboard/recent_sessions_list.h"
#include "features/dashboard/segment_switch.h"
#include "support/pointer.h"
#include "ui/kit/text_view.h"

#include <QVBoxLayout>

namespace {

// Fixture with a PC and a console whose past sessions are written straight into the database.
// Times are offsets from the start of today, taken from the test clock, so days and hours fall
// where a test needs them.
class HistoryTabTest : public HallScreenTest
{
protected:
    void SetUp() override
    {
        HallScreenTest::SetUp();
        pc = addDevice(QStringLiteral("PC-1"));
        ps = addDevice(QStringLiteral("PS-1"), DeviceKind::console);
        today = startOfLocalDay(clock.now());
    }

    // A closed session of the device, started at the time, of the minutes.
    qint64 addClosed(qint64 device, const QDateTime &start, qint64 minutes, std::optional<qint64> amount,
                     std::optional<QString> customer = std::nullopt)
    {
        // Inserting the row lets a test choose start, length and amount freely without moving the
        // clock. No customer is stored as NULL, which the tab shows as a guest.
        store->db().exec("INSERT INTO sessions(device_id, tariff_json, customer, started_at, ended_at, amount, status)"
                         " VALUES(?,?,?,?,?,?,'closed')",
                         {device, Tariff().toSnapshot(), customer, start.toMSecsSinceEpoch(),
                          start.addSecs(minutes * 60).toMSecsSinceEpoch(), amount});
        // The id lets a test attach rows of session_games to the session.
        return store->db().lastInsertId();
    }

    HistoryTab *open(qint64 device, int width = 1000)
    {
        // The floor is opened here, so sessions added before this call are in its data. Those
        // added later need floor->reload() and then tab->rebuild().
        FloorController &f = openFloor();
        // The layout installs itself on the window, and a widget takes just one, so open() is
        // called once per test.
        auto *column = new QVBoxLayout(&host.window);
        tab = new HistoryTab(f, device);
        column->addWidget(tab);
        host.window.resize(width, 1400);
        QApplication::processEvents();
        return tab;
    }

    qint64 pc = 0;
    qint64 ps = 0;
    QDateTime today;
    HistoryTab *tab = nullptr;
};

} // namespace

// Two sessions count: 90 + 30 minutes make 2 hours, an average of 1 hour. 45000 + 15001 make
// 60001, an average of 30000.5. The other two rows prove that the window and the device are both
// filtered.
TEST_F(HistoryTabTest, FiguresOfTheWeek)
{
    addClosed(pc, today.addSecs(-2 * 86400 + 18 * 3600), 90, 45000, u("سارا"));
    addClosed(pc, today.addSecs(-1 * 86400 + 20 * 3600), 30, 15001);
    addClosed(pc, today.addSecs(-9 * 86400), 60, 99000); // outside 7 days
    addClosed(ps, today.addSecs(-3600 * 5), 60, 99000);  // another device
    open(pc);

    EXPECT_EQ(tab->sessionsStat()->value(), u("۲"));
    EXPECT_EQ(tab->sessionsStat()->sub(), u("میانگین مدت: ۱ ساعت"));
    EXPECT_EQ(tab->playStat()->value(), u("۲ ساعت"));
    EXPECT_EQ(tab->playStat()->sub(), u("پرکارترین روز: ") + formatJalaliDate(today.addDays(-2)));
    EXPECT_EQ(tab->amountStat()->value(), formatToman(60001));
    EXPECT_EQ(tab->amountStat()->sub(), u("میانگین هر نشست: ") + formatToman(30001)); // a half rounds up
    EXPECT_EQ(tab->amountStat()->valueColor(), PaletteScope::of(tab)->success);
    // The session from 18:00 to 19:30 fills the whole hour from 18 but half of the next, and the
    // one at 20:00 also gives 30 minutes, so 18 wins.
    EXPECT_EQ(tab->busiestHourView()->text(), u("شلوغترین: ۱۸ تا ۱۹"));

    // Seven bars, oldest first, in minutes, each labelled with its Jalali day
    // and its value.
    MiniBars *bars = tab->dailyBars();
    ASSERT_EQ(bars->values().size(), 7);
    // The last bar, index 6, is today, so index 4 is two days ago and index 5 is yesterday.
    EXPECT_EQ(bars->values()[4], 90.0);
    EXPECT_EQ(bars->values()[5], 30.0);
    EXPECT_EQ(bars->labels()[6], faDigits(toJalali(today).day));
    EXPECT_TRUE(bars->hasValueLabels());
    EXPECT_EQ(tab->dailyCard()->title(), u("زمان بازی روزانه (دقیقه)"));

    // Newest first, a guest without a name.
    RecentSessionsList *recent = tab->recentList();
    ASSERT_EQ(recent->rows().size(), 2);
    EXPECT_FALSE(recent->withGames());
    EXPECT_EQ(recent->rows()[0].customer, u("مهمان"));
    EXPECT_EQ(recent->rows()[1].customer, u("سارا"));
    EXPECT_EQ(recent->rows()[1].duration, u("۱ ساعت و ۳۰ دقیقه"));
    EXPECT_EQ(recent->rows()[1].start, jalaliDayTime(today.addSecs(-2 * 86400 + 18 * 3600)));
    EXPECT_EQ(recent->rows()[1].amount, formatToman(45000));
}

// The one session is twenty days old, outside the default week. Counts and the average length read
// zero, while the notes that need a session, such as the busiest day and hour, are left empty.
TEST_F(HistoryTabTest, AnEmptyWindow)
{
    addClosed(pc, today.addSecs(-20 * 86400), 60, 1000);
    open(pc);
    EXPECT_EQ(tab->sessionsStat()->value(), u("۰"));
    EXPECT_EQ(tab->sessionsStat()->sub(), u("میانگین مدت: ۰ دقیقه"));
    EXPECT_TRUE(tab->playStat()->sub().isEmpty());
    EXPECT_TRUE(tab->amountStat()->sub().isEmpty());
    EXPECT_TRUE(tab->busiestHourView()->text().isEmpty());
    EXPECT_TRUE(tab->recentList()->rows().isEmpty());
    // Days without play still have a bar of zero, so the chart keeps its seven places.
    EXPECT_EQ(tab->dailyBars()->values(), QList<double>(7, 0.0));
}

TEST_F(HistoryTabTest, PeriodChipsAndTheRevenueSwitch)
{
    addClosed(pc, today.addSecs(-20 * 86400 + 3600 * 10), 60, 123456);
    addClosed(pc, today.addSecs(3600), 30, 20400);
    open(pc);
    // Counts the calls of the choice callback. Every click below changes something and adds one.
    int told = 0;
    tab->setOnChoice([&] { ++told; });
    EXPECT_EQ(tab->recentList()->rows().size(), 1);

    pointer::clicks(tab->periodChip(14), {0});
    EXPECT_EQ(tab->period(), 14);
    EXPECT_TRUE(tab->periodChip(14)->isSelected());
    EXPECT_FALSE(tab->periodChip(7)->isSelected());
    EXPECT_EQ(tab->dailyBars()->values().size(), 14);
    // With fourteen bars none of the day labels is left out.
    EXPECT_EQ(tab->dailyBars()->labels().count(QString()), 0);
    EXPECT_EQ(told, 1);

    // Thirty days: the old session comes in; labels under every third bar
    // from the oldest, no value texts.
    pointer::clicks(tab->periodChip(30), {0});
    EXPECT_EQ(tab->sessionsStat()->value(), u("۲"));
    EXPECT_EQ(tab->recentList()->rows().size(), 2);
    const QStringList labels = tab->dailyBars()->labels();
    ASSERT_EQ(labels.size(), 30);
    // Labels stand at 0, 3, 6 and so on up to 27; the other places hold empty strings, so the list
    // still has one entry per bar.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(labels[i].isEmpty(), i % 3 != 0) << i;
    EXPECT_FALSE(tab->dailyBars()->hasValueLabels());

    // Revenue: thousands of toman in the success colour.
    SegmentSwitch *sw = tab->revenueSwitch();
    // Segment 0 is playing time and segment 1 revenue; the click goes to the middle of the
    // segment's own rectangle.
    pointer::clicksAt(sw, sw->segmentRect(1).center().toPoint(), {0});
    EXPECT_TRUE(tab->revenue());
    EXPECT_EQ(sw->index(), 1);
    EXPECT_EQ(tab->dailyCard()->title(), u("درآمد روزانه"));
    // Today's 20400 toman divided by 1000. The next check makes sure that the new value has also
    // reached the painter.
    EXPECT_DOUBLE_EQ(tab->dailyBars()->values().last(), 20.4);
    EXPECT_EQ(tab->dailyBars()->painter().values().last(), 20.4);
    EXPECT_EQ(told, 3);

    // Back to a week: value texts with a K in revenue mode.
    pointer::clicks(tab->periodChip(7), {0});
    ASSERT_TRUE(tab->dailyBars()->hasValueLabels());
    // The text is rounded to a whole number: 20.4 thousand reads 20K. In playing time, 90.5
    // minutes reads 91 with no letter.
    EXPECT_EQ(tab->dailyBars()->valueText(20.4), u("۲۰K"));
    pointer::clicksAt(sw, sw->segmentRect(0).center().toPoint(), {0});
    EXPECT_EQ(tab->dailyBars()->valueText(90.5), u("۹۱"));
    // Seven days are already chosen, so this must not call the callback: the count stays at the
    // five clicks.
    tab->setPeriod(7);
    EXPECT_EQ(told, 5);
}

TEST_F(HistoryTabTest, AConsoleListsItsGamesAndTheTabFollowsTheHall)
{
    const qint64 s = addClosed(ps, today.addSecs(3600), 45, 30000, u("رضا"));
    // Three stretches of two games, the last one without an end. FIFA 25 comes back after PES, yet
    // the list below names it once, in the order of first play.
    store->db().exec("INSERT INTO session_games(session_id, game, from_sec, to_sec, at) VALUES(?,?,0,60,0),"
                     "(?,?,60,120,0),(?,?,120,NULL,0)",
                     {s, QStringLiteral("FIFA 25"), s, QStringLiteral("PES"), s, QStringLiteral("FIFA 25")});
    open(ps);
    RecentSessionsList *recent = tab->recentList();
    ASSERT_EQ(recent->rows().size(), 1);
    EXPECT_TRUE(recent->withGames());
    EXPECT_EQ(recent->headers(), (QStringList{u("مشتری"), u("شروع"), u("مدت"), u("بازی"), u("مبلغ")}));
    EXPECT_EQ(recent->rows()[0].games, u("FIFA 25، PES"));

    // A new session of the device: the same widgets show it after a rebuild.
    DashStat *stat = tab->sessionsStat();
    addClosed(ps, today.addSecs(7200), 15, 10000);
    // The floor reloads first because the tab builds its figures from it; a rebuild alone would
    // not bring in the new row.
    floor->reload();
    tab->rebuild();
    EXPECT_EQ(tab->sessionsStat(), stat);
    EXPECT_EQ(stat->value(), u("۲"));
    EXPECT_EQ(recent->rows().size(), 2);
    // The new session started an hour later, so it is now the first row. It has no game rows,
    // which gives a dash.
    EXPECT_EQ(recent->rows()[0].games, u("—"));
}

TEST_F(HistoryTabTest, FigureCardsInThreeColumnsFrom700)
{
    open(pc, 1000);
    // A figure's own position is relative to its card, so the cards, its parents, are compared
    // instead.
    const auto cardOf = [](QWidget *w) { return w->parentWidget(); };
    QWidget *a = cardOf(tab->sessionsStat());
    QWidget *b = cardOf(tab->playStat());
    EXPECT_EQ(a->y(), b->y());
    EXPECT_GT(a->x(), b->x()); // right to left: the first card at the right
    host.window.resize(600, 1400);
    QApplication::processEvents();
    EXPECT_LT(tab->width(), 700);
    // Below 700 px the cards stand under each other with equal widths.
    EXPECT_GT(b->y(), a->y());
    EXPECT_EQ(a->width(), b->width());
}

// No play gives an empty text. Hour 23 ends at 0, not 24. When two hours have the same 10 seconds,
// the earlier one is named, here 4 rather than 23.
TEST(HistoryTabText, BusiestHour)
{
    DeviceReport r;
    EXPECT_EQ(HistoryTab::busiestHourText(r), QString());
    r.hourSeconds[23] = 10;
    EXPECT_EQ(HistoryTab::busiestHourText(r), u("شلوغترین: ۲۳ تا ۰"));
    r.hourSeconds[4] = 10;
    EXPECT_EQ(HistoryTab::busiestHourText(r), u("شلوغترین: ۴ تا ۵"));
}
