/*
 * Keeps a queue of wallet jobs and a map from session to hold, both as JSON text in the store, and
 * sends the jobs to the site through the bridge. hold() stores a release before it asks for
 * tokens; starting a session replaces that release with an entry in the map, and cancelHold() lets
 * it go out. onSessionClosed() turns the entry into a capture or a release, and processJobs()
 * sends the queue one job at a time. Hold and settlement steps change a copy of the queue and
 * adopt it once the store has taken it, so a failed write leaves memory unchanged.
 */
#include "core/wallet_coordinator.h"

#include "base/clock.h"
#include "core/money.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "core/wallet_bridge.h"

#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>

namespace {

using json = nlohmann::json;

const QString kRelease = QStringLiteral("release");
const QString kWalletEvent = QStringLiteral("wallet");
const QString kReleasedUnused = QStringLiteral("نگهداشت کیف پول بدون مصرف آزاد شد");

WalletJob jobOf(const QString &kind, const QString &ref, qint64 tokens, const QDateTime &at)
{
    WalletJob job;
    job.kind = kind;
    job.ref = ref;
    job.tokens = tokens;
    job.at = at;
    return job;
}

// These two answers are final: the job is struck as if done, since sending it again would not
// help. Any other failure, such as a 500 or no status, keeps it.
bool dropsJob(const ApiException &e)
{
    return e.statusCode == 400 || e.statusCode == 404;
}

// A 404 to the release of a hold that was never answered: the site may not
// have taken the hold yet.
bool waitsForLateHold(const WalletJob &job, const ApiException &e)
{
    // The wait counts from when the job was made. Once it has passed, dropsJob() takes the same
    // 404 as final, so the release cannot stay queued for ever.
    return e.statusCode == 404 && job.kind == kRelease && job.unanswered &&
           Clock::nowMs() < job.at.toMSecsSinceEpoch() + WalletCoordinator::lateHoldWaitMs;
}

// The toman value of a count of tokens.
qint64 tomanOf(qint64 tokens)
{
    // No value means the product does not fit; throwing here stops the caller before it writes a
    // wrong amount.
    const std::optional<qint64> value = mulMoney(tokens, WalletCoordinator::tokenToman);
    if (!value)
        throw StoreException(amountTooLargeMessage());
    return *value;
}

} // namespace

const QString WalletCoordinator::holdsKey = QStringLiteral("wallet.holds");
const QString WalletCoordinator::jobsKey = QStringLiteral("wallet.jobs");

// One run of the queue: the jobs it was started with, in order.
struct WalletCoordinator::Run
{
    // Serials and not positions, because jobs may be added or removed while a call is out.
    std::vector<quint64> serials;
    std::size_t index = 0;
    // A release was kept for a hold that may still come in.
    bool waiting = false;
    std::function<void(bool)> done;
};

QString newWalletRef()
{
    // The time in milliseconds and a number from 1000 to 9999, so two refs made in the same
    // millisecond still differ unless they draw the same number.
    return QStringLiteral("w") + QString::number(Clock::nowMs()) +
           QString::number(QRandomGenerator::global()->bounded(1000, 10000));
}

WalletCoordinator::WalletCoordinator(ApiWalletBridge &bridge, BraxStore &store, QObject *parent)
    : QObject(parent), m_bridge(bridge), m_store(store), m_nextTry(QDateTime::fromMSecsSinceEpoch(0))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveBatchMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { saveDone(); });
    // A failed read does not stop the construction: m_loaded stays false and the next loadJobs()
    // tries again.
    try {
        loadJobs();
    } catch (const std::exception &e) {
        qWarning("The wallet queue could not be read: %s", e.what());
    }
    // Catches up on sessions that were closed while their hold stayed unsettled, for example
    // because the store failed then.
    settleClosedHolds();
}

WalletCoordinator::~WalletCoordinator() = default;

