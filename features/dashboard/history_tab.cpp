/*
 * Builds the cards once in the constructor and afterwards pushes new figures into them. A click on
 * a period chip or on the switch goes to choose(), which stores the choice, rebuilds and then
 * tells the dashboard; setPeriod() and setRevenue() do the same without telling it. rebuild()
 * looks the device up and hands it to fill(), which reads a fresh report for m_days, feeds the
 * figures and charts from it and reads the session list from the store. The static helpers turn a
 * report into chart values, labels and text without touching a widget.
 */
#include "features/dashboard/history_tab.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/pricing.h"
#include "core/store.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/dashboard/card_columns.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/dash_stat.h"
#include "features/dashboard/hour_strip.h"
#include "features/dashboard/mini_bars.h"
#include "features/dashboard/recent_sessions_list.h"
#include "features/dashboard/segment_switch.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/text_view.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The chips are appended in this order, so index i here and in m_periodChips mean the same period;
// periodChip() and fill() rely on that.
constexpr int kPeriods[] = {7, 14, 30};
constexpr int kRecentRows = 40;

// Null when the hall has no device with this id; rebuild() then leaves the widgets as they are.
const Device *deviceIn(const FloorController &floor, qint64 id)
{
    for (const Device &d : floor.devices())
        if (d.id == id)
            return &d;
    return nullptr;
}

} // namespace

HistoryTab::HistoryTab(FloorController &floor, qint64 deviceId, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_deviceId(deviceId)
{
    auto *column = new QVBoxLayout(this);
    // The dashboard's body leaves its tabs their own margins.
    column->setContentsMargins(18, 18, 18, 24);
    column->setSpacing(14);

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 8, 8);
    // The click handler reads m_revenue when it runs, not when the chip is built, so changing the
    // period keeps the current side of the switch.
    for (int days : kPeriods) {
        OptionChip *chip = optionChip(faDigits(days) + QStringLiteral(" روز"), days == m_days,
                                      [this, days] { choose(days, m_revenue); });
        m_periodChips.append(chip);
        flow->addWidget(chip);
    }
    column->addWidget(chips);

    // The figures and the daily card's title start empty; fill() sets them.
    m_sessionsStat = new DashStat(QStringLiteral("تعداد"), QString());
    m_playStat = new DashStat(QStringLiteral("مجموع"), QString());
    m_amountStat = new DashStat(QStringLiteral("مجموع"), QString(), QString(), ColorRef(&LauncherPalette::success));
    auto *figures = new QWidget;
    m_figures = new CardColumns(figures, 3);
    m_figures->addWidget(new DashCard(QStringLiteral("receipt_long"), QStringLiteral("نشستها"), m_sessionsStat));
    m_figures->addWidget(new DashCard(QStringLiteral("schedule"), QStringLiteral("زمان بازی"), m_playStat, nullptr,
                                      ColorRef(&LauncherPalette::accentDeep)));
    m_figures->addWidget(new DashCard(QStringLiteral("payments"), QStringLiteral("درآمد"), m_amountStat, nullptr,
                                      ColorRef(&LauncherPalette::success)));
    // The figures stand side by side or stacked, see resizeEvent(), so their height depends on the
    // width they get.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    figures->setSizePolicy(policy);
    column->addWidget(figures);

    // Index 0 is play time and 1 is revenue; fill() sets the index by the same order.
    m_revenueSwitch = new SegmentSwitch({QStringLiteral("زمان"), QStringLiteral("درآمد")}, 0,
                                        [this](int i) { choose(m_days, i == 1); });
    m_dailyBars = new MiniBars({}, {}, 150, &LauncherPalette::accentDeep);
    m_dailyCard = new DashCard(QStringLiteral("bar_chart"), QString(), m_dailyBars, m_revenueSwitch,
                               ColorRef(&LauncherPalette::accentDeep));
    column->addWidget(m_dailyCard);

    m_hours = new HourStrip({}, &LauncherPalette::warning);
    m_busiestHour = new TextView(QString(), appTextStyle(12).withWeight(700).withHeight(1.4),
                                 &LauncherPalette::textMuted);
    column->addWidget(new DashCard(QStringLiteral("local_fire_department"), QStringLiteral("ساعتهای شلوغ"), m_hours,
                                   m_busiestHour, ColorRef(&LauncherPalette::warning)));

    m_recent = new RecentSessionsList;
    column->addWidget(new DashCard(QStringLiteral("history"), QStringLiteral("نشستهای اخیر"), m_recent));
    // Takes up the spare height, so the cards stay together at the top.
    column->addStretch(1);

    // Has to come last: fill() writes to every widget created above.
    rebuild();
}

// For the dashboard's own use: unlike choose() it does not call m_onChoice, so setting a period
// from outside is not reported back.
void HistoryTab::setPeriod(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    rebuild();
}

void HistoryTab::setRevenue(bool revenue)
{
    if (revenue == m_revenue)
        return;
    m_revenue = revenue;
    rebuild();
}

// The operator's path. Choosing what is already shown neither reads the store nor calls
// m_onChoice.
void HistoryTab::choose(int days, bool revenue)
{
    if (days == m_days && revenue == m_revenue)
        return;
    m_days = days;
    m_revenue = revenue;
    rebuild();
    if (m_onChoice) {
        // Runs a copy, because the callback may call setOnChoice(), and replacing m_onChoice would
        // destroy the function while it is still running.
        const std::function<void()> tell = m_onChoice;
        tell();
    }
}

OptionChip *HistoryTab::periodChip(int days) const
{
    for (int i = 0; i < int(std::size(kPeriods)); ++i)
        if (kPeriods[i] == days)
            return m_periodChips.value(i);
    return nullptr;
}

