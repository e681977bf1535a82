// The figures of the usage reports.
#include "core/store.h"

// The range is half-open: a session started exactly at to falls outside, so back-to-back periods
// never count one twice.
qint64 BraxStore::sessionsStartedIn(const QDateTime &from, const QDateTime &to)
{
    return db().queryOne("SELECT COUNT(*) c FROM sessions WHERE started_at >= ? AND started_at < ?",
                         {from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch()})
        ->integer("c");
}

qint64 BraxStore::deviceCount(DeviceKind kind)
{
    return db().queryOne("SELECT COUNT(*) c FROM devices WHERE archived = 0 AND kind = ?", {name(kind)})->integer("c");
}