void WalletCoordinator::dispose()
{
    if (m_disposed)
        return;
    // Must come before m_disposed is set, since saveDone() does nothing afterwards and the
    // finished jobs would stay in the stored queue.
    saveDone();
    m_saveTimer.stop();
    m_disposed = true;
    // The releases of holds on their way are on the stored queue already;
    // the site gets one now too, not to keep the tokens until the next opening.
    const QSet<QString> holding = std::exchange(m_holding, {});
    for (const QString &ref : holding)
        releaseOnSite(ref);
}

void WalletCoordinator::releaseOnSite(const QString &ref)
{
    m_bridge.releaseDetached(ref);
}

// ---- the queue ----

WalletCoordinator::Queued WalletCoordinator::queued(WalletJob job)
{
    // Serials live in memory only and are given anew at each load; they tell apart jobs that are
    // otherwise equal.
    return Queued{m_nextSerial++, std::move(job)};
}

void WalletCoordinator::loadJobs()
{
    if (m_loaded)
        return;
    const std::optional<QString> text = m_store.getMeta(jobsKey);
    std::vector<Queued> stored;
    if (text) {
        const QByteArray bytes = text->toUtf8();
        for (WalletJob &job : WalletJob::listFromText(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
            stored.push_back(queued(std::move(job)));
    }
    // Jobs queued before the first read (none normally) stay behind these.
    stored.insert(stored.end(), m_jobs.begin(), m_jobs.end());
    m_jobs = std::move(stored);
    // Set last, so a read that throws is repeated and not taken for an empty queue.
    m_loaded = true;
}

QString WalletCoordinator::jobsText(const std::vector<Queued> &jobs) const
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Queued &q : jobs)
        list.push_back(q.job.toJson());
    // Invalid UTF-8 is replaced, where the default handler would throw and block every save of the
    // queue.
    return QString::fromStdString(list.dump(-1, ' ', false, json::error_handler_t::replace));
}

void WalletCoordinator::saveJobs()
{
    // Without this, a queue not read yet would be overwritten by the few jobs in memory.
    loadJobs();
    m_store.setMeta(jobsKey, jobsText(m_jobs));
    queueSaved();
}

void WalletCoordinator::commitJobs(std::vector<Queued> jobs)
{
    // The store comes first: if it throws, m_jobs still matches what is stored.
    m_store.setMeta(jobsKey, jobsText(jobs));
    m_jobs = std::move(jobs);
    queueSaved();
}

void WalletCoordinator::queueSaved()
{
    // The text just written already lacks the jobs struck from memory, so the batched save has
    // nothing left to do.
    m_unsaved = false;
    m_saveTimer.stop();
}

// Called by the timer and by dispose(), where nobody could handle an exception. After a failure
// m_unsaved stays true, and the next successful save writes the removals too.
void WalletCoordinator::saveDone() noexcept
{
    if (!m_unsaved || m_disposed)
        return;
    try {
        saveJobs();
    } catch (const std::exception &e) {
        qWarning("The wallet queue could not be saved: %s", e.what());
    } catch (...) {
        qWarning("The wallet queue could not be saved");
    }
}

void WalletCoordinator::enqueue(const WalletJob &job, bool save)
{
    loadJobs();
    // Joins the queue in memory first, so the job is kept there even when the save throws. With
    // save false it reaches the store at the next save.
    m_jobs.push_back(queued(job));
    if (save)
        saveJobs();
}

std::vector<WalletJob> WalletCoordinator::jobs() const
{
    std::vector<WalletJob> out;
    out.reserve(m_jobs.size());
    for (const Queued &q : m_jobs)
        out.push_back(q.job);
    return out;
}

// Changes memory only; the caller marks the queue unsaved. A serial no longer queued is ignored.
void WalletCoordinator::removeJob(quint64 serial)
{
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [serial](const Queued &q) { return q.serial == serial; });
    if (it != m_jobs.end())
        m_jobs.erase(it);
}