QList<double> HistoryTab::dailyValues(const DeviceReport &report, bool revenue)
{
    // Revenue is in thousands and play time in minutes: an amount of 45600 gives 45.6, and 5400
    // seconds give 90.
    QList<double> out;
    for (const DeviceDayStat &d : report.days)
        out << (revenue ? double(d.amount) / 1000.0 : double(d.playSeconds) / 60.0);
    return out;
}

QStringList HistoryTab::dailyLabels(const DeviceReport &report)
{
    QStringList out;
    // Up to 14 days each bar has its day of the Jalali month; beyond that every third one has, so
    // 30 days are labelled at indexes 0, 3 and so on to 27. The others get an empty string, which
    // keeps labels and values the same length.
    const bool all = report.days.size() <= 14;
    for (int i = 0; i < report.days.size(); ++i)
        out << (all || i % 3 == 0 ? faDigits(toJalali(report.days[i].day).day) : QString());
    return out;
}

QString HistoryTab::busiestHourText(const DeviceReport &report)
{
    const std::optional<int> h = report.busiestHour();
    if (!h)
        return QString();
    // The modulo makes the hour after 23 read as 0.
    return QStringLiteral("شلوغترین: ") + faDigits(*h) + QStringLiteral(" تا ") + faDigits((*h + 1) % 24);
}

void HistoryTab::rebuild()
{
    const Device *device = deviceIn(m_floor, m_deviceId);
    if (!device)
        return;
    // rebuild() also runs from click handlers, and Qt does not support exceptions passing through
    // its event loop, so a failed read has to end here.
    try {
        fill(*device);
    } catch (const std::exception &e) {
        // The store could not be read: the figures shown stay until the next change.
        qWarning("history tab: %s", e.what());
    }
}

void HistoryTab::fill(const Device &device)
{
    m_report = reportFor(m_floor, m_deviceId, m_days);
    const DeviceReport &r = m_report;

    for (int i = 0; i < m_periodChips.size(); ++i)
        m_periodChips[i]->setSelected(kPeriods[i] == m_days);

    // With no sessions the average length is shown as zero and the average amount is left empty;
    // both checks also avoid a division by zero.
    m_sessionsStat->setValue(faDigits(r.sessions));
    m_sessionsStat->setSub(QStringLiteral("میانگین مدت: ")
                           + formatPlayDuration(r.sessions > 0 ? r.playSeconds / r.sessions : 0));
    m_playStat->setValue(formatPlayDuration(r.playSeconds));
    const std::optional<DeviceDayStat> busiest = r.busiestDay();
    m_playStat->setSub(busiest ? QStringLiteral("پرکارترین روز: ") + formatJalaliDate(busiest->day) : QString());
    m_amountStat->setValue(formatToman(r.amount));
    m_amountStat->setSub(r.sessions > 0 ? QStringLiteral("میانگین هر نشست: ")
                                              + formatToman(std::llround(double(r.amount) / double(r.sessions)))
                                        : QString());

    m_dailyCard->setTitle(m_revenue ? QStringLiteral("درآمد روزانه") : QStringLiteral("زمان بازی روزانه (دقیقه)"));
    m_revenueSwitch->setIndex(m_revenue ? 1 : 0);
    // Follows the limit of 14 days in dailyLabels(): for a longer period the function stays empty.
    // The K matches the thousands from dailyValues(), so 45.6 reads as 46K.
    BarsPainter::LabelFn valueText;
    if (r.days.size() <= 14) {
        const bool revenue = m_revenue;
        valueText = [revenue](double v) {
            return faDigits(qint64(std::llround(v))) + (revenue ? QStringLiteral("K") : QString());
        };
    }
    m_dailyBars->setData(dailyValues(r, m_revenue), dailyLabels(r),
                         m_revenue ? ColorRef(&LauncherPalette::success) : ColorRef(&LauncherPalette::accentDeep),
                         valueText);

    m_hours->setData(QList<qint64>(r.hourSeconds.cbegin(), r.hourSeconds.cend()), &LauncherPalette::warning);
    m_busiestHour->setText(busiestHourText(r));

    // The list begins at the report's first day, so it covers the same period as the cards; a
    // report without days falls back to the start of today.
    const QDateTime now = m_floor.now();
    const QDateTime from = r.days.isEmpty() ? startOfLocalDay(now) : r.days.first().day;
    const bool console = device.kind == DeviceKind::console;
    QList<RecentSessionsList::Row> rows;
    for (const SessionRow &s : m_floor.store().closedSessions(m_deviceId, kRecentRows, from)) {
        // A session without an end time counts up to its pause if it is paused, otherwise up to
        // now, so a pause still running is not shown as play.
        QDateTime end = now;
        if (s.endedAt)
            end = *s.endedAt;
        else if (s.status == SessionStatus::paused && s.pausedAt)
            end = *s.pausedAt;
        // A missing or empty customer name is shown as a guest and a missing amount as 0. The
        // games are read for consoles only, which spares other devices one store read per row.
        rows.append({s.customer && !s.customer->isEmpty() ? *s.customer : QStringLiteral("مهمان"),
                     jalaliDayTime(s.startedAt),
                     formatPlayDuration(playedSecondsBetween(end, s.pausedTotalSec, s.startedAt)),
                     console ? sessionGamesText(m_floor.store().sessionGames(s.id)) : QString(),
                     formatToman(s.amount.value_or(0))});
    }
    // The rows are set after the loop has finished, so a read that throws midway leaves the old
    // list whole.
    m_recent->setRows(rows, console);
}

void HistoryTab::resizeEvent(QResizeEvent *event)
{
    // The three figures sit side by side from 700 px and stack in one column below that, going by
    // the new width in the event.
    m_figures->setColumns(event->size().width() >= 700 ? 3 : 1);
    QWidget::resizeEvent(event);
}
