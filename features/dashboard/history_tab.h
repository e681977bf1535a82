#pragma once

#include "core/device_report.h"
#include "core/models.h"

#include <QWidget>

#include <functional>

class CardColumns;
class DashCard;
class DashStat;
class FloorController;
class FlowLayout;
class HourStrip;
class MiniBars;
class OptionChip;
class RecentSessionsList;
class SegmentSwitch;
class TextView;

// The history tab of a device's dashboard: the period chips (7, 14 or 30
// days), the sessions, play time and revenue of the period, the daily chart
// of play minutes or revenue, the busy hours and the latest sessions. It
// writes nothing. rebuild() reads the report and the latest sessions again
// and updates the widgets in place; the dashboard calls it on every change of
// the hall. The period and the revenue switch start at 7 days and play time;
// onChoice tells the dashboard when the operator changed either.
class HistoryTab : public QWidget
{
    Q_OBJECT

public:
    HistoryTab(FloorController &floor, qint64 deviceId, QWidget *parent = nullptr);

    void rebuild();

    // 7, 14 or 30.
    void setPeriod(int days);
    int period() const { return m_days; }
    void setRevenue(bool revenue);
    bool revenue() const { return m_revenue; }
    void setOnChoice(std::function<void()> onChoice) { m_onChoice = std::move(onChoice); }

    // The report shown now.
    const DeviceReport &report() const { return m_report; }
    // The daily chart's values, labels and value texts for a report.
    static QList<double> dailyValues(const DeviceReport &report, bool revenue);
    static QStringList dailyLabels(const DeviceReport &report);
    // «شلوغترین: ۲۳ تا ۰», or empty when no hour was played.
    static QString busiestHourText(const DeviceReport &report);

    OptionChip *periodChip(int days) const;
    SegmentSwitch *revenueSwitch() const { return m_revenueSwitch; }
    DashStat *sessionsStat() const { return m_sessionsStat; }
    DashStat *playStat() const { return m_playStat; }
    DashStat *amountStat() const { return m_amountStat; }
    DashCard *dailyCard() const { return m_dailyCard; }
    MiniBars *dailyBars() const { return m_dailyBars; }
    HourStrip *hourStrip() const { return m_hours; }
    TextView *busiestHourView() const { return m_busiestHour; }
    RecentSessionsList *recentList() const { return m_recent; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(int days, bool revenue);
    void fill(const Device &device);

    FloorController &m_floor;
    qint64 m_deviceId;
    int m_days = 7;
    bool m_revenue = false;
    std::function<void()> m_onChoice;
    DeviceReport m_report;

    QList<OptionChip *> m_periodChips;
    CardColumns *m_figures;
    DashStat *m_sessionsStat;
    DashStat *m_playStat;
    DashStat *m_amountStat;
    DashCard *m_dailyCard;
    SegmentSwitch *m_revenueSwitch;
    MiniBars *m_dailyBars;
    HourStrip *m_hours;
    TextView *m_busiestHour;
    RecentSessionsList *m_recent;
};
