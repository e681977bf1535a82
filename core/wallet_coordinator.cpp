#include "core/wallet_coordinator.h"

#include "core/clock.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "core/wallet_bridge.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

using json = nlohmann::json;

const QString kWalletEvent = QStringLiteral("wallet");
const QString kReleasedUnused = QStringLiteral("نگهداشت کیف پول بدون مصرف آزاد شد");

// A stored hold with a text ref and a positive whole number of tokens.
std::optional<WalletHold> holdOf(const json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto ref = entry.find("ref");
    const auto tokens = entry.find("tokens");
    if (ref == entry.end() || !ref->is_string() || tokens == entry.end() || !tokens->is_number())
        return std::nullopt;
    const double t = tokens->get<double>();
    // A hold beyond this is no hold of a play session (and would overflow).
    if (!(t >= 1 && t <= 1e12))
        return std::nullopt;
    return WalletHold{QString::fromStdString(ref->get<std::string>()), static_cast<qint64>(t)};
}

WalletJob jobOf(const QString &kind, const QString &ref, qint64 tokens, const QDateTime &at)
{
    WalletJob job;
    job.kind = kind;
    job.ref = ref;
    job.tokens = tokens;
    job.at = at;
    return job;
}

bool dropsJob(const ApiException &e)
{
    return e.statusCode == 400 || e.statusCode == 404;
}

} // namespace

const QString WalletCoordinator::holdsKey = QStringLiteral("wallet.holds");
const QString WalletCoordinator::jobsKey = QStringLiteral("wallet.jobs");

QString newWalletRef()
{
    return QStringLiteral("w") + QString::number(Clock::nowMs()) +
           QString::number(QRandomGenerator::global()->bounded(1000, 10000));
}

WalletCoordinator::WalletCoordinator(ApiWalletBridge &bridge, BraxStore &store, QObject *parent)
    : QObject(parent), m_bridge(bridge), m_store(store), m_nextTry(QDateTime::fromMSecsSinceEpoch(0))
{
    try {
        loadJobs();
    } catch (const std::exception &e) {
        qWarning("The wallet queue could not be read: %s", e.what());
    }
    settleClosedHolds();
}

WalletCoordinator::~WalletCoordinator() = default;

void WalletCoordinator::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // The site may hold for an answer that will find nobody to credit it.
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
        const json list = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (list.is_array()) {
            // A bad entry is skipped alone: emptying the queue would lose
            // every capture and release behind it at the next save.
            for (const json &entry : list) {
                if (std::optional<WalletJob> job = WalletJob::fromJson(entry))
                    stored.push_back(queued(std::move(*job)));
            }
        }
    }
    // Jobs queued before the first read (none normally) stay behind these.
    stored.insert(stored.end(), m_jobs.begin(), m_jobs.end());
    m_jobs = std::move(stored);
    m_loaded = true;
}

QString WalletCoordinator::jobsText(const std::vector<Queued> &jobs) const
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Queued &q : jobs)
        list.push_back(q.job.toJson());
    return QString::fromStdString(list.dump(-1, ' ', false, json::error_handler_t::replace));
}

void WalletCoordinator::saveJobs()
{
    loadJobs();
    m_store.setMeta(jobsKey, jobsText(m_jobs));
}

void WalletCoordinator::enqueue(const WalletJob &job, bool save)
{
    loadJobs();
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

void WalletCoordinator::removeJob(quint64 serial)
{
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [serial](const Queued &q) { return q.serial == serial; });
    if (it != m_jobs.end())
        m_jobs.erase(it);
}

void WalletCoordinator::queueRelease(const QString &ref) noexcept
{
    try {
        enqueue(jobOf(QStringLiteral("release"), ref, 0, Clock::now()));
    } catch (const std::exception &e) {
        qWarning("A wallet release could not be queued: %s", e.what());
    } catch (...) {
        qWarning("A wallet release could not be queued");
    }
}

// ---- holds ----

json WalletCoordinator::loadHolds()
{
    const std::optional<QString> text = m_store.getMeta(holdsKey);
    if (!text)
        return json::object();
    const QByteArray bytes = text->toUtf8();
    json holds = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return holds.is_object() ? holds : json::object();
}

void WalletCoordinator::hold(qint64 customerId, qint64 amount, const QString &ticket, QObject *context,
                             std::function<void(std::optional<WalletHold>)> done)
{
    ContextCallback<std::optional<WalletHold>> callback(context, std::move(done));
    if (m_disposed || amount <= 0) {
        callback("WalletCoordinator", std::nullopt);
        return;
    }
    const QString ref = newWalletRef();
    const qint64 tokens = std::max<qint64>(1, amount / tokenToman + (amount % tokenToman ? 1 : 0));
    m_holding.insert(ref);
    m_bridge.hold(tokens, ref, ticket, this, [this, customerId, ref, callback](WalletHoldReply reply) {
        m_holding.remove(ref);
        if (m_disposed) {
            callback("WalletCoordinator", std::nullopt);
            return;
        }
        if (reply.held && *reply.held > 0) {
            const qint64 held = *reply.held;
            try {
                m_store.addWalletHold(customerId, held * tokenToman, Clock::now());
                callback("WalletCoordinator", WalletHold{ref, held});
                return;
            } catch (const std::exception &e) {
                // Held on the site but not credited here: give it back.
                qWarning("A wallet hold could not be credited: %s", e.what());
                queueRelease(ref);
            } catch (...) {
                qWarning("A wallet hold could not be credited");
                queueRelease(ref);
            }
        } else if (reply.unanswered) {
            // The site may have held without saying so.
            queueRelease(ref);
        }
        callback("WalletCoordinator", std::nullopt);
    });
}

