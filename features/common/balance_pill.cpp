/*
 * Keeps a pill's text, colour and icon in step with one balance; the base starts with an empty
 * label and icon, which the constructor's call to setBalance fills in.
 */
#include "features/common/balance_pill.h"

#include "features/common/text_format.h"

BalancePill::BalancePill(qint64 balance, QWidget *parent) : Pill(QString(), &LauncherPalette::textMuted, QString(), false, parent)
{
    setBalance(balance);
}

void BalancePill::setBalance(qint64 balance)
{
    m_balance = balance;
    setLabel(balanceLabel(balance));
    if (balance < 0) {
        setColor(&LauncherPalette::danger);
        setIcon(QStringLiteral("warning"));
    } else if (balance == 0) {
        // Only exactly 0 counts as settled: -1 is already danger, 1 already success.
        setColor(&LauncherPalette::textMuted);
        setIcon(QStringLiteral("account_balance_wallet"));
    } else {
        setColor(&LauncherPalette::success);
        setIcon(QStringLiteral("account_balance_wallet"));
    }
}
