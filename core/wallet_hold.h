#pragma once

#include <QString>

// A hold on a customer's site wallet for one session: the reference it was
// made under and the tokens the site actually held (above 0).
struct WalletHold
{
    QString ref;
    qint64 tokens = 0;

    bool operator==(const WalletHold &) const = default;
};
