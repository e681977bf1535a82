#pragma once

#include "tavrin_lan/agent_telemetry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A health alert of an agent PC, in display order.
enum class TelemetryAlert { diskLow, ramHigh, netLoss };

QString telemetryAlertLabel(TelemetryAlert alert);

// Loss over the newest `count` samples of the pings `pick` selects, in percent;
// nothing when fewer than minSent pings (or none) were sent.
std::optional<double> lossPercent(
    const QList<AgentTelemetry> &samples,
    const std::function<std::optional<PingStat>(const AgentTelemetry &)> &pick, int minSent,
    int count);

// The recent health samples of every agent PC, in memory, and the alerts they
// raise. Each alert has a higher threshold to raise it than to clear it.
class TelemetryBook
{
public:
    static constexpr int kMaxSamples = 60;

    // Keeps the sample and answers the alerts it newly raised, in the order
    // diskLow, ramHigh, netLoss.
    QList<TelemetryAlert> add(const QString &agentId, const AgentTelemetry &sample);
    void forget(const QString &agentId);

    // Copies: oldest first; active alerts in display order.
    QList<AgentTelemetry> history(const QString &agentId) const;
    QList<TelemetryAlert> alertsOf(const QString &agentId) const;

private:
    struct Entry
    {
        QList<AgentTelemetry> samples;
        unsigned alerts = 0; // bit per TelemetryAlert
        int ramStreak = 0;
    };
    QHash<QString, Entry> m_entries;
};
