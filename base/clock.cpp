/*
 * Keeps one process-wide time function that both reads consult, using the system clock while it is
 * empty.
 */
#include "base/clock.h"

namespace {
Clock::Source &source()
{
    static Clock::Source s;
    return s;
}
} // namespace

qint64 Clock::nowMs()
{
    const Source &s = source();
    return s ? s() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime Clock::now()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

void Clock::setSource(Source s)
{
    source() = std::move(s);
}
