/*
 * Builds the cards that sum up one device: its live state, today, the week, health, games or apps,
 * busy hours and recent sessions. Everything in the column layout is thrown away by rebuild, which
 * then gathers the report and the agent's history once and passes them to one builder per card.
 * The live card follows the floor clock by itself; the others get new data only through the next
 * rebuild. Builders that query the store themselves catch its exceptions and fall back to their
 * empty text, so such a failure costs one card's content and not the tab.
 */
#include "features/dashboard/overview_tab.h"

#include "core/agent_manager.h"
#include "core/device_report.h"
#include "core/floor_controller.h"
#include "core/pricing.h"
#include "core/store.h"
#include "features/common/text_format.h"
#include "features/dashboard/card_columns.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/dash_stat.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/dashboard/hour_strip.h"
#include "features/dashboard/info_row.h"
#include "features/dashboard/live_card.h"
#include "features/dashboard/mini_bars.h"
#include "features/dashboard/ring_gauge.h"
#include "features/dashboard/share_bar.h"
#include "features/dashboard/telemetry_text.h"
#include "ui/buttons/ghost_button.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSide = 18;
// Between a figure and what follows: the Persian comma, never a dot that a
// reader could take for a zero.
const QString kJoin = QStringLiteral("، ");

// These are plain UTF-8 literals, so they pass through QString::fromUtf8 on use. Month m is at
// index m - 1.
const char *const kMonths[] = {"فروردین", "اردیبهشت", "خرداد", "تیر", "مرداد", "شهریور",
                               "مهر",     "آبان",      "آذر",   "دی",  "بهمن",  "اسفند"};

TextView *muted(const QString &text, const AppTextStyle &style = TextRole::body())
{
    auto *view = new TextView(text, style, &LauncherPalette::textMuted);
    view->setWrap(true);
    return view;
}

TextView *cornerText(const QString &text)
{
    return new TextView(text, TextRole::bodySmall().withWeight(700), &LauncherPalette::textMuted);
}

QWidget *messageRow(const QString &icon, const QString &text)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // The icon is aligned to the top so that it stays beside the first line when the text wraps.
    h->addWidget(new IconView(icon, 20, &LauncherPalette::textMuted), 0, Qt::AlignTop);
    auto *t = muted(text);
    t->setObjectName(QStringLiteral("healthMessage"));
    h->addWidget(t, 1);
    return row;
}

// Both limits are inclusive and the higher one is tested first. With 75 and 90, a value of 74
// gives success, 75 gives warning and 90 gives danger.
ColorRef::Role levelRole(double value, double warn, double bad)
{
    if (value >= bad)
        return &LauncherPalette::danger;
    if (value >= warn)
        return &LauncherPalette::warning;
    return &LauncherPalette::success;
}

QWidget *column(int spacing = 8)
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return w;
}

// The cast is unchecked, so only widgets made by column may be passed here.
QVBoxLayout *colOf(QWidget *w)
{
    return static_cast<QVBoxLayout *>(w->layout());
}

} // namespace

// Only the empty column layout is made here; the cards come with rebuild.
OverviewTab::OverviewTab(DeviceDashboardState &state, QWidget *parent) : DashTabBody(state, parent)
{
    setObjectName(QStringLiteral("overviewTab"));
    m_columns = new CardColumns(this);
    m_columns->setContentsMargins(kSide, kSide, kSide, 24);
}

int OverviewTab::columns() const
{
    return m_columns->columnsAt(width());
}

QString OverviewTab::shortPlayDuration(qint64 seconds)
{
    // The shortening replaces unit words in the finished text, so it depends on the exact wording
    // and spaces that formatPlayDuration produces.
    QString text = formatPlayDuration(seconds);
    text.replace(QStringLiteral(" دقیقه"), QStringLiteral("د"));
    // The form with "and" must be replaced before the bare hour word, or the "and" would be left
    // behind. In this order «۲ ساعت و ۵ دقیقه» becomes «۲س ۵د».
    text.replace(QStringLiteral(" ساعت و "), QStringLiteral("س "));
    text.replace(QStringLiteral(" ساعت"), QStringLiteral("س"));
    return text;
}

QString OverviewTab::busiestText(const std::array<qint64, 24> &hours)
{
    int best = 0;
    for (int h = 1; h < 24; ++h) {
        // The strict comparison keeps the earliest of several equally busy hours.
        if (hours[h] > hours[best])
            best = h;
    }
    // If even the largest hour holds nothing, there is no busiest hour to name.
    if (hours[best] <= 0)
        return QStringLiteral("بدون داده");
    // The modulo closes the day: hour 23 is shown as 23 to 0.
    return QStringLiteral("شلوغترین: ") + faDigits(QString::number(best)) + QStringLiteral(" تا ") +
           faDigits(QString::number((best + 1) % 24));
}

