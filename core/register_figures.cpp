/*
 * Adds up a register window's revenue and judges counted cash, where countCash forms the
 * difference and cashCountOf derives size and verdict.
 */
#include "core/register_figures.h"

#include "core/money.h"

qint64 registerRevenue(const RegisterSummary &summary)
{
    return addMoneyHeld(summary.sessions, summary.sales);
}

CashCount countCash(qint64 expected, qint64 counted)
{
    return cashCountOf(subMoneyHeld(counted, expected));
}

CashCount cashCountOf(qint64 diff)
{
    // Counting 90 against 100 gives -10: shortfall, gap 10.
    CashCount c;
    c.diff = diff;
    c.gap = moneyMagnitude(diff);
    c.verdict = diff == 0 ? CashCount::Verdict::exact
                : diff < 0 ? CashCount::Verdict::shortfall
                           : CashCount::Verdict::surplus;
    return c;
}
