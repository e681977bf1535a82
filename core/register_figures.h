#pragma once

#include "core/models.h"

// The revenue of a register window: its sessions plus its buffet sales, held
// at the greatest amount.
qint64 registerRevenue(const RegisterSummary &summary);

// Counted cash against the expected cash.
struct CashCount
{
    enum class Verdict
    {
        exact,
        shortfall, // less in the drawer than expected
        surplus,   // more
    };

    Verdict verdict = Verdict::exact;
    qint64 diff = 0; // counted − expected, held within 64 bits
    qint64 gap = 0;  // the size of diff, held at the greatest amount

    bool operator==(const CashCount &) const = default;
};

CashCount countCash(qint64 expected, qint64 counted);
// The verdict of a stored difference (counted − expected).
CashCount cashCountOf(qint64 diff);
