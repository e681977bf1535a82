/*
 * Shows the health of the agent attached to one device: its details and alerts, then live figures
 * and four charts. The constructor creates the cards, and later updates set their values and
 * visibility; the alert pills alone are remade, when their labels change. rebuild looks up the
 * device, fill reads its agent and the agent's telemetry, and showAgent decides what can be shown.
 * Telemetry samples become chart lines through pick, which keeps missing figures as gaps. The
 * order of the chart cards has to match the order of the lists from chartSeries.
 */
#include "features/dashboard/health_tab.h"

#include "core/agent_manager.h"
#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "features/dashboard/card_columns.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/info_row.h"
#include "features/dashboard/line_chart_mini.h"
#include "features/dashboard/telemetry_strip.h"
#include "features/dashboard/telemetry_text.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/text_view.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMachineIdChars = 18;
constexpr int kChartHeight = 120;

// The agent card's rows, in order.
enum RowIndex { kVersion, kMachine, kLastSeen, kUptime, kLastReport, kRam, kDisk, kApp, kRowCount };

// A null result means the device is no longer listed; rebuild then leaves the view as it is.
const Device *deviceIn(const FloorController &floor, qint64 id)
{
    for (const Device &d : floor.devices())
        if (d.id == id)
            return &d;
    return nullptr;
}

// Takes the rate as bytes and gives millions of bits: 1250000 becomes 10. A missing rate stays
// missing instead of turning into 0.
std::optional<double> megabits(const std::optional<qint64> &rate)
{
    if (!rate)
        return std::nullopt;
    return double(*rate) * 8 / 1000000.0;
}

// No statistic, and a statistic without a time, both count as no figure.
std::optional<double> average(const std::optional<PingStat> &stat)
{
    if (!stat || !stat->ms)
        return std::nullopt;
    return double(*stat->ms);
}

QString title(const AgentRow &agent)
{
    return QStringLiteral("ایجنت «") + agent.name + QStringLiteral("»");
}

} // namespace