std::vector<WalletCoordinator::Queued> WalletCoordinator::jobsWithoutRelease(const QString &ref) const
{
    // A copy for the caller to store before adopting it. Only releases of this ref are left out; a
    // capture under the same ref stays.
    std::vector<Queued> jobs;
    for (const Queued &q : m_jobs)
        if (q.job.kind != kRelease || q.job.ref != ref)
            jobs.push_back(q);
    return jobs;
}

// When this fails the release simply stays queued and is sent later.
void WalletCoordinator::dropRelease(const QString &ref) noexcept
{
    try {
        loadJobs();
        commitJobs(jobsWithoutRelease(ref));
    } catch (const std::exception &e) {
        qWarning("A wallet release could not be struck: %s", e.what());
    } catch (...) {
        qWarning("A wallet release could not be struck");
    }
}

// ---- holds ----

json WalletCoordinator::loadHolds()
{
    const std::optional<QString> text = m_store.getMeta(holdsKey);
    if (!text)
        return json::object();
    const QByteArray bytes = text->toUtf8();
    // Parsing without exceptions gives a discarded value for broken text, which is no object and
    // so counts as no holds.
    json holds = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return holds.is_object() ? holds : json::object();
}

QString WalletCoordinator::holdsText(const json &holds) const
{
    return QString::fromStdString(holds.dump(-1, ' ', false, json::error_handler_t::replace));
}

void WalletCoordinator::hold(qint64 customerId, qint64 amount, const QString &ticket, QObject *context,
                             std::function<void(std::optional<WalletHold>)> done)
{
    Q_UNUSED(customerId);
    ContextCallback<std::optional<WalletHold>> callback(context, std::move(done));
    if (m_disposed || amount <= 0) {
        callback("WalletCoordinator", std::nullopt);
        return;
    }
    const QString ref = newWalletRef();
    // Rounded up so the tokens cover the whole amount: if a token were worth 1000 toman, 2500
    // would ask for 3.
    const qint64 tokens = std::max<qint64>(1, amount / tokenToman + (amount % tokenToman ? 1 : 0));
    // Written down before the site can hold anything under the ref.
    try {
        loadJobs();
        WalletJob release = jobOf(kRelease, ref, 0, Clock::now());
        // Lets a 404 to this release be read as a hold that has not arrived yet.
        release.unanswered = true;
        std::vector<Queued> jobs = m_jobs;
        jobs.push_back(queued(std::move(release)));
        commitJobs(std::move(jobs));
    } catch (const std::exception &e) {
        qWarning("A wallet hold was not asked for: %s", e.what());
        // Without a stored release the site is not asked, as its tokens could stay held with
        // nothing to free them.
        callback("WalletCoordinator", std::nullopt);
        return;
    }
    // runNext() passes over refs in this set, so the release cannot overtake its own hold.
    m_holding.insert(ref);
    m_bridge.hold(tokens, ref, ticket, this, [this, ref, callback](WalletHoldReply reply) {
        if (m_disposed) {
            // Its release waits on the stored queue (dispose sent one too).
            callback("WalletCoordinator", std::nullopt);
            return;
        }
        // The ref stays in m_holding until startWithHold(), rememberHold() or cancelHold() takes
        // the hold over, which keeps the queued release back meanwhile.
        if (reply.held && *reply.held > 0) {
            const WalletHold held{ref, *reply.held};
            if (callback.alive()) {
                callback("WalletCoordinator", held);
                return;
            }
            // Nobody is there to start a session with it.
            try {
                cancelHold(held);
            } catch (const std::exception &e) {
                qWarning("A wallet hold could not be given up: %s", e.what());
            }
            return;
        }
        // From here on a release that stays queued may be sent.
        m_holding.remove(ref);
        // Refused or nothing held: nothing to release. Without an answer the
        // site may have held, and the queued release goes out.
        if (!reply.unanswered)
            dropRelease(ref);
        callback("WalletCoordinator", std::nullopt);
    });
}

