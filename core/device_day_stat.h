#pragma once

#include <QDateTime>

// One calendar day of a device report: local midnight of the day and what
// the sessions that started on it add up to.
struct DeviceDayStat
{
    QDateTime day;
    qint64 sessions = 0;
    qint64 playSeconds = 0;
    qint64 amount = 0;

    bool operator==(const DeviceDayStat &) const = default;
};
