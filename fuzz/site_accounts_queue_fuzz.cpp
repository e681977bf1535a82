// The stored queue of pending site accounts: the reader of its text, and the
// written form of what it read reads back to the same entries.
#include "core/pending_account.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<PendingAccount> accounts = pendingAccountsFromText(text);
    for (const PendingAccount &a : accounts) {
        if (!a.at.isValid())
            std::abort();
    }
    if (pendingAccountsFromText(pendingAccountsText(accounts)) != accounts)
        std::abort();
    return 0;
}
