#pragma once

#include "core/device_day_stat.h"
#include "core/models.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class FloorController;

// How much one device was played and earned over the last N calendar days:
// the sessions that started in the window, their play seconds and amounts,
// one figure set per day (oldest first) and the play seconds that fell into
// each hour of the day over the whole window.
struct DeviceReport
{
    qint64 sessions = 0;
    qint64 playSeconds = 0;
    qint64 amount = 0;
    QList<DeviceDayStat> days;
    std::array<qint64, 24> hourSeconds{};

    // The oldest day with the most play seconds; none when no day has any.
    std::optional<DeviceDayStat> busiestDay() const;
    // The lowest hour with the most play seconds; none when every hour is 0.
    std::optional<int> busiestHour() const;
};

// Local midnight of t's date.
QDateTime startOfLocalDay(const QDateTime &t);

// The report over the sessions given (closed ones and an open one), counting
// those that started in the N days up to now (N below 1 counts as 1). Reads
// nothing but its arguments. A session's hours are spread in proportion to
// its play over at most its first 336 hour slices.
DeviceReport computeDeviceReport(const std::vector<SessionRow> &rows, int days, const QDateTime &now);

// The device's report over its last N days at the floor's clock: its closed
// sessions that started in the window (at most 3000) and its open session.
DeviceReport reportFor(FloorController &floor, qint64 deviceId, int days);

// «۱ ساعت و ۵ دقیقه», «۴۵ دقیقه», «کمتر از ۱ دقیقه», «۰ دقیقه». Unlike
// formatDuration it never shows seconds.
QString formatPlayDuration(qint64 seconds);

// The games of a session's plays (in order) without repeats, joined with
// «، »; «—» without any.
QString sessionGamesText(const std::vector<GamePlay> &plays);