void WalletCoordinator::rememberHold(qint64 sessionId, const WalletHold &hold)
{
    json holds = loadHolds();
    holds[std::to_string(sessionId)] = {{"ref", hold.ref.toStdString()}, {"tokens", hold.tokens}};
    m_store.setMeta(holdsKey, QString::fromStdString(holds.dump(-1, ' ', false, json::error_handler_t::replace)));
}

void WalletCoordinator::cancelHold(const WalletHold &hold, qint64 customerId)
{
    loadJobs();
    const QDateTime now = Clock::now();
    std::vector<Queued> jobs = m_jobs;
    jobs.push_back(queued(jobOf(QStringLiteral("release"), hold.ref, 0, now)));
    m_store.transaction([&] {
        m_store.writeWalletRelease(customerId, hold.tokens * tokenToman, now);
        m_store.setMeta(jobsKey, jobsText(jobs));
    });
    m_jobs = std::move(jobs);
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
        if (const std::optional<WalletHold> hold = holdOf(*entry); hold && customerId) {
            const std::optional<Customer> customer = m_store.customer(*customerId);
            const qint64 available = std::max<qint64>(0, customer ? customer->balance : 0);
            const qint64 unspent = std::min(available, hold->tokens * tokenToman) / tokenToman;
            const qint64 used = hold->tokens - unspent;
            giveBack = unspent * tokenToman;
            jobs.push_back(queued(jobOf(used < 1 ? QStringLiteral("release") : QStringLiteral("capture"), hold->ref,
                                        used, now)));
            event = used < 1 ? kReleasedUnused
                             : QStringLiteral("کسر ") + QString::number(used) +
                                   QStringLiteral(" توکن از کیف پول مشتری و بازگشت ") + QString::number(unspent) +
                                   QStringLiteral(" توکن");
        } else if (hold) {
            // Nobody to settle with: the site keeps nothing of it.
            jobs.push_back(queued(jobOf(QStringLiteral("release"), hold->ref, 0, now)));
        }
    }

    if (customerId) {
        if (const std::optional<QString> siteUser = m_store.siteUserIdOf(*customerId)) {
            qint64 paid = 0;
            for (const SessionPayment &p : m_store.sessionPayments(sessionId)) {
                if (p.method == QLatin1String("cash") || p.method == QLatin1String("card"))
                    paid += p.amount;
            }
            if (paid > 0) {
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

    if (!entry && jobs.size() == before)
        return;
    m_store.transaction([&] {
        if (giveBack > 0)
            m_store.writeWalletRelease(*customerId, giveBack, now);
        if (entry)
            m_store.setMeta(holdsKey,
                            QString::fromStdString(holds.dump(-1, ' ', false, json::error_handler_t::replace)));
        if (jobs.size() != before)
            m_store.setMeta(jobsKey, jobsText(jobs));
        if (event)
            m_store.writeAgentEvent(std::nullopt, kWalletEvent, *event);
    });
    m_jobs = std::move(jobs);
}

void WalletCoordinator::settleClosedHolds() noexcept
{
    if (m_disposed)
        return;
    try {
        const json holds = loadHolds();
        for (const auto &[key, value] : holds.items()) {
            bool ok = false;
            const qint64 sessionId = QString::fromStdString(key).toLongLong(&ok);
            if (!ok)
                continue;
            const std::optional<SessionRow> session = m_store.session(sessionId);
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
    auto answer = [callback](bool failed) { callback("WalletCoordinator", failed); };
    if (m_disposed) {
        answer(false);
        return;
    }
    settleClosedHolds();
    try {
        loadJobs();
    } catch (const std::exception &e) {
        qWarning("The wallet queue could not be read: %s", e.what());
        answer(false);
        return;
    }
    if (m_busy || m_jobs.empty() || Clock::now() < m_nextTry) {
        answer(false);
        return;
    }
    m_busy = true;
    auto serials = std::make_shared<std::vector<quint64>>();
    for (const Queued &q : m_jobs)
        serials->push_back(q.serial);
    runNext(std::move(serials), 0, false, answer);
}

void WalletCoordinator::runNext(std::shared_ptr<std::vector<quint64>> serials, std::size_t index, bool failed,
                                std::function<void(bool)> done)
{
    while (index < serials->size()) {
        const quint64 serial = (*serials)[index];
        const auto it =
            std::find_if(m_jobs.begin(), m_jobs.end(), [serial](const Queued &q) { return q.serial == serial; });
        if (it != m_jobs.end())
            break;
        ++index;
    }
    if (failed || index >= serials->size()) {
        finishRun(failed, done);
        return;
    }
    const quint64 serial = (*serials)[index];
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [serial](const Queued &q) { return q.serial == serial; });
    m_bridge.run(it->job, this, [this, serials, index, serial, done](ApiResult<ApiDone> result) {
        // The gamenet closed while the call was out: its store is gone.
        if (m_disposed)
            return;
        if (!result.ok() && !dropsJob(result.error())) {
            finishRun(true, done);
            return;
        }
        removeJob(serial);
        try {
            // Saved after each settled job, so none is sent twice after a crash.
            saveJobs();
        } catch (const std::exception &e) {
            qWarning("The wallet queue could not be saved: %s", e.what());
            finishRun(true, done);
            return;
        }
        runNext(serials, index + 1, false, done);
    });
}

void WalletCoordinator::finishRun(bool failed, const std::function<void(bool)> &done)
{
    try {
        saveJobs();
    } catch (const std::exception &e) {
        qWarning("The wallet queue could not be saved: %s", e.what());
        failed = true;
    }
    if (failed)
        m_nextTry = Clock::now().addMSecs(retryWaitMs);
    m_busy = false;
    done(failed);
}