// Starts a session paid from a hold. The start function has to call withinStart among its own
// writes, so that the session, the credit, the hold's entry and the queue without its release are
// stored together. If it throws, memory still has the release and the ref stays in m_holding.
qint64 WalletCoordinator::startWithHold(const WalletHold &hold, qint64 customerId,
                                        const StoreStartSessionFields &given,
                                        const std::function<qint64(const StoreStartSessionFields &)> &start)
{
    loadJobs();
    // Worked out before the start, so an amount too large fails while no session exists.
    const qint64 credit = tomanOf(hold.tokens);
    const QDateTime now = Clock::now();
    std::vector<Queued> jobs = jobsWithoutRelease(hold.ref);
    bool written = false;
    StoreStartSessionFields fields = given;
    fields.withinStart = [&, also = given.withinStart](qint64 sessionId) {
        if (also)
            also(sessionId);
        m_store.writeWalletHold(customerId, credit, now);
        json holds = loadHolds();
        holds[std::to_string(sessionId)] = hold.toJson();
        m_store.setMeta(holdsKey, holdsText(holds));
        m_store.setMeta(jobsKey, jobsText(jobs));
        written = true;
    };
    const qint64 sessionId = start(fields);
    // Without the hook nothing of the hold was stored, so the release must stay in the queue.
    if (!written)
        throw std::logic_error("the session was started without its hold");
    m_jobs = std::move(jobs);
    queueSaved();
    m_holding.remove(hold.ref);
    return sessionId;
}

// Ties a hold to a session that already exists. Unlike startWithHold() it writes no credit for the
// customer.
void WalletCoordinator::rememberHold(qint64 sessionId, const WalletHold &hold)
{
    loadJobs();
    std::vector<Queued> jobs = jobsWithoutRelease(hold.ref);
    json holds = loadHolds();
    holds[std::to_string(sessionId)] = hold.toJson();
    // Both or neither: the release left beside the entry would free tokens the session relies on,
    // and neither of them would leave the tokens held with no trace.
    m_store.transaction([&] {
        m_store.setMeta(holdsKey, holdsText(holds));
        m_store.setMeta(jobsKey, jobsText(jobs));
    });
    m_jobs = std::move(jobs);
    queueSaved();
    m_holding.remove(hold.ref);
}

// Gives up a hold the site has granted. Its release is normally queued since hold(), so it is only
// freed for sending; one is added if it is missing. A store failure is thrown to the caller.
void WalletCoordinator::cancelHold(const WalletHold &hold)
{
    // Sent from memory from now on, even when the store fails below.
    m_holding.remove(hold.ref);
    loadJobs();
    std::vector<Queued> jobs = m_jobs;
    bool queuedAlready = false;
    for (Queued &q : jobs) {
        if (q.job.kind == kRelease && q.job.ref == hold.ref) {
            // The site answered this hold: a 404 means it is gone.
            q.job.unanswered = false;
            queuedAlready = true;
        }
    }
    if (!queuedAlready)
        jobs.push_back(queued(jobOf(kRelease, hold.ref, 0, Clock::now())));
    commitJobs(std::move(jobs));
}

// ---- settlement ----