void OverviewTab::rebuild(const Device &device, int)
{
    // An item taken from the layout belongs to the caller, and deleting it does not delete its
    // widget. The widget is hidden at once but destroyed only later from the event loop, so it
    // outlives the current call even if one of its own buttons led here.
    while (QLayoutItem *item = m_columns->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The list holds plain pointers to the widgets just given up, so it is emptied before new
    // cards go in.
    m_cards.clear();

    // One report over seven days feeds the today, week and busy hours cards, so their figures come
    // from the same reading.
    const DeviceReport report = reportFor(m_state.floor(), device.id, 7);
    const std::optional<AgentRow> agent = m_state.agentOf(device);
    const bool online = m_state.isOnline(agent);
    // The history stays empty without an agent or an agent manager, and the cards take an empty
    // list as "no sample". It is also read for an agent that is not online: healthCard checks
    // online as well, while appsCard uses the last sample in either case.
    QList<AgentTelemetry> history;
    if (agent && m_state.agents())
        history = m_state.agents()->telemetry().history(agent->id);

    m_live = new LiveCard(m_state, device);
    m_columns->addWidget(m_live);
    // The order here is the order on screen after the live card. A console gets the games card in
    // the place where other kinds of device get the apps card.
    QList<QWidget *> cards{todayCard(report), weekCard(report), healthCard(device, agent, online, history),
                           device.kind == DeviceKind::console ? frequentGamesCard(device)
                                                              : appsCard(device, agent, history),
                           busyHoursCard(report), recentSessionsCard(device)};
    for (QWidget *card : cards) {
        m_columns->addWidget(card);
        // The builders return QWidget pointers, but each of them creates a DashCard, which is what
        // makes this unchecked cast valid. A new builder has to keep to that.
        m_cards << static_cast<DashCard *>(card);
    }
}

QStringList OverviewTab::cardTitles() const
{
    QStringList out;
    // The live card is not a DashCard and is not in m_cards, so its title is added separately,
    // first as in the layout.
    if (m_live)
        out << m_live->title();
    for (DashCard *c : m_cards)
        out << c->title();
    return out;
}

// Gives the first card with exactly this title, or null. The live card is not searched.
DashCard *OverviewTab::card(const QString &title) const
{
    for (DashCard *c : m_cards) {
        if (c->title() == title)
            return c;
    }
    return nullptr;
}

QWidget *OverviewTab::todayCard(const DeviceReport &report)
{
    // The report's days run from the oldest to today, so today is the last entry and yesterday the
    // one before. A default entry stands in for a missing day, so the card is built even from an
    // empty report.
    const DeviceDayStat today = report.days.isEmpty() ? DeviceDayStat{} : report.days.last();
    const DeviceDayStat yesterday = report.days.size() >= 2 ? report.days[report.days.size() - 2] : DeviceDayStat{};
    QWidget *body = column(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new DashStat(QStringLiteral("نشست"), faDigits(QString::number(today.sessions))), 1);
    // The short form is used because two figures share this row; the line for yesterday below has
    // room for the full wording.
    row->addWidget(new DashStat(QStringLiteral("ساعت بازی"), shortPlayDuration(today.playSeconds)), 1);
    colOf(body)->addLayout(row);
    colOf(body)->addWidget(new DashStat(QStringLiteral("درآمد این دستگاه"), formatToman(today.amount), QString(),
                                        ColorRef(&LauncherPalette::accent)));
    auto *prev = muted(QStringLiteral("دیروز: ") + formatToman(yesterday.amount) + kJoin +
                           formatPlayDuration(yesterday.playSeconds),
                       TextRole::bodySmall());
    prev->setObjectName(QStringLiteral("yesterday"));
    colOf(body)->addWidget(prev);
    return new DashCard(QStringLiteral("today"), QStringLiteral("امروز"), body, nullptr,
                        ColorRef(&LauncherPalette::success));
}

QWidget *OverviewTab::weekCard(const DeviceReport &report)
{
    QList<double> values;
    QStringList labels;
    for (int i = 0; i < report.days.size(); ++i) {
        // Bars are measured in minutes, so 5400 seconds give 90.
        values << double(report.days[i].playSeconds) / 60.0;
        // The last bar is named as today, the others by their day of the Jalali month.
        labels << (i == report.days.size() - 1 ? QStringLiteral("امروز")
                                               : faDigits(QString::number(toJalali(report.days[i].day).day)));
    }
    // The 118 px are for the bars alone; MiniBars adds the height of the labels. No label function
    // is passed, so no values stand above the bars and the week's total goes in the card's corner.
    auto *bars = new MiniBars(values, labels, 118, &LauncherPalette::accentDeep);
    return new DashCard(QStringLiteral("bar_chart"), QStringLiteral("هفتهٔ اخیر"), bars,
                        cornerText(formatPlayDuration(report.playSeconds)), ColorRef(&LauncherPalette::accentDeep));
}

QWidget *OverviewTab::healthCard(const Device &device, const std::optional<AgentRow> &agent, bool online,
                                 const QList<AgentTelemetry> &history)
{
    // Without an agent there is no connection to report, and the corner stays null.
    QWidget *corner = nullptr;
    if (agent) {
        corner = new TextView(online ? QStringLiteral("آنلاین") : QStringLiteral("قطع"),
                              TextRole::bodySmall().withWeight(700),
                              online ? &LauncherPalette::success : &LauncherPalette::danger);
    }
    QWidget *body = column(12);
    // Gauges need both a live connection and at least one sample. The branches after it separate
    // the reasons for having none: a console without an agent, another device without one, an
    // agent online but with no sample yet, and an agent that is not online.
    if (online && !history.isEmpty()) {
        const AgentTelemetry &last = history.last();
        auto *gauges = new QHBoxLayout;
        gauges->setSpacing(0);
        // The 0 for an absent processor value serves only to pick a colour; the gauge itself is
        // given nullopt and so can tell "unknown" from 0.
        const double cpu = last.cpu.value_or(0);
        // A disk of 500 with 125 free gives 75 percent used, still below the warning limit of 85.
        // A total of 0 gives 0 instead of a division by zero.
        const double used = last.diskTotal > 0 ? 100.0 - last.diskFree * 100.0 / last.diskTotal : 0.0;
        // Equal stretches before, between and after the gauges share out the spare width evenly.
        gauges->addStretch(1);
        gauges->addWidget(new RingGauge(last.cpu ? std::optional<double>(*last.cpu) : std::nullopt,
                                        QStringLiteral("پردازنده"), levelRole(cpu, 75, 90)));
        gauges->addStretch(1);
        gauges->addWidget(new RingGauge(double(last.ram), QStringLiteral("رم"), levelRole(last.ram, 80, 92)));
        gauges->addStretch(1);
        gauges->addWidget(new RingGauge(used, QStringLiteral("دیسک"), levelRole(used, 85, 92)));
        gauges->addStretch(1);
        colOf(body)->addLayout(gauges);
        auto *facts = new QWidget;
        auto *flow = new FlowLayout(facts, 14, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        auto fact = [flow](const QString &text) {
            flow->addWidget(new TextView(text, TextRole::bodySmall(), &LauncherPalette::textMuted));
        };
        // Ping and download rate are left out when the sample has none, while the uptime is shown
        // for every sample.
        if (last.braxMs)
            fact(QStringLiteral("پینگ Brax: ") + faDigits(QString::number(*last.braxMs)) + QStringLiteral("ms"));
        if (last.rx)
            fact(QStringLiteral("دانلود: ") + mbitText(*last.rx));
        fact(QStringLiteral("روشن: ") + uptimeText(last.up));
        colOf(body)->addWidget(facts);
        auto *more = new GhostButton(QStringLiteral("جزئیات سلامت و شبکه"), [this] { m_state.setTab(DashTab::health); },
                                     42);
        more->setIcon(QStringLiteral("open_in_new"));
        more->setObjectName(QStringLiteral("healthDetails"));
        colOf(body)->addWidget(more, 0, Qt::AlignLeading);
    } else if (!agent && device.kind == DeviceKind::console) {
        // This text only explains the lack of data for a console; the one for other devices tells
        // the user how to link an agent.
        colOf(body)->addWidget(messageRow(QStringLiteral("link_off"),
                                          QStringLiteral("کنسول ایجنت ندارد؛ فقط تایمر و صورتحساب در Brax ثبت میشود.")));
    } else if (!agent) {
        colOf(body)->addWidget(messageRow(
            QStringLiteral("link_off"),
            QStringLiteral("ایجنتی به این دستگاه وصل نیست. در صفحهٔ «ایجنتها» ایجنت این کامپیوتر را به «") + device.name +
                QStringLiteral("» وصل کن تا سلامت و کنترل از راه دور فعال شود.")));
    } else if (online) {
        colOf(body)->addWidget(
            messageRow(QStringLiteral("signal_wifi_off"), QStringLiteral("منتظر اولین گزارش سلامت (حدود نیم دقیقه)…")));
    } else {
        colOf(body)->addWidget(messageRow(QStringLiteral("signal_wifi_off"),
                                          QStringLiteral("ایجنت قطع است؛ سلامت سیستم نشان داده نمیشود.")));
    }
    // The icon's colour follows the connection, not the readings, which have colours of their own
    // on the gauges.
    return new DashCard(QStringLiteral("monitor_heart"), QStringLiteral("سلامت سیستم"), body, corner,
                        ColorRef(online ? &LauncherPalette::success : &LauncherPalette::textMuted));
}

QWidget *OverviewTab::appsCard(const Device &device, const std::optional<AgentRow> &agent,
                               const QList<AgentTelemetry> &history)
{
    QWidget *body = column(0);
    // This points into the caller's list, which outlives the call, so no sample is copied.
    const AgentTelemetry *last = history.isEmpty() ? nullptr : &history.last();
    const bool hasSession = m_state.floor().sessionOf(device.id);
    QString app;
    // A blank program name counts as none. The session then decides the text: unknown while one is
    // running, otherwise that no customer is at the machine.
    if (last && last->app && !last->app->trimmed().isEmpty())
        app = last->app->trimmed();
    else
        app = hasSession ? QStringLiteral("نامشخص") : QStringLiteral("مشتری پشت سیستم نیست");
    colOf(body)->addWidget(new InfoRow(QStringLiteral("در حال اجرا"), app));

    // Without Steam data the row says whether that is for lack of an agent or only for lack of
    // information.
    if (!last || !last->steam) {
        colOf(body)->addWidget(new InfoRow(QStringLiteral("Steam"), agent ? QStringLiteral("اطلاعاتی نیست")
                                                                          : QStringLiteral("ایجنت وصل نیست")));
    } else if (last->steam->updates <= 0) {
        colOf(body)->addWidget(
            new InfoRow(QStringLiteral("Steam"), QStringLiteral("همهٔ بازیها بهروز"), ColorRef(&LauncherPalette::success)));
    } else {
        // The dereference is valid here because the first branch took the case without a sample or
        // without Steam data.
        const SteamStatus &steam = *last->steam;
        const bool updating = steam.anyUpdating();
        colOf(body)->addWidget(new InfoRow(QStringLiteral("Steam"),
                                           faDigits(QString::number(steam.updates)) + QStringLiteral(" بازی ") +
                                               (updating ? QStringLiteral("در حال آپدیت") : QStringLiteral("منتظر آپدیت")),
                                           ColorRef(updating ? &LauncherPalette::accent : &LauncherPalette::warning)));
        // At most three games are listed, while the row above gives the full count: with 5 updates
        // it says 5 and up to three lines follow.
        for (int i = 0; i < steam.list.size() && i < 3; ++i) {
            const SteamUpdate &u = steam.list[i];
            // The percentage is shown only during an update; other states are shown by their
            // label.
            const QString state = u.state == SteamState::updating
                                      ? faDigits(QString::number(u.pct)) + QStringLiteral("٪")
                                      : steamStateLabel(u.state);
            auto *line = new TextView(u.name + QStringLiteral(": ") + state, TextRole::captionSmall(),
                                      &LauncherPalette::textMuted);
            line->setObjectName(QStringLiteral("steamLine"));
            colOf(body)->addWidget(line);
        }
    }
    return new DashCard(QStringLiteral("apps"), QStringLiteral("برنامه و Steam"), body);
}

QWidget *OverviewTab::frequentGamesCard(const Device &device)
{
    FloorController &floor = m_state.floor();
    const QDateTime now = floor.now();
    // Six days before the start of today makes seven local days with today included: on the 10th
    // the range starts with the 4th.
    const QDateTime from = startOfLocalDay(now).addDays(-6);
    std::vector<GameStat> stats;
    try {
        // The range ends 86400 seconds, one day, after now, so its end cannot cut off what was
        // played up to this moment.
        stats = floor.store().gameStats(from, now.addSecs(86400), now, device.id);
    } catch (const std::exception &e) {
        // The list stays empty after a failure, so the card shows the same text as for a console
        // without games.
        qWarning("dashboard: frequent games: %s", e.what());
    }
    // Keeping the first four and taking the front as the largest below both rely on the store
    // giving the longest played game first.
    if (stats.size() > 4)
        stats.resize(4);
    QWidget *body = column(10);
    if (stats.empty()) {
        auto *empty = muted(QStringLiteral("هنوز بازیای روی این کنسول ثبت نشده. هنگام شروع نشست یا از تب «بازیها» ثبت کن."));
        empty->setObjectName(QStringLiteral("gamesEmpty"));
        colOf(body)->addWidget(empty);
    }
    // The longest time is the full bar: with 7200 and 1800 seconds the shares are 1 and 0.25. The
    // lower bound of 1 keeps the division valid when all times are 0.
    const double top = stats.empty() ? 1.0 : std::max<double>(1.0, double(stats.front().seconds));
    for (const GameStat &s : stats) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *name = new TextView(s.game, TextRole::lineTitle(), &LauncherPalette::text);
        name->setWrap(true);
        name->setMaxLines(2);
        name->setObjectName(QStringLiteral("frequentGame"));
        row->addWidget(name, 1);
        row->addWidget(new TextView(formatPlayDuration(s.seconds), TextRole::bodySmall(), &LauncherPalette::textMuted),
                       0, Qt::AlignTop);
        colOf(body)->addLayout(row);
        colOf(body)->addWidget(new ShareBar(double(s.seconds) / top, &LauncherPalette::accent, 7));
    }
    return new DashCard(QStringLiteral("sports_esports"), QStringLiteral("بازیهای پرتکرار (هفته)"), body);
}

QWidget *OverviewTab::busyHoursCard(const DeviceReport &report)
{
    // The hours are copied in order, so the position in the list is still the hour of the day.
    QList<qint64> hours;
    for (qint64 s : report.hourSeconds)
        hours << s;
    auto *strip = new HourStrip(hours, &LauncherPalette::warning);
    // The text is worked out from the same array as the strip, so the hour it names is a peak of
    // the strip.
    auto *corner = cornerText(busiestText(report.hourSeconds));
    corner->setObjectName(QStringLiteral("busiest"));
    return new DashCard(QStringLiteral("schedule"), QStringLiteral("ساعتهای شلوغ"), strip, corner,
                        ColorRef(&LauncherPalette::warning));
}

QWidget *OverviewTab::recentSessionsCard(const Device &device)
{
    FloorController &floor = m_state.floor();
    std::vector<SessionRow> rows;
    try {
        rows = floor.store().closedSessions(device.id, 4);
    } catch (const std::exception &e) {
        qWarning("dashboard: last sessions: %s", e.what());
    }
    QWidget *body = column(10);
    if (rows.empty()) {
        auto *empty = muted(QStringLiteral("هنوز نشستی ثبت نشده"));
        empty->setObjectName(QStringLiteral("sessionsEmpty"));
        colOf(body)->addWidget(empty);
    }
    for (const SessionRow &s : rows) {
        // A row without an end time is measured up to its pause, and without that up to now, so
        // the duration has an end in each case.
        const QDateTime end = s.endedAt ? *s.endedAt : (s.pausedAt ? *s.pausedAt : floor.now());
        const JalaliDate j = toJalali(s.startedAt);
        // Day and month, start time and played time are joined into one line. The clamp keeps the
        // index within 0 to 11 whatever the month number: 7 reads entry 6, and 0 would read the
        // first.
        const QString when = faDigits(QString::number(j.day)) + QLatin1Char(' ') +
                             QString::fromUtf8(kMonths[std::clamp(j.month, 1, 12) - 1]) + kJoin +
                             formatHm(s.startedAt) + kJoin +
                             formatPlayDuration(playedSecondsBetween(end, s.pausedTotalSec, s.startedAt));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        QWidget *left = column(2);
        // An absent or blank name is shown as a guest, the same rule as in the live card's
        // customer row.
        const QString customer = s.customer.value_or(QString()).trimmed();
        auto *name = new TextView(customer.isEmpty() ? QStringLiteral("مهمان") : customer, TextRole::lineTitle(),
                                  &LauncherPalette::text);
        name->setWrap(true);
        name->setMaxLines(2);
        colOf(left)->addWidget(name);
        auto *sub = new TextView(when, TextRole::captionSmall(), &LauncherPalette::textMuted);
        sub->setObjectName(QStringLiteral("sessionWhen"));
        colOf(left)->addWidget(sub);
        // The stretch gives the spare width to the name and its line, so a long name wraps beside
        // the amount, which keeps its own width.
        row->addWidget(left, 1);
        // A session without a stored amount is shown as 0.
        row->addWidget(new TextView(formatToman(s.amount.value_or(0)), TextRole::bodyStrong(), &LauncherPalette::text),
                       0, Qt::AlignTop);
        colOf(body)->addLayout(row);
    }
    return new DashCard(QStringLiteral("history"), QStringLiteral("آخرین نشستها"), body, nullptr,
                        ColorRef(&LauncherPalette::accentDeep));
}
