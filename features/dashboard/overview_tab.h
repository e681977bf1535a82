#pragma once

#include "features/dashboard/dash_tab_body.h"

#include <QList>

#include <array>
#include <optional>

class CardColumns;
class DashCard;
class LiveCard;
struct AgentTelemetry;
struct DeviceReport;

// The tab every dashboard opens on: the live state, today and the last week,
// the PC's health, what runs on it (or a console's frequent games), the busy
// hours and the last sessions, in columns by the width. Made again on every
// rebuild; only the live card follows the clock.
class OverviewTab : public DashTabBody
{
    Q_OBJECT

public:
    explicit OverviewTab(DeviceDashboardState &state, QWidget *parent = nullptr);

    void rebuild(const Device &device, int width) override;

    // The cards in order, for tests: their titles.
    QStringList cardTitles() const;
    DashCard *card(const QString &title) const;
    LiveCard *liveCard() const { return m_live; }
    int columns() const;

    // "۲ ساعت و ۱۵ دقیقه" -> "۲س ۱۵د": the today card's play time.
    static QString shortPlayDuration(qint64 seconds);
    // The busy hours' corner text: "بدون داده" or "شلوغترین: h تا h+1".
    static QString busiestText(const std::array<qint64, 24> &hours);

private:
    QWidget *todayCard(const DeviceReport &report);
    QWidget *weekCard(const DeviceReport &report);
    QWidget *healthCard(const Device &device, const std::optional<AgentRow> &agent, bool online,
                        const QList<AgentTelemetry> &history);
    QWidget *appsCard(const Device &device, const std::optional<AgentRow> &agent,
                      const QList<AgentTelemetry> &history);
    QWidget *frequentGamesCard(const Device &device);
    QWidget *busyHoursCard(const DeviceReport &report);
    QWidget *recentSessionsCard(const Device &device);

    CardColumns *m_columns;
    LiveCard *m_live = nullptr;
    QList<DashCard *> m_cards;
};