void WalletCoordinator::onSessionClosed(qint64 sessionId)
{
    if (m_disposed)
        return;
    loadJobs();
    const QDateTime now = Clock::now();
    const std::optional<SessionRow> session = m_store.session(sessionId);
    const std::optional<qint64> customerId = session ? session->customerId : std::nullopt;

    json holds = loadHolds();
    const std::string key = std::to_string(sessionId);
    std::optional<json> entry;
    if (const auto it = holds.find(key); it != holds.end()) {
        entry = *it;
        holds.erase(it);
    }

    std::vector<Queued> jobs = m_jobs;
    const std::size_t before = jobs.size();
    qint64 giveBack = 0;
    std::optional<QString> event;
    if (entry) {
        if (const std::optional<WalletHold> hold = WalletHold::fromJson(*entry); hold && customerId) {
            const std::optional<Customer> customer = m_store.customer(*customerId);
            // A missing customer or a negative balance leaves nothing to give back, so the whole
            // hold is captured.
            const qint64 available = std::max<qint64>(0, customer ? customer->balance : 0);
            // Rounded down, so a partly spent token counts as used. If a token were worth 1000
            // toman, a hold of 10 with a balance of 3400 gives 3 unspent and 7 used: 3000 goes
            // back and 7 are captured. With a balance of 10000 or more nothing is used and the
            // hold is released.
            const qint64 unspent = std::min(available, tomanOf(hold->tokens)) / tokenToman;
            const qint64 used = hold->tokens - unspent;
            giveBack = tomanOf(unspent);
            jobs.push_back(queued(jobOf(used < 1 ? kRelease : QStringLiteral("capture"), hold->ref, used, now)));
            event = used < 1 ? kReleasedUnused
                             : QStringLiteral("کسر ") + QString::number(used) +
                                   QStringLiteral(" توکن از کیف پول مشتری و بازگشت ") + QString::number(unspent) +
                                   QStringLiteral(" توکن");
        } else if (hold) {
            // Nobody to settle with: the site keeps nothing of it.
            jobs.push_back(queued(jobOf(kRelease, hold->ref, 0, now)));
        }
    }

    if (customerId) {
        // Cash is reported only for a customer who has a user id on the site.
        if (const std::optional<QString> siteUser = m_store.siteUserIdOf(*customerId)) {
            qint64 paid = 0;
            for (const SessionPayment &p : m_store.sessionPayments(sessionId)) {
                if (p.method == QLatin1String("cash") || p.method == QLatin1String("card"))
                    paid = addMoney(paid, p.amount).value_or(paid);
            }
            if (paid > 0) {
                // The ref joins session and closing time, as in c42-1700000000000, and is stored
                // with the job, so a repeated send carries the same one.
                WalletJob cash = jobOf(QStringLiteral("cash"),
                                       QStringLiteral("c") + QString::number(sessionId) + QLatin1Char('-') +
                                           QString::number(now.toMSecsSinceEpoch()),
                                       0, now);
                cash.siteUserId = siteUser;
                cash.amount = paid;
                jobs.push_back(queued(std::move(cash)));
            }
        }
    }

    // An entry that cannot be read as a hold gets past this, so that it is still removed from the
    // map.
    if (!entry && jobs.size() == before)
        return;
    // One transaction, because an entry left behind after the credit was taken back would be
    // settled a second time by settleClosedHolds().
    m_store.transaction([&] {
        if (giveBack > 0)
            m_store.writeWalletRelease(*customerId, giveBack, now);
        if (entry)
            m_store.setMeta(holdsKey, holdsText(holds));
        if (jobs.size() != before)
            m_store.setMeta(jobsKey, jobsText(jobs));
        if (event)
            m_store.writeAgentEvent(std::nullopt, kWalletEvent, *event);
    });
    // Read before the move empties the copy. If the queue was not written, earlier removals may
    // still need the batched save, so its timer must go on.
    const bool queueWritten = jobs.size() != before;
    m_jobs = std::move(jobs);
    if (queueWritten)
        queueSaved();
}

