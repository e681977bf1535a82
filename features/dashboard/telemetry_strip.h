#pragma once

#include "core/telemetry_book.h"
#include "features/dashboard/stat_row.h"

#include <QList>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class SteamBlock;

// A PC's health at a glance, from its recent samples (oldest first) and its
// active alerts: a row of CPU, memory, disk, uptime and the running app with
// the alerts and a half-hour sparkline; a row of network figures when the
// last sample has any; the Steam updates when it reports them. Nothing at
// all (no size) without samples. setData shows other samples in the same
// widgets and does nothing when they are the ones shown.
class TelemetryStrip : public QWidget
{
    Q_OBJECT

public:
    using PingPick = std::function<std::optional<PingStat>(const AgentTelemetry &)>;

    TelemetryStrip(const QList<AgentTelemetry> &history, const QList<TelemetryAlert> &alerts,
                   const QMargins &padding = QMargins(), QWidget *parent = nullptr);

    void setData(const QList<AgentTelemetry> &history, const QList<TelemetryAlert> &alerts);

    // The danger colour from bad, the warning colour from warn, else success.
    static ColorRef::Role level(double value, double warn = 75, double bad = 90);

    // The chips of the stats row for the last sample.
    static QList<Stat> statsRow(const AgentTelemetry &last);
    // The chips of the network row; empty when the last sample has no figure.
    static QList<Stat> networkRow(const QList<AgentTelemetry> &history);
    // A ping figure (router or internet) of the last sample, the loss taken
    // over the history; none without the figure.
    static std::optional<Stat> pingStat(const QString &label, const std::optional<PingStat> &stat,
                                        const QList<AgentTelemetry> &history, const PingPick &pick);

    StatRow *statsView() const { return m_stats; }
    StatRow *networkView() const { return m_network; }
    // Null while the last sample has no Steam part.
    SteamBlock *steamView() const;

private:
    void apply();

    QMargins m_padding;
    QList<AgentTelemetry> m_history;
    QList<TelemetryAlert> m_alerts;
    QVBoxLayout *m_column;
    StatRow *m_stats;
    StatRow *m_network;
    SteamBlock *m_steam = nullptr;
};
