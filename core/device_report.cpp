#include "core/device_report.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/pricing.h"
#include "core/store.h"

#include <QSet>

#include <cmath>

namespace {

constexpr qint64 kDayUs = 86'400'000'000LL;
constexpr int kMaxSlices = 336;

qint64 micros(const QDateTime &t)
{
    return t.toMSecsSinceEpoch() * 1000;
}

// The start of the local hour after local t's hour.
QDateTime nextHour(const QDateTime &t)
{
    const int hour = t.time().hour();
    if (hour == 23)
        return QDateTime(t.date().addDays(1), QTime(0, 0));
    return QDateTime(t.date(), QTime(hour + 1, 0));
}

} // namespace

QDateTime startOfLocalDay(const QDateTime &t)
{
    return QDateTime(t.toLocalTime().date(), QTime(0, 0));
}

std::optional<DeviceDayStat> DeviceReport::busiestDay() const
{
    std::optional<DeviceDayStat> best;
    for (const DeviceDayStat &d : days)
        if (d.playSeconds > 0 && (!best || d.playSeconds > best->playSeconds))
            best = d;
    return best;
}

std::optional<int> DeviceReport::busiestHour() const
{
    std::optional<int> best;
    for (int h = 0; h < 24; ++h)
        if (hourSeconds[h] > 0 && (!best || hourSeconds[h] > hourSeconds[*best]))
            best = h;
    return best;
}

DeviceReport computeDeviceReport(const std::vector<SessionRow> &rows, int days, const QDateTime &now)
{
    const int n = days < 1 ? 1 : days;
    const QDateTime start = startOfLocalDay(now).addSecs(-qint64(n - 1) * 24 * 3600);
    const qint64 startUs = micros(start);
    DeviceReport report;
    QList<DeviceDayStat> counters(n);

    for (const SessionRow &row : rows) {
        const qint64 j = (micros(startOfLocalDay(row.startedAt)) - startUs) / kDayUs;
        if (j < 0 || j >= n)
            continue;
        QDateTime end = now;
        if (row.endedAt)
            end = *row.endedAt;
        else if (row.status == SessionStatus::paused && row.pausedAt)
            end = *row.pausedAt;
        const qint64 play = playedSecondsBetween(end, row.pausedTotalSec, row.startedAt);
        qint64 amount = 0;
        if (row.status == SessionStatus::closed)
            amount = row.amount.value_or(0);
        else
            amount = row.amount ? *row.amount : row.timeCost(now) + row.itemsTotal;

        DeviceDayStat &day = counters[j];
        day.sessions += 1;
        day.playSeconds += play;
        day.amount += amount;
        report.sessions += 1;
        report.playSeconds += play;
        report.amount += amount;

        const QDateTime spanEnd = row.endedAt ? *row.endedAt : now;
        const qint64 span = row.startedAt.msecsTo(spanEnd) / 1000;
        if (span <= 0 || play <= 0)
            continue;
        const double ratio = double(play) / double(span);
        const QDateTime localEnd = spanEnd.toLocalTime();
        QDateTime cursor = row.startedAt.toLocalTime();
        for (int slice = 0; slice < kMaxSlices && cursor < localEnd; ++slice) {
            const QDateTime next = nextHour(cursor);
            const QDateTime sliceEnd = next < localEnd ? next : localEnd;
            const qint64 whole = cursor.msecsTo(sliceEnd) / 1000;
            report.hourSeconds[cursor.time().hour()] += std::llround(double(whole) * ratio);
            cursor = sliceEnd;
        }
    }

    const QDate first = start.date();
    for (int j = 0; j < n; ++j) {
        DeviceDayStat day = counters[j];
        day.day = QDateTime(first.addDays(j), QTime(0, 0));
        report.days.append(day);
    }
    return report;
}

DeviceReport reportFor(FloorController &floor, qint64 deviceId, int days)
{
    const int n = days < 1 ? 1 : days;
    const QDateTime now = floor.now();
    const QDateTime from = startOfLocalDay(now).addSecs(-qint64(n - 1) * 24 * 3600);
    std::vector<SessionRow> rows = floor.store().closedSessions(deviceId, 3000, from);
    if (const SessionRow *open = floor.sessionOf(deviceId))
        rows.push_back(*open);
    return computeDeviceReport(rows, n, now);
}

QString formatPlayDuration(qint64 seconds)
{
    const qint64 m = seconds / 60;
    if (m < 1)
        return seconds > 0 ? QStringLiteral("کمتر از ۱ دقیقه") : QStringLiteral("۰ دقیقه");
    const qint64 h = m / 60;
    if (h == 0)
        return faDigits(m) + QStringLiteral(" دقیقه");
    const qint64 r = m % 60;
    if (r == 0)
        return faDigits(h) + QStringLiteral(" ساعت");
    return faDigits(h) + QStringLiteral(" ساعت و ") + faDigits(r) + QStringLiteral(" دقیقه");
}

QString sessionGamesText(const std::vector<GamePlay> &plays)
{
    QStringList names;
    QSet<QString> seen;
    for (const GamePlay &play : plays) {
        if (seen.contains(play.game))
            continue;
        seen.insert(play.game);
        names << play.game;
    }
    return names.isEmpty() ? QStringLiteral("—") : names.join(QStringLiteral("، "));
}
