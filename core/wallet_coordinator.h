#pragma once

#include "core/wallet_hold.h"
#include "core/wallet_job.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ApiWalletBridge;
class BraxStore;
struct StoreStartSessionFields;

// The site wallet of the open gamenet: holds on customers' site wallets for
// the sessions they pay, their settlement when a session closes, and the
// persistent, ordered queue of the calls that tell the site ("wallet.jobs"
// in meta). The queue is sent by processJobs, which others start (it has no
// timer); after a failure it waits 120 s.
//
// Nothing the site may hold is ever only in memory. Before a hold is asked
// for, a release of its ref is put on the stored queue, marked as waiting
// for the answer; it is held back while the hold is on its way and until the
// hold either starts its session or is given up. The session's start, the
// credit of the held tokens and the remembered hold are one transaction that
// also strikes that release. So a crash, or the gamenet closing, at any point
// leaves the ref to be released by the queue, or a running session whose
// close settles it.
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
    // How long a release of a ref whose hold was never answered is tried
    // again when the site answers 404 (the hold may still come in).
    static constexpr qint64 lateHoldWaitMs = 10 * 60 * 1000;
    // How long jobs a run is done with wait to be struck from the stored
    // queue together (the queue is written whole).
    static constexpr int saveBatchMs = 100;

    static const QString holdsKey; // "wallet.holds"
    static const QString jobsKey;  // "wallet.jobs"

    WalletCoordinator(ApiWalletBridge &bridge, BraxStore &store, QObject *parent = nullptr);
    ~WalletCoordinator() override;

    // Asks the site to hold what `amount` toman needs in whole tokens; the
    // answer is the hold (1 to the tokens asked), or none when amount <= 0,
    // when signed out, when the ref could not be written down first or when
    // the site held nothing. Nothing is credited here: a hold answered must
    // be passed to startWithHold or cancelHold.
    void hold(qint64 customerId, qint64 amount, const QString &ticket, QObject *context,
              std::function<void(std::optional<WalletHold>)> done);
    // Starts the session the hold pays for: `start` must start it with the
    // store's startSession and the fields it is given, whose withinStart
    // credits the hold's value to the customer, remembers the hold under the
    // new session and strikes the ref's queued release, inside the start's
    // transaction. Answers the session id. Errors pass to the caller, and then
    // nothing of it was written.
    qint64 startWithHold(const WalletHold &hold, qint64 customerId, const StoreStartSessionFields &fields,
                         const std::function<qint64(const StoreStartSessionFields &)> &start);
    // Keeps the hold of a running session until it closes and strikes the
    // ref's queued release, in one transaction. Store errors pass to the
    // caller.
    void rememberHold(qint64 sessionId, const WalletHold &hold);
    // Gives up a hold that paid for nothing (the login failed after it; it
    // was never credited): its release goes out with the next run. Store
    // errors pass to the caller; the release is then still sent from memory.
    void cancelHold(const WalletHold &hold);
    // The store's session-closed hook: settles the session's hold and queues
    // the cash and card money of a site customer. Store errors pass to the
    // caller (the store drops them); nothing is half written.
    void onSessionClosed(qint64 sessionId);

    // Sends the queue in order; `done` gets true when the run stopped at a
    // failure or left a release waiting for a late hold. Does nothing
    // (false) while a run is going on, the queue is empty or the wait after
    // a failure has not passed. Never throws. The jobs the site took (or
    // refused for good) leave the stored queue together, at most saveBatchMs
    // after the first of them, with any other write of the queue, and when
    // the run ends or the coordinator is disposed: after a crash in between
    // the site gets those again, and takes a ref once.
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

    // No more store calls or network waits: later answers are dropped. Jobs
    // the site took are struck from the stored queue first. Holds still on
    // their way are released on the site directly as well; their releases
    // stay on the stored queue for the next opening.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    struct Queued
    {
        quint64 serial = 0;
        WalletJob job;
    };
    struct Run;

    // Settles every remembered hold whose session is closed; errors are
    // logged.
    void settleClosedHolds() noexcept;
    // Strikes the queued release of a ref whose hold held nothing; errors
    // are logged.
    void dropRelease(const QString &ref) noexcept;
    // The queue without the releases of the ref.
    std::vector<Queued> jobsWithoutRelease(const QString &ref) const;
    // Writes the queue and keeps it.
    void commitJobs(std::vector<Queued> jobs);
    // Strikes the jobs the site is done with from the stored queue; errors
    // are logged (the run's end writes the queue again).
    void saveDone() noexcept;
    // The stored queue now holds what the memory does.
    void queueSaved();
    QString holdsText(const nlohmann::json &holds) const;
    Queued queued(WalletJob job);
    QString jobsText(const std::vector<Queued> &jobs) const;
    void runNext(const std::shared_ptr<Run> &run);
    void finishRun(bool failed, const std::function<void(bool)> &done);
    void removeJob(quint64 serial);

    ApiWalletBridge &m_bridge;
    BraxStore &m_store;
    std::vector<Queued> m_jobs;
    quint64 m_nextSerial = 1;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_disposed = false;
    // Jobs left the queue in memory since it was last written.
    bool m_unsaved = false;
    QTimer m_saveTimer;
    // Refs of holds asked for that have not yet started a session or been
    // given up: their queued releases are held back.
    QSet<QString> m_holding;
    QDateTime m_nextTry;
};

// A new hold reference: "w", the epoch milliseconds, a number 1000..9999.
QString newWalletRef();