// Safe to repeat, since a settled entry is gone from the map. The first exception ends the pass,
// and the entries behind it wait for the next call.
void WalletCoordinator::settleClosedHolds() noexcept
{
    if (m_disposed)
        return;
    try {
        // The loop walks its own copy, as onSessionClosed() rewrites the stored map during it.
        const json holds = loadHolds();
        for (const auto &[key, value] : holds.items()) {
            bool ok = false;
            const qint64 sessionId = QString::fromStdString(key).toLongLong(&ok);
            if (!ok)
                continue;
            const std::optional<SessionRow> session = m_store.session(sessionId);
            // An open or unknown session keeps its entry.
            if (session && session->status == SessionStatus::closed)
                onSessionClosed(sessionId);
        }
    } catch (const std::exception &e) {
        qWarning("Wallet holds of closed sessions were not settled: %s", e.what());
    } catch (...) {
        qWarning("Wallet holds of closed sessions were not settled");
    }
}

// ---- sending the queue ----

void WalletCoordinator::processJobs(QObject *context, std::function<void(bool)> done)
{
    ContextCallback<bool> callback(context, std::move(done));
    // False also stands for a run that did not take place, not only for one that went well.
    auto answer = [callback](bool failed) { callback("WalletCoordinator", failed); };
    if (m_disposed) {
        answer(false);
        return;
    }
    // Comes before the queue is looked at, so jobs made by the settlement go out in this same run.
    settleClosedHolds();
    try {
        loadJobs();
    } catch (const std::exception &e) {
        qWarning("The wallet queue could not be read: %s", e.what());
        answer(false);
        return;
    }
    // One run at a time, and none before the wait after a failed run is over.
    if (m_busy || m_jobs.empty() || Clock::now() < m_nextTry) {
        answer(false);
        return;
    }
    m_busy = true;
    // Jobs queued after this point are not in the list and wait for the next run.
    auto run = std::make_shared<Run>();
    for (const Queued &q : m_jobs)
        run->serials.push_back(q.serial);
    run->done = answer;
    runNext(run);
}

void WalletCoordinator::runNext(const std::shared_ptr<Run> &run)
{
    // The next job of the run still queued whose hold is not on its way.
    auto it = m_jobs.end();
    for (; run->index < run->serials.size(); ++run->index) {
        const quint64 serial = run->serials[run->index];
        it = std::find_if(m_jobs.begin(), m_jobs.end(), [serial](const Queued &q) { return q.serial == serial; });
        if (it != m_jobs.end() && !m_holding.contains(it->job.ref))
            break;
    }
    if (run->index >= run->serials.size()) {
        finishRun(run->waiting, run->done);
        return;
    }
    // Copied out, because the iterator may not survive changes to the queue while the call is out.
    const quint64 serial = it->serial;
    const WalletJob job = it->job;
    m_bridge.run(job, this, [this, run, serial, job](ApiResult<ApiDone> result) {
        // The gamenet closed while the call was out: its store is gone.
        if (m_disposed)
            return;
        ++run->index;
        if (!result.ok() && waitsForLateHold(job, result.error())) {
            // Kept; the jobs behind it do not depend on it.
            run->waiting = true;
            runNext(run);
            return;
        }
        // Any other failure, such as a lost connection or a missing sign-in, ends the run. The job
        // keeps its place, so those behind it do not overtake it.
        if (!result.ok() && !dropsJob(result.error())) {
            finishRun(true, run->done);
            return;
        }
        removeJob(serial);
        // Struck from the stored queue with the others the site is done with.
        m_unsaved = true;
        // A running timer is left alone, so a steady flow of finished jobs cannot keep putting the
        // save off.
        if (!m_saveTimer.isActive())
            m_saveTimer.start();
        runNext(run);
    });
}

void WalletCoordinator::finishRun(bool failed, const std::function<void(bool)> &done)
{
    // Writes the struck jobs at once without waiting for the batch. If that fails the run counts
    // as failed, as the store still lists jobs the site has finished.
    try {
        saveJobs();
    } catch (const std::exception &e) {
        qWarning("The wallet queue could not be saved: %s", e.what());
        failed = true;
    }
    if (failed)
        m_nextTry = Clock::now().addMSecs(retryWaitMs);
    // Cleared before done runs, so the callback can ask for another run.
    m_busy = false;
    done(failed);
}
