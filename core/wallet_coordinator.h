#pragma once

#include "core/wallet_hold.h"
#include "core/wallet_job.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ApiWalletBridge;
class BraxStore;

// The site wallet of the open gamenet: holds on customers' site wallets for
// the sessions they pay, their settlement when a session closes, and the
// persistent, ordered queue of the calls that tell the site ("wallet.jobs"
// in meta). The queue is sent by processJobs, which others start (it has no
// timer); after a failure it waits 120 s.
//
// Settling a closed session writes the balance move, the hold's removal, the
// new jobs and the log entry in one transaction. Holds of sessions that were
// closed without being settled (a crash between the close and its hook) are
// settled when the coordinator is built and before each run of the queue.
class WalletCoordinator : public QObject
{
    Q_OBJECT

public:
    // One token of the site wallet is worth this many toman.
    static constexpr qint64 tokenToman = 50;
    // How long the queue waits after a failed run.
    static constexpr qint64 retryWaitMs = 120 * 1000;

    static const QString holdsKey; // "wallet.holds"
    static const QString jobsKey;  // "wallet.jobs"

    WalletCoordinator(ApiWalletBridge &bridge, BraxStore &store, QObject *parent = nullptr);
    ~WalletCoordinator() override;

    // Asks the site to hold what `amount` toman needs in whole tokens and
    // credits what it held to the customer's balance; none when amount <= 0,
    // when signed out or when the site held nothing. A hold whose answer
    // never came is queued for release.
    void hold(qint64 customerId, qint64 amount, const QString &ticket, QObject *context,
              std::function<void(std::optional<WalletHold>)> done);
    // Keeps the hold of a running session until it closes. Store errors pass
    // to the caller.
    void rememberHold(qint64 sessionId, const WalletHold &hold);
    // Undoes a hold that paid for nothing: the credit goes back and the hold
    // is queued for release, in one transaction. Store errors pass to the
    // caller.
    void cancelHold(const WalletHold &hold, qint64 customerId);
    // The store's session-closed hook: settles the session's hold and queues
    // the cash and card money of a site customer. Store errors pass to the
    // caller (the store drops them); nothing is half written.
    void onSessionClosed(qint64 sessionId);

    // Sends the queue in order; `done` gets true when the run stopped at a
    // failure. Does nothing (false) while a run is going on, the queue is
    // empty or the wait after a failure has not passed. Never throws.
    void processJobs(QObject *context = nullptr, std::function<void(bool failed)> done = {});

    // The queue: read once from meta, then kept here and written back whole.
    void enqueue(const WalletJob &job, bool save = true);
    void loadJobs();
    void saveJobs();
    // "wallet.holds" as an object; empty when missing or unreadable.
    nlohmann::json loadHolds();

    std::vector<WalletJob> jobs() const;
    bool isBusy() const { return m_busy; }
    // The earliest time of the next run (the epoch at first).
    const QDateTime &nextTry() const { return m_nextTry; }

    // Releases the hold on the site at once, without the queue (the store
    // may be gone).
    void releaseOnSite(const QString &ref);

    // No more store calls or network waits: later answers are dropped, and
    // holds still on their way are released on the site directly.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    struct Queued
    {
        quint64 serial = 0;
        WalletJob job;
    };

    // Settles every remembered hold whose session is closed; errors are
    // logged.
    void settleClosedHolds() noexcept;
    // Puts a release of the ref on the queue; errors are logged.
    void queueRelease(const QString &ref) noexcept;
    Queued queued(WalletJob job);
    QString jobsText(const std::vector<Queued> &jobs) const;
    void runNext(std::shared_ptr<std::vector<quint64>> serials, std::size_t index, bool failed,
                 std::function<void(bool)> done);
    void finishRun(bool failed, const std::function<void(bool)> &done);
    void removeJob(quint64 serial);

    ApiWalletBridge &m_bridge;
    BraxStore &m_store;
    std::vector<Queued> m_jobs;
    quint64 m_nextSerial = 1;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_disposed = false;
    // Refs of holds asked for whose answer has not come yet.
    QSet<QString> m_holding;
    QDateTime m_nextTry;
};

// A new hold reference: "w", the epoch milliseconds, a number 1000..9999.
QString newWalletRef();
