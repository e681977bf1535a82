/*
 * Works out a bill in dependent order: pause total, played seconds, time price, total, then
 * payable.
 */
#include "core/bill_figures.h"

#include "core/money.h"
#include "core/pricing.h"

#include <algorithm>

BillFigures billFigures(const SessionRow &session, const QDateTime &at, qint64 discount)
{
    BillFigures f;
    f.pausedTotalSec = session.pausedTotalSec;
    if (session.status == SessionStatus::paused && session.pausedAt) {
        // Whole seconds, the rest dropped: a stored 120 s and a pause begun 90.5 s ago give 210 s.
        // An instant before pausedAt counts as 0, so it cannot shrink the stored total.
        const qint64 running = (at.toMSecsSinceEpoch() - session.pausedAt->toMSecsSinceEpoch()) / 1000;
        f.pausedTotalSec += std::clamp<qint64>(running, 0, 2147483648LL);
    }
    f.playedSeconds = playedSecondsBetween(at, f.pausedTotalSec, session.startedAt);
    f.timeCost = session.tariff.price(f.playedSeconds, session.controllers, session.controllerChanges);
    f.itemsTotal = session.itemsTotal;
    f.total = addMoneyHeld(f.timeCost, f.itemsTotal);
    f.discount = discount;
    f.payable = afterDiscount(f.total, discount);
    return f;
}
