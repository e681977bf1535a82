#include "core/site_accounts.h"

#include "base/clock.h"
#include "core/api_client.h"
#include "core/safe_call.h"
#include "core/store.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Takes the given entries out of the stored queue, each as it was read:
// the stored queue is read again, so entries queued meanwhile stay, and so
// does an entry of the same number queued anew (with its new name) while
// the old one was on its way.
void strike(BraxStore &store, const std::vector<PendingAccount> &done)
{
    if (done.empty())
        return;
    std::vector<PendingAccount> stored = loadPendingAccounts(store);
    const std::size_t before = stored.size();
    std::erase_if(stored, [&](const PendingAccount &a) { return std::find(done.begin(), done.end(), a) != done.end(); });
    if (stored.size() != before)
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
    // Entries sent, refused for good or past their age, not yet struck from
    // the stored queue: they go together, at most pendingAccountsBatchMs
    // after the first of them, and when the run ends.
    std::vector<PendingAccount> struck;
    bool strikeDue = false;
};

// Strikes what the run is done with; false after a store error.
bool strikeNow(const std::shared_ptr<Run> &run)
{
    try {
        strike(run->store, run->struck);
    } catch (const std::exception &e) {
        qWarning("Pending site accounts: %s", e.what());
        return false;
    }
    run->struck.clear();
    return true;
}

void finish(const std::shared_ptr<Run> &run, bool failed)
{
    if (!strikeNow(run))
        failed = true;
    callSafely("processPendingAccounts", run->done, failed);
}

void strikeLater(const std::shared_ptr<Run> &run)
{
    if (run->strikeDue)
        return;
    run->strikeDue = true;
    QTimer::singleShot(pendingAccountsBatchMs, [weak = std::weak_ptr<Run>(run)] {
        const std::shared_ptr<Run> run = weak.lock();
        if (!run)
            return;
        run->strikeDue = false;
        // The gamenet closed: its store is not to be touched.
        if (run->open())
            strikeNow(run);
    });
}

// Goes on from run->index until it waits for the site or reaches the end.
void step(const std::shared_ptr<Run> &run)
{
    // Entries past their age are dropped without a request.
    while (run->index < run->list.size() && run->list[run->index].at.msecsTo(run->now) > pendingAccountMaxAgeMs)
        run->struck.push_back(run->list[run->index++]);
    if (run->index >= run->list.size()) {
        finish(run, false);
        return;
    }
    if (!run->struck.empty())
        strikeLater(run);
    const PendingAccount entry = run->list[run->index];
    run->send(entry, [run, entry](ApiResult<ApiDone> result) {
        if (!run->open())
            return;
        if (!result.ok() && result.error().statusCode != 400 && result.error().statusCode != 404) {
            finish(run, true);
            return;
        }
        run->struck.push_back(entry);
        strikeLater(run);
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
    auto run = std::make_shared<Run>(
        Run{store, std::move(send), std::move(open), std::move(done), {}, 0, Clock::now(), {}, false});
    run->list = loadPendingAccounts(store);
    step(run);
}
