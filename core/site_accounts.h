#pragma once

#include "core/api_result.h"
#include "core/pending_account.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class BraxStore;

inline const QString pendingAccountsKey = QStringLiteral("site.accounts.pending");
// Entries older than this are dropped unsent.
inline constexpr qint64 pendingAccountMaxAgeMs = 7LL * 24 * 3600 * 1000;
// How long entries a run is done with wait to be struck from the stored
// queue together.
inline constexpr int pendingAccountsBatchMs = 100;

// The stored queue; unreadable entries are skipped, an unreadable value (or
// any error while reading) gives an empty list.
std::vector<PendingAccount> loadPendingAccounts(BraxStore &store);
void savePendingAccounts(BraxStore &store, const std::vector<PendingAccount> &accounts);
// Queues a customer with a mobile number (once per number, at the end);
// false when the number is no mobile number or the name is empty. Store
// errors pass to the caller.
bool enqueuePendingAccount(BraxStore &store, const QString &name, const std::optional<QString> &nationalId,
                           const QString &phone);

// Sends one entry; the answer goes to the callback.
using PendingAccountSend = std::function<void(const PendingAccount &, std::function<void(ApiResult<ApiDone>)>)>;

// Sends the queue in order. An entry is dropped when the site took it, when
// the site refused it with 400 or 404, or unsent when it is older than 7
// days. Dropped entries are struck from the stored queue together, at most
// pendingAccountsBatchMs after the first of them and when the run ends (a
// crash in between sends those again at the next run); each strike reads the
// stored queue again and takes out only the entries as they were sent, so
// entries queued meanwhile stay, a number queued anew included. Any other
// failure (or a store error) stops the run: `done` gets true; after the last
// entry it gets false. `open` is asked after each wait: once it answers
// false the run stops without touching the store or calling `done`.
void processPendingAccounts(BraxStore &store, PendingAccountSend send, std::function<bool()> open,
                            std::function<void(bool failed)> done);
