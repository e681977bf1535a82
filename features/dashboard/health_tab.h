#pragma once

#include "core/models.h"
#include "core/telemetry_book.h"
#include "features/dashboard/line_series.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AgentManager;
class CardColumns;
class DashCard;
class FloorController;
class FlowLayout;
class InfoRow;
class LineChartMini;
class Pill;
class TelemetryStrip;
class TextView;

// The health tab of a device's dashboard: the agent bound to the device
// with its connection, version, machine and latest sample; its health
// alerts; while it is online the live telemetry strip and four charts of its
// recent samples (CPU and memory, network speed, pings, packet loss). A
// device without an agent gets a hint instead, as does an agent that is
// offline or has not reported yet. Without an agent manager the agent is
// never online and has no samples. rebuild() reads everything again and
// updates the widgets in place; the dashboard calls it on every change of
// the hall and of the agents. It writes nothing.
class HealthTab : public QWidget
{
    Q_OBJECT

public:
    using Figure = std::function<std::optional<double>(const AgentTelemetry &)>;

    HealthTab(FloorController &floor, qint64 deviceId, AgentManager *agents, QWidget *parent = nullptr);

    void rebuild();

    // A hint card: the body in muted text, the card in the muted colour.
    static DashCard *hintCard(const QString &icon, const QString &title, const QString &body);
    // The history sample by sample through f; a missing figure is a gap.
    static QList<std::optional<double>> pick(const QList<AgentTelemetry> &history, const Figure &f);
    // The four charts' series over a history, in card order.
    static QList<QList<LineSeries>> chartSeries(const QList<AgentTelemetry> &history);
    // The share of pings lost in percent; a gap without the figure or
    // without a ping sent.
    static std::optional<double> lostPercent(const std::optional<PingStat> &stat);
    // Megabits: one decimal below 10, whole from 10, Persian digits and «٫».
    static QString speedText(double megabits);
    // The machine id cut to 18 characters and «…».
    static QString machineIdText(const QString &machineId);

    // What the tab shows now, for tests and the gallery.
    DashCard *noAgentCard() const { return m_noAgent; }
    DashCard *agentCard() const { return m_agentCard; }
    DashCard *stateHint() const { return m_stateHint; }
    DashCard *liveCard() const { return m_liveCard; }
    QWidget *charts() const { return m_charts; }
    QList<DashCard *> chartCards() const { return m_chartCards; }
    QList<LineChartMini *> chartViews() const { return m_chartViews; }
    // The agent card's rows shown now, in order.
    QList<InfoRow *> shownRows() const;
    QStringList alertPills() const;
    TelemetryStrip *strip() const { return m_strip; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill(const Device &device);
    void showAgent(const AgentRow &agent, bool online, const QList<AgentTelemetry> &history,
                   const QList<TelemetryAlert> &alerts, const std::optional<QString> &version);
    void setChartColumns(int width);

    FloorController &m_floor;
    qint64 m_deviceId;
    QPointer<AgentManager> m_agents;
    bool m_hasAgents;

    DashCard *m_noAgent;
    TextView *m_noAgentText;
    DashCard *m_agentCard;
    Pill *m_onlinePill;
    QList<InfoRow *> m_rows;
    QWidget *m_alerts;
    FlowLayout *m_alertFlow;
    QStringList m_alertLabels;
    DashCard *m_stateHint;
    TextView *m_stateHintText;
    DashCard *m_liveCard;
    TelemetryStrip *m_strip;
    QWidget *m_charts;
    CardColumns *m_chartColumns;
    QList<DashCard *> m_chartCards;
    QList<LineChartMini *> m_chartViews;
};