// Agents may be null. An attached agent is then shown as disconnected, without version, history or
// alerts.
HealthTab::HealthTab(FloorController &floor, qint64 deviceId, AgentManager *agents, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_deviceId(deviceId), m_agents(agents), m_hasAgents(agents != nullptr)
{
    auto *column = new QVBoxLayout(this);
    // The dashboard's body leaves its tabs their own margins.
    column->setContentsMargins(18, 18, 18, 24);
    column->setSpacing(14);

    m_noAgent = hintCard(QStringLiteral("lan"), QStringLiteral("ایجنتی به این دستگاه وصل نیست"), QString());
    // The cast holds because hintCard always puts a TextView in the card's body.
    m_noAgentText = static_cast<TextView *>(m_noAgent->body());
    column->addWidget(m_noAgent);

    auto *agentBody = new QWidget;
    auto *agentColumn = new QVBoxLayout(agentBody);
    agentColumn->setContentsMargins(0, 0, 0, 0);
    agentColumn->setSpacing(0);
    // The labels are read by RowIndex, so both lists need the same order and length.
    const QStringList labels{QStringLiteral("نسخهٔ ایجنت"), QStringLiteral("شناسهٔ کامپیوتر"),
                             QStringLiteral("آخرین اتصال"), QStringLiteral("روشن بودن"),
                             QStringLiteral("آخرین گزارش"), QStringLiteral("رم"),
                             QStringLiteral("دیسک"), QStringLiteral("در حال اجرا")};
    for (int i = 0; i < kRowCount; ++i) {
        auto *row = new InfoRow(labels[i], QString(),
                                i == kApp ? std::optional<ColorRef>(&LauncherPalette::accent) : std::nullopt);
        // The id keeps its left-to-right order inside the right-to-left page.
        if (i == kMachine)
            row->setValueDirection(Qt::LeftToRight);
        m_rows.append(row);
        agentColumn->addWidget(row);
    }
    m_alerts = new QWidget;
    m_alertFlow = new FlowLayout(m_alerts, 8, 8);
    agentColumn->addSpacing(8);
    agentColumn->addWidget(m_alerts);
    m_onlinePill = new Pill(QString(), &LauncherPalette::danger);
    m_agentCard = new DashCard(QStringLiteral("lan"), QString(), agentBody, m_onlinePill);
    column->addWidget(m_agentCard);

    m_stateHint = hintCard(QStringLiteral("wifi_off"), QString(), QString());
    m_stateHintText = static_cast<TextView *>(m_stateHint->body());
    column->addWidget(m_stateHint);

    m_strip = new TelemetryStrip({}, {});
    m_liveCard = new DashCard(QStringLiteral("insights"), QStringLiteral("وضعیت زنده"), m_strip, nullptr,
                              ColorRef(&LauncherPalette::success));
    column->addWidget(m_liveCard);

    m_charts = new QWidget;
    // The height of the charts depends on their width, as a narrow tab stacks the cards in one
    // column. The policy tells the outer layout to ask for it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_charts->setSizePolicy(policy);
    m_chartColumns = new CardColumns(m_charts, 2);
    struct Card
    {
        const char *icon;
        QString title;
        ColorRef::Role color;
    };
    // The position of a card is its chart's index: 0 load, 1 speed, 2 ping, 3 lost packets.
    // chartSeries and the index tests in showAgent rely on it.
    const Card cards[] = {
        {"memory", QStringLiteral("پردازنده و رم (نیم ساعت اخیر)"), &LauncherPalette::accent},
        {"trending_up", QStringLiteral("سرعت شبکه (مگابیت)"), &LauncherPalette::success},
        {"wifi", QStringLiteral("پینگ (میلیثانیه)"), &LauncherPalette::warning},
        {"warning_amber", QStringLiteral("بستهٔ گمشده (٪)"), &LauncherPalette::danger},
    };
    for (int i = 0; i < 4; ++i) {
        LineChartMini::Format format;
        if (i == 1)
            format = &HealthTab::speedText;
        std::optional<double> max;
        // The two percentage charts get a fixed maximum of 100, the others none. showAgent passes
        // the maximum and the format again with each update, so a change here has to be made there
        // too.
        if (i == 0 || i == 3)
            max = 100;
        auto *chart = new LineChartMini({}, max, format, kChartHeight);
        auto *card = new DashCard(QString::fromLatin1(cards[i].icon), cards[i].title, chart, nullptr,
                                  ColorRef(cards[i].color));
        m_chartViews.append(chart);
        m_chartCards.append(card);
        m_chartColumns->addWidget(card);
    }
    column->addWidget(m_charts);
    column->addStretch(1);

    // Comes last because it writes to the widgets created above.
    rebuild();
}

// The text's colour and the card's accent are both muted, to set hints apart from cards with data.
DashCard *HealthTab::hintCard(const QString &icon, const QString &title, const QString &body)
{
    auto *text = new TextView(body, appTextStyle(13).withHeight(1.9), &LauncherPalette::textMuted);
    text->setWrap(true);
    return new DashCard(icon, title, text, nullptr, ColorRef(&LauncherPalette::textMuted));
}

// Returns one entry per sample, in the same order, with an empty entry where the figure is
// missing. Lines taken from one history therefore have equal length, and the same index means the
// same sample in each.
QList<std::optional<double>> HealthTab::pick(const QList<AgentTelemetry> &history, const Figure &f)
{
    QList<std::optional<double>> out;
    out.reserve(history.size());
    for (const AgentTelemetry &s : history)
        out.append(f(s));
    return out;
}

std::optional<double> HealthTab::lostPercent(const std::optional<PingStat> &stat)
{
    // Nothing sent is no figure at all: 0 of 0 is neither 0 % nor 100 %.
    if (!stat || stat->sent <= 0)
        return std::nullopt;
    // 3 lost of 20 sent gives 15.
    return double(stat->lost) * 100.0 / double(stat->sent);
}

// Speeds from 10 upwards are rounded to whole numbers, so 12.6 shows as 13; smaller ones go to
// decimalText with one decimal. NaN has to be caught first, as it has no meaningful rounding.
QString HealthTab::speedText(double megabits)
{
    if (std::isnan(megabits))
        return QStringLiteral("—");
    if (megabits >= 10)
        return faDigits(qint64(std::llround(megabits)));
    return decimalText(megabits, 1);
}

// An id of 18 characters or fewer is left alone. One of 40 is cut to its first 18 plus an
// ellipsis.
QString HealthTab::machineIdText(const QString &machineId)
{
    if (machineId.size() <= kMachineIdChars)
        return machineId;
    return machineId.left(kMachineIdChars) + QStringLiteral("…");
}

// The outer list has one entry per chart and each inner list holds that chart's lines. The speed
// lines carry no unit of their own, since the card's title names it.
QList<QList<LineSeries>> HealthTab::chartSeries(const QList<AgentTelemetry> &history)
{
    const QString percent = QStringLiteral("٪");
    const QString ms = QStringLiteral("ms");
    return {
        {LineSeries{QStringLiteral("پردازنده"), &LauncherPalette::accent,
                    pick(history, [](const AgentTelemetry &s) -> std::optional<double> {
                        return s.cpu ? std::optional<double>(*s.cpu) : std::nullopt;
                    }),
                    percent},
         LineSeries{QStringLiteral("رم"), &LauncherPalette::warning,
                    pick(history, [](const AgentTelemetry &s) -> std::optional<double> { return s.ram; }), percent}},
        {LineSeries{QStringLiteral("دانلود"), &LauncherPalette::success,
                    pick(history, [](const AgentTelemetry &s) { return megabits(s.rx); }), QString()},
         LineSeries{QStringLiteral("آپلود"), &LauncherPalette::accentDeep,
                    pick(history, [](const AgentTelemetry &s) { return megabits(s.tx); }), QString()}},
        {LineSeries{QStringLiteral("تا Brax"), &LauncherPalette::accent,
                    pick(history, [](const AgentTelemetry &s) -> std::optional<double> {
                        return s.braxMs ? std::optional<double>(*s.braxMs) : std::nullopt;
                    }),
                    ms},
         LineSeries{QStringLiteral("روتر"), &LauncherPalette::success,
                    pick(history, [](const AgentTelemetry &s) { return average(s.gw); }), ms},
         LineSeries{QStringLiteral("اینترنت"), &LauncherPalette::warning,
                    pick(history, [](const AgentTelemetry &s) { return average(s.net); }), ms}},
        {LineSeries{QStringLiteral("روتر"), &LauncherPalette::success,
                    pick(history, [](const AgentTelemetry &s) { return lostPercent(s.gw); }), percent},
         LineSeries{QStringLiteral("اینترنت"), &LauncherPalette::warning,
                    pick(history, [](const AgentTelemetry &s) { return lostPercent(s.net); }), percent}},
    };
}

// isHidden tells whether the row itself was hidden. isVisible would also be false for each row
// while the tab is not on screen.
QList<InfoRow *> HealthTab::shownRows() const
{
    QList<InfoRow *> out;
    for (InfoRow *row : m_rows)
        if (!row->isHidden())
            out.append(row);
    return out;
}

// Returns the labels of the last update, which showAgent also uses to detect a change.
QStringList HealthTab::alertPills() const
{
    return m_alertLabels;
}

void HealthTab::rebuild()
{
    const Device *device = deviceIn(m_floor, m_deviceId);
    if (!device)
        return;
    try {
        fill(*device);
    } catch (const std::exception &e) {
        // The store could not be read: what is shown stays until the next change.
        qWarning("health tab: %s", e.what());
    }
}

// Splits into two views: a device without an agent gets a single explanatory card, and one with an
// agent goes on to showAgent. The agent is read before any widget is changed, so a failed read
// leaves the earlier view whole.
void HealthTab::fill(const Device &device)
{
    const std::optional<AgentRow> agent = m_floor.store().agentOfDevice(m_deviceId);
    if (!agent) {
        // A console is told that it has no agent, while other devices get directions for attaching
        // one, with the device's name.
        m_noAgentText->setText(
            device.kind == DeviceKind::console
                ? QStringLiteral("کنسول ایجنت (برنامهٔ ویندوزی) ندارد؛ سلامت و شبکه فقط برای کامپیوترهایی است که "
                                 "Tavrin Agent رویشان نصب است. تایمر و صورتحساب کنسول از Brax مدیریت میشود.")
                : QStringLiteral("برای دیدن پردازنده، رم، دیسک، شبکه و آپدیتهای Steam، ایجنت این کامپیوتر را در "
                                 "صفحهٔ «ایجنتها» به «")
                      + device.name + QStringLiteral("» وصل کن."));
        m_noAgent->show();
        // These may still be showing an agent that has since been detached, so all of them are
        // hidden.
        m_agentCard->hide();
        m_stateHint->hide();
        m_liveCard->hide();
        m_charts->hide();
        return;
    }
    m_noAgent->hide();
    // Without a manager, the reads below fall back to offline and empty values.
    AgentManager *manager = m_hasAgents ? m_agents.data() : nullptr;
    const bool online = manager && manager->isOnline(agent->id);
    const QList<AgentTelemetry> history = manager ? manager->telemetry().history(agent->id) : QList<AgentTelemetry>();
    const QList<TelemetryAlert> alerts = manager ? manager->telemetry().alertsOf(agent->id) : QList<TelemetryAlert>();
    const std::optional<QString> version = manager ? manager->versionOf(agent->id) : std::nullopt;
    showAgent(*agent, online, history, alerts, version);
}

// Handles three states: disconnected, connected but without a report, and live. The agent card is
// shown in all of them; the hint card appears in the first two, the live card and charts in the
// third.
void HealthTab::showAgent(const AgentRow &agent, bool online, const QList<AgentTelemetry> &history,
                          const QList<TelemetryAlert> &alerts, const std::optional<QString> &version)
{
    const ColorRef::Role stateColor = online ? &LauncherPalette::success : &LauncherPalette::danger;
    m_agentCard->setTitle(title(agent));
    m_agentCard->setColor(ColorRef(stateColor));
    m_onlinePill->setLabel(online ? QStringLiteral("آنلاین") : QStringLiteral("قطع"));
    m_onlinePill->setColor(stateColor);

    m_rows[kVersion]->setValue(version ? faDigits(*version) : QStringLiteral("—"));
    m_rows[kMachine]->setValue(machineIdText(agent.machineId));
    // A connected agent counts as seen right now, whatever time is stored. Otherwise the stored
    // time is shown in local time, or a note that it has never connected.
    m_rows[kLastSeen]->setValue(online            ? QStringLiteral("همین الان")
                               : agent.lastSeen ? jalaliDayTime(agent.lastSeen->toLocalTime())
                                                : QStringLiteral("هنوز وصل نشده"));
    // Relies on the history being ordered from oldest to newest. Being online is not required, so
    // a disconnected agent still shows its last known figures in the rows.
    const std::optional<AgentTelemetry> last = history.isEmpty() ? std::nullopt : std::optional(history.last());
    for (int i : {kUptime, kLastReport, kRam, kDisk})
        m_rows[i]->setVisible(last.has_value());
    // This row needs a sample that also names an app.
    m_rows[kApp]->setVisible(last && last->app);
    if (last) {
        m_rows[kUptime]->setValue(uptimeText(last->up));
        // The sample's time is in milliseconds since the epoch, shown as local time.
        m_rows[kLastReport]->setValue(formatHm(QDateTime::fromMSecsSinceEpoch(last->time)));
        m_rows[kRam]->setValue(faDigits(last->ram) + QStringLiteral("٪ از ") + ramGbText(last->ramMb));
        m_rows[kDisk]->setValue(faDigits(qint64(std::llround(last->diskFree))) + QStringLiteral(" از ")
                               + faDigits(qint64(std::llround(last->diskTotal))) + QStringLiteral(" گیگابایت آزاد"));
        if (last->app)
            m_rows[kApp]->setValue(*last->app);
    }

    QStringList labels;
    for (TelemetryAlert a : alerts)
        labels << telemetryAlertLabel(a);
    // Pills are recreated only when the labels or their order differ, so repeated updates with the
    // same alerts leave the existing widgets in place.
    if (labels != m_alertLabels) {
        m_alertLabels = labels;
        m_alertFlow->clear();
        for (const QString &label : labels)
            m_alertFlow->addWidget(new Pill(label, &LauncherPalette::danger, QStringLiteral("warning_amber")));
    }
    m_alerts->setVisible(!labels.isEmpty());
    m_agentCard->show();

    // When the agent is live neither branch runs, and the hint keeps its old text, which is
    // harmless because it is hidden below.
    if (!online) {
        m_stateHint->setIcon(QStringLiteral("wifi_off"));
        m_stateHint->setTitle(QStringLiteral("ایجنت قطع است"));
        m_stateHintText->setText(QStringLiteral("کامپیوتر خاموش است یا ایجنت به Brax وصل نمیشود. بعد از وصل شدن، "
                                                "سلامت و شبکه اینجا نشان داده میشود."));
    } else if (history.isEmpty()) {
        m_stateHint->setIcon(QStringLiteral("hourglass_bottom"));
        m_stateHint->setTitle(QStringLiteral("منتظر گزارش سلامت"));
        m_stateHintText->setText(
            QStringLiteral("ایجنت هر ۳۰ ثانیه گزارش میفرستد؛ چند لحظهٔ دیگر اینجا پر میشود."));
    }
    const bool live = online && !history.isEmpty();
    m_stateHint->setVisible(!live);
    m_liveCard->setVisible(live);
    m_charts->setVisible(live);
    // The strip and the charts keep their earlier data while hidden; they are refilled here as
    // soon as the agent is live again.
    if (!live)
        return;
    m_strip->setData(history, {});
    const QList<QList<LineSeries>> series = chartSeries(history);
    // Chart i takes the list at index i, so chartSeries must return at least as many lists as
    // there are charts.
    for (int i = 0; i < m_chartViews.size(); ++i) {
        LineChartMini *chart = m_chartViews[i];
        const std::optional<double> max = (i == 0 || i == 3) ? std::optional<double>(100) : std::nullopt;
        chart->setData(series[i], max, i == 1 ? LineChartMini::Format(&HealthTab::speedText) : LineChartMini::Format());
    }
}

// A width of 760 gives two columns, 759 gives one.
void HealthTab::setChartColumns(int width)
{
    m_chartColumns->setColumns(width >= 760 ? 2 : 1);
}

void HealthTab::resizeEvent(QResizeEvent *event)
{
    // Uses the event's new width, so the columns are set on each resize, including the one before
    // the tab is first shown.
    setChartColumns(event->size().width());
    QWidget::resizeEvent(event);
}
