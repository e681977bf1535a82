#include "core/device_report.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

#include <cmath>

namespace {

constexpr int kMaxSlices = 336;
constexpr qint64 kHourMs = 3'600'000;
constexpr qint64 kDayMs = 86'400'000;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Local time for epoch milliseconds. A report slices thousands of sessions
// into local hours, and every conversion by the date-time class asks the
// zone rules again: the zone's offset is looked up once per day instead (per
// quarter of an hour on a day whose offset changes) and kept.
class LocalClock
{
public:
    qint64 offsetMs(qint64 utcMs)
    {
        const qint64 day = floorDiv(utcMs, kDayMs);
        auto it = m_days.constFind(day);
        if (it == m_days.constEnd()) {
            const qint64 a = rawOffset(day * kDayMs);
            const qint64 b = rawOffset((day + 1) * kDayMs - 1);
            it = m_days.insert(day, a == b ? std::optional<qint64>(a) : std::nullopt);
        }
        if (*it)
            return **it;
        const qint64 quarter = floorDiv(utcMs, 900'000);
        auto q = m_quarters.constFind(quarter);
        if (q == m_quarters.constEnd())
            q = m_quarters.insert(quarter, rawOffset(utcMs));
        return *q;
    }

    qint64 local(qint64 utcMs) { return utcMs + offsetMs(utcMs); }

    // The instant at which the local hour after utcMs's local hour starts:
    // the earliest later instant that reads that hour on the clock, or, when
    // the clocks skip it, the first instant after the skip.
    qint64 nextHour(qint64 utcMs)
    {
        const qint64 nextLocal = (floorDiv(local(utcMs), kHourMs) + 1) * kHourMs;
        const qint64 a = nextLocal - offsetMs(utcMs);
        const qint64 b = nextLocal - offsetMs(a);
        qint64 best = -1;
        for (const qint64 c : {a, b})
            if (c > utcMs && local(c) == nextLocal && (best < 0 || c < best))
                best = c;
        if (best < 0)
            best = std::max(a, b);
        return best > utcMs ? best : utcMs + kHourMs;
    }

    int hourOf(qint64 utcMs)
    {
        const qint64 l = local(utcMs);
        return int((l - floorDiv(l, kDayMs) * kDayMs) / kHourMs);
    }

    // The instant of a date-time. A local one is read from its own fields
    // with the kept offsets while the offset is the same two hours either
    // side; near a change of the offset the date-time class answers.
    qint64 epochMs(const QDateTime &t)
    {
        if (t.timeSpec() != Qt::LocalTime)
            return t.toMSecsSinceEpoch();
        const qint64 localMs = (t.date().toJulianDay() - kEpochDay) * kDayMs + t.time().msecsSinceStartOfDay();
        const qint64 offset = offsetMs(localMs - m_lastOffset);
        const qint64 utc = localMs - offset;
        if (offsetMs(utc - 2 * kHourMs) == offset && offsetMs(utc + 2 * kHourMs) == offset) {
            m_lastOffset = offset;
            return utc;
        }
        return t.toMSecsSinceEpoch();
    }

private:
    static constexpr qint64 kEpochDay = 2440588; // 1970-01-01

    static qint64 rawOffset(qint64 utcMs) { return qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000; }

    QHash<qint64, std::optional<qint64>> m_days;
    QHash<qint64, qint64> m_quarters;
    qint64 m_lastOffset = 0;
};

} // namespace

QDateTime startOfLocalDay(const QDateTime &t)
{
    // The day's first instant: 00:00, or later on a day whose clocks skip
    // midnight.
    return t.toLocalTime().date().startOfDay();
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
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // The window's local midnights: day j runs from bounds[j] to bounds[j + 1].
    const QDate first = start.date();
    QList<qint64> bounds;
    bounds.reserve(n + 1);
    for (int j = 0; j <= n; ++j)
        bounds.append(j == 0 ? start.toMSecsSinceEpoch() : first.addDays(j).startOfDay().toMSecsSinceEpoch());

    DeviceReport report;
    QList<DeviceDayStat> counters(n);
    LocalClock clock;
    for (const SessionRow &row : rows) {
        const qint64 startMs = clock.epochMs(row.startedAt);
        if (startMs < bounds.first() || startMs >= bounds.last())
            continue;
        const int j = int(std::upper_bound(bounds.cbegin(), bounds.cend(), startMs) - bounds.cbegin()) - 1;

        qint64 endMs = nowMs;
        if (row.endedAt)
            endMs = clock.epochMs(*row.endedAt);
        else if (row.status == SessionStatus::paused && row.pausedAt)
            endMs = clock.epochMs(*row.pausedAt);
        const qint64 play = std::max<qint64>(0, (endMs - startMs) / 1000 - row.pausedTotalSec);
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

        const qint64 spanEndMs = row.endedAt ? clock.epochMs(*row.endedAt) : nowMs;
        const qint64 span = (spanEndMs - startMs) / 1000;
        if (span <= 0 || play <= 0)
            continue;
        const double ratio = double(play) / double(span);
        qint64 cursor = startMs;
        for (int slice = 0; slice < kMaxSlices && cursor < spanEndMs; ++slice) {
            const qint64 next = clock.nextHour(cursor);
            const qint64 sliceEnd = std::min(next, spanEndMs);
            report.hourSeconds[clock.hourOf(cursor)] += std::llround(double((sliceEnd - cursor) / 1000) * ratio);
            cursor = sliceEnd;
        }
    }

    for (int j = 0; j < n; ++j) {
        DeviceDayStat day = counters[j];
        day.day = first.addDays(j).startOfDay();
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
