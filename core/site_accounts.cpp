#include "core/site_accounts.h"

#include "base/clock.h"
#include "core/api_client.h"
#include "core/safe_call.h"
#include "core/store.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

// Drops every entry of these phones from the stored queue.
void dropPhones(BraxStore &store, const std::set<QString> &phones)
{
    if (phones.empty())
        return;
    std::vector<PendingAccount> stored = loadPendingAccounts(store);
    std::erase_if(stored, [&](const PendingAccount &a) { return phones.count(a.phone) > 0; });
    savePendingAccounts(store, stored);
}

struct Run
{
    BraxStore &store;
    PendingAccountSend send;
    std::function<bool()> open;
    std::function<void(bool)> done;
    std::vector<PendingAccount> list;
    std::size_t index = 0;
    QDateTime now;
};

void finish(const std::shared_ptr<Run> &run, bool failed)
{
    callSafely("processPendingAccounts", run->done, failed);
}

// Goes on from run->index until it waits for the site or reaches the end.
void step(const std::shared_ptr<Run> &run)
{
    try {
        // Entries past their age are dropped together: no wait lies between
        // them, so nothing can be queued meanwhile.
        std::set<QString> expired;
        while (run->index < run->list.size() &&
               run->list[run->index].at.msecsTo(run->now) > pendingAccountMaxAgeMs)
            expired.insert(run->list[run->index++].phone);
        dropPhones(run->store, expired);
    } catch (const std::exception &e) {
        qWarning("Pending site accounts: %s", e.what());
        finish(run, true);
        return;
    }
    if (run->index >= run->list.size()) {
        finish(run, false);
        return;
    }
    const PendingAccount entry = run->list[run->index];
    run->send(entry, [run, phone = entry.phone](ApiResult<ApiDone> result) {
        if (!run->open())
            return;
        if (!result.ok() && result.error().statusCode != 400 && result.error().statusCode != 404) {
            finish(run, true);
            return;
        }
        try {
            dropPhones(run->store, {phone});
        } catch (const std::exception &e) {
            qWarning("Pending site accounts: %s", e.what());
            finish(run, true);
            return;
        }
        ++run->index;
        step(run);
    });
}

} // namespace

std::vector<PendingAccount> loadPendingAccounts(BraxStore &store)
{
    std::vector<PendingAccount> accounts;
    try {
        const std::optional<QString> text = store.getMeta(pendingAccountsKey);
        if (!text)
            return accounts;
        accounts = pendingAccountsFromText(*text);
    } catch (const std::exception &e) {
        qWarning("Pending site accounts unreadable: %s", e.what());
        accounts.clear();
    }
    return accounts;
}

void savePendingAccounts(BraxStore &store, const std::vector<PendingAccount> &accounts)
{
    store.setMeta(pendingAccountsKey, pendingAccountsText(accounts));
}

bool enqueuePendingAccount(BraxStore &store, const QString &name, const std::optional<QString> &nationalId,
                           const QString &phone)
{
    const QString mobile = normalizeMobile(phone);
    if (mobile.isEmpty())
        return false;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    std::vector<PendingAccount> accounts = loadPendingAccounts(store);
    std::erase_if(accounts, [&](const PendingAccount &a) { return a.phone == mobile; });
    PendingAccount entry;
    entry.name = trimmed;
    entry.phone = mobile;
    entry.at = Clock::now();
    if (nationalId && !nationalId->isEmpty())
        entry.nid = nationalId;
    accounts.push_back(std::move(entry));
    savePendingAccounts(store, accounts);
    return true;
}

void processPendingAccounts(BraxStore &store, PendingAccountSend send, std::function<bool()> open,
                            std::function<void(bool failed)> done)
{
    auto run = std::make_shared<Run>(Run{store, std::move(send), std::move(open), std::move(done), {}, 0, Clock::now()});
    run->list = loadPendingAccounts(store);
    step(run);
}
