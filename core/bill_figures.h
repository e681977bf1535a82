#pragma once

#include "core/models.h"

#include <QDateTime>

// The figures of a session's bill at one instant: what the screen shows and
// what the store stores when it closes the session at that instant.
struct BillFigures
{
    qint64 playedSeconds = 0;  // played up to the instant, a running pause left out
    qint64 pausedTotalSec = 0; // the pause total, a running pause included
    qint64 timeCost = 0;       // the play time's price
    qint64 itemsTotal = 0;     // the buffet lines
    qint64 total = 0;          // time cost + buffet lines
    qint64 discount = 0;       // as given
    qint64 payable = 0;        // total − discount, never negative

    bool operator==(const BillFigures &) const = default;
};

// The bill of an open session closed at `at` with `discount` taken off. Sums
// beyond 64 bits are held at the greatest amount.
BillFigures billFigures(const SessionRow &session, const QDateTime &at, qint64 discount);
