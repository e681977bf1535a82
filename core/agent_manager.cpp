// The agent manager's life cycle, the state each PC is sent, the tick that
// limits and ends agent sessions, presence with lost connections, and the
// weather kept for the agents.

#include "core/agent_manager.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/money.h"
#include "core/store.h"
#include "core/wallet_coordinator.h"
#include "tavrin_lan/json_read.h"

#include <QPointer>

#include <algorithm>
#include <array>

namespace {

const QString kNotBound = QStringLiteral("این کامپیوتر هنوز در Brax به دستگاهی وصل نشده است");
const QString kInRepair = QStringLiteral("این کامپیوتر در حال تعمیر است");
// Given to the store as the reason a session closed and written to the event log. The customer
// sees the next text, kCreditEndedMessage, instead.
const QString kCreditEnded = QStringLiteral("پایان اعتبار");
const QString kCreditEndedMessage = QStringLiteral("اعتبار شما تمام شد؛ برای شارژ به صندوق مراجعه کنید");
const QString kDefaultPcName = QStringLiteral("کامپیوتر");

} // namespace

AgentManager::AgentManager(FloorController &floor, const QString &gamenetId, const std::optional<QString> &logoUrl,
                           const QString &gamenetName, WalletCoordinator &wallet, const AgentManagerOptions &options,
                           QObject *parent)
    : QObject(parent),
      m_floor(floor),
      m_gamenetId(gamenetId),
      m_logoUrl(logoUrl),
      m_gamenetName(gamenetName),
      m_wallet(wallet),
      m_ticketKey(options.ticketPublicKey ? *options.ticketPublicKey : ticketPublicKeyFromEnvironment())
{
    m_server = new AgentServer(*this, gamenetName, options.server, this);

    // Every session the store closes is settled against its site-wallet hold.
    QPointer<WalletCoordinator> coordinator(&wallet);
    // The hook lives in the store and may be called after the coordinator is gone. The QPointer is
    // null by then, so such a close does nothing here. The lambda does not capture this, so it
    // does not depend on the manager's lifetime either.
    floor.store().onSessionClosed = [coordinator](qint64 sessionId) {
        if (coordinator)
            coordinator->onSessionClosed(sessionId);
    };

    m_tickTimer.setInterval(options.tickMs);
    connect(&m_tickTimer, &QTimer::timeout, this, &AgentManager::tick);
    // Single shot, and restarted by onFloor on each floor change, so a run of changes ends in one
    // broadcast.
    m_debounceTimer.setSingleShot(true);
    m_debounceTimer.setInterval(kDebounceMs);
    connect(&m_debounceTimer, &QTimer::timeout, this, [this] {
        if (!m_disposed)
            m_server->broadcastState();
    });
}

AgentManager::~AgentManager()
{
    // The server reports its agents offline while this object is still whole.
    m_disposed = true;
    m_tickTimer.stop();
    m_debounceTimer.stop();
    // As a child, the server would otherwise be deleted in ~QObject, after m_online, m_onlineSet
    // and the other members are destroyed, and its offline reports to onPresence would touch them.
    // With m_disposed set, onPresence only edits those two lists.
    delete m_server;
    m_server = nullptr;
}

BraxStore &AgentManager::store() const
{
    return m_floor.store();
}

// ---- life cycle ----

void AgentManager::start()
{
    if (m_running || m_disposed)
        return;
    try {
        // Loaded before the server listens, so that nonces used before a restart are known when
        // the first ticket arrives.
        loadNonces();
    } catch (const std::exception &e) {
        qWarning("agent nonces: %s", e.what());
    }
    if (const std::optional<QString> error = m_server->start()) {
        qWarning("agent server: %s", qUtf8Printable(*error));
        // Staying false is what lets a later start() pass the check at the top and try the port
        // again.
        m_running = false;
        m_serverError = QStringLiteral("سرور شبکهٔ سالن راهاندازی نشد (پورت ") + QString::number(m_server->port())
                        + QStringLiteral(" اشغال یا بسته است)");
    } else {
        m_running = true;
        m_serverError.reset();
    }
    // start() can run again after a failed bind. Without UniqueConnection each retry would add
    // another connection, and onFloor would run several times per change.
    connect(&m_floor, &FloorController::changed, this, &AgentManager::onFloor, Qt::UniqueConnection);
    // Started even when the bind failed: the wallet queue, session limits and credit ends do not
    // need the LAN server.
    m_tickTimer.start();
    emit changed();
}

void AgentManager::stop()
{
    m_tickTimer.stop();
    m_debounceTimer.stop();
    // Inventories still waiting for their minute are kept.
    flushInventories(Clock::nowMs(), true);
    disconnect(&m_floor, &FloorController::changed, this, &AgentManager::onFloor);
    m_server->stop();
    m_running = false;
}

void AgentManager::dispose()
{
    if (m_disposed)
        return;
    // Set before stop() so that agents reported offline while the server closes take the short
    // path in onPresence, which leaves the store and floor alone.
    m_disposed = true;
    stop();
    disconnect(this, &AgentManager::changed, nullptr, nullptr);
}

void AgentManager::onFloor()
{
    // Starting a running timer restarts its 400 ms. Changes at 0, 300 and 600 ms therefore give
    // one broadcast, at about 1000 ms.
    m_debounceTimer.start();
}

void AgentManager::notifyFloor()
{
    if (!m_floor.isDisposed())
        m_floor.notifyChanged();
}

void AgentManager::notifyPresence()
{
    // exchange sets the flag and returns its old value, so only the first call of a burst queues
    // the notice and the others return here.
    if (std::exchange(m_presenceNotice, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the listeners are called, so a presence change that happens while they
        // run queues a notice of its own.
        m_presenceNotice = false;
        if (m_disposed)
            return;
        try {
            notifyFloor();
            emit changed();
        } catch (const std::exception &e) {
            qWarning("agent presence: %s", e.what());
        }
    });
}


// The reference is to the cache itself. A later call refills that same hash if the agents table
// has changed, so do not keep iterators or pointers into it across such a call.
const QHash<QString, std::optional<qint64>> &AgentManager::agentDevices()
{
    const quint64 stamp = store().tableChanges("agents");
    // The stamp starts empty, which differs from any count, so the first call always reads the
    // table.
    if (m_agentDevicesStamp != stamp) {
        m_agentDevices.clear();
        for (const AgentRow &row : store().agents())
            m_agentDevices.insert(row.id, row.deviceId);
        m_agentDevicesStamp = stamp;
    }
    return m_agentDevices;
}

void AgentManager::logEvent(const std::optional<QString> &agentId, const QString &kind, const QString &data)
{
    store().logAgentEvent(agentId, kind, data);
}

// ---- the state of a PC ----

AgentState AgentManager::stateFor(const QString &agentId)
{
    BraxStore &s = store();
    const QDateTime now = Clock::now();
    std::optional<Device> device;
    if (const std::optional<AgentRow> row = s.agent(agentId); row && row->deviceId)
        device = s.device(*row->deviceId);
    std::optional<SessionRow> session;
    std::optional<qint64> balance;
    // A device in maintenance gets no session read, because stateFrom answers for it before it
    // looks at the session. statesFor follows the same rule, and the two must stay alike.
    if (device && !device->maintenance) {
        session = s.openSessionOfDevice(device->id);
        if (session && session->customerId) {
            if (const std::optional<Customer> customer = s.customer(*session->customerId))
                balance = customer->balance;
        }
    }
    return stateFrom(agentId, device ? &*device : nullptr, session ? &*session : nullptr, balance, now);
}

std::vector<std::pair<QString, AgentState>> AgentManager::statesFor(const QList<QString> &agentIds)
{
    // The same reads as stateFor, a table at a time and in one read
    // transaction, instead of four statements an agent.
    BraxStore &s = store();
    SqlDatabase &db = s.db();
    // SQLite refuses a BEGIN inside an open transaction. When the caller already has one, the
    // reads join it and its end is left to the caller.
    const bool own = !db.inTransaction();
    if (own)
        db.exec("BEGIN");
    std::vector<std::pair<QString, AgentState>> out;
    try {
        // The same instant without the local-time conversion each use of a
        // local date-time costs.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::nowMs(), Qt::UTC);
        // Devices and open sessions are read again only when their tables
        // changed since the last broadcast (balances are read every time).
        const std::array<quint64, 3> stamp{s.tableChanges("devices"), s.tableChanges("sessions"),
                                           quint64(s.dataVersion())};
        // A change in any of the three numbers reloads both hashes. If none moved, the rows of the
        // last broadcast are used again; played time and cost still advance, since stateFrom works
        // them out from now.
        if (m_stateTablesStamp != stamp) {
            m_stateDevices.clear();
            for (Device &d : s.devices())
                m_stateDevices.insert(d.id, std::move(d));
            m_stateSessions.clear();
            for (SessionRow &session : s.openSessions())
                m_stateSessions.insert(session.deviceId, std::move(session));
            // Set only after both hashes are filled. If a read throws halfway, the old stamp stays
            // and the next broadcast reads the tables again.
            m_stateTablesStamp = stamp;
        }
        const QHash<qint64, Device> &devices = m_stateDevices;
        const QHash<qint64, SessionRow> &sessions = m_stateSessions;
        // Each customer is read at most once per call. One that is not found is remembered too, as
        // an empty balance.
        QHash<qint64, std::optional<qint64>> balances;
        const auto &bound = agentDevices();
        out.reserve(std::size_t(agentIds.size()));
        for (const QString &id : agentIds) {
            // An agent id missing from the hash gives an empty value, just like an agent without a
            // device. Both end up locked with the not-bound message.
            const std::optional<qint64> deviceId = bound.value(id);
            const auto device = deviceId ? devices.constFind(*deviceId) : devices.cend();
            // Points into m_stateDevices, as session below points into m_stateSessions. Neither
            // hash may change while this loop runs.
            const Device *d = device == devices.cend() ? nullptr : &*device;
            const SessionRow *session = nullptr;
            std::optional<qint64> balance;
            if (d && !d->maintenance) {
                const auto open = sessions.constFind(d->id);
                session = open == sessions.cend() ? nullptr : &*open;
                if (session && session->customerId) {
                    const qint64 customerId = *session->customerId;
                    if (!balances.contains(customerId)) {
                        const std::optional<Customer> c = s.customer(customerId);
                        balances.insert(customerId, c ? std::optional<qint64>(c->balance) : std::nullopt);
                    }
                    balance = balances.value(customerId);
                }
            }
            out.emplace_back(id, stateFrom(id, d, session, balance, now));
        }
    } catch (const std::exception &e) {
        // The states built before the failure are still returned, so the result can hold fewer
        // entries than agentIds.
        qWarning("agent states: %s", e.what());
    }
    if (own) {
        try {
            db.exec("COMMIT");
        } catch (const std::exception &e) {
            qWarning("agent states: %s", e.what());
            // A failed COMMIT can leave the transaction open, and the next BEGIN on this
            // connection would then fail. An error from the ROLLBACK itself is dropped because
            // there may be nothing left to roll back.
            try {
                db.exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    return out;
}

// Touches neither the store nor the clock, so stateFor and statesFor give the same answer for the
// same rows. The order of the cases matters: no device, then maintenance, then no session, and
// each returns with the later fields unset.
AgentState AgentManager::stateFrom(const QString &agentId, const Device *device, const SessionRow *session,
                                   std::optional<qint64> balance, const QDateTime &now) const
{
    AgentState state;
    state.now = now.toMSecsSinceEpoch();
    state.gamenetName = m_gamenetName;
    if (!device) {
        state.mode = AgentMode::locked;
        state.message = kNotBound;
        return state;
    }
    state.device = device->name;
    if (device->maintenance) {
        state.mode = AgentMode::maintenance;
        state.message = kInRepair;
        return state;
    }
    // Read before the session check, so a PC that has just been locked for lack of credit still
    // shows the reason.
    state.message = messageOf(agentId);
    if (!session) {
        state.mode = AgentMode::locked;
        return state;
    }
    state.mode = session->status == SessionStatus::paused ? AgentMode::paused : AgentMode::active;
    state.sessionId = session->id;
    state.customer = session->customer;
    // The stored balance is reduced by the session's items and by its time so far, so the customer
    // sees what is left now and not what the account held at the start.
    if (balance)
        state.balance = subMoneyHeld(subMoneyHeld(*balance, session->itemsTotal), session->timeCost(now));
    const qint64 played = session->playedSeconds(now);
    // Limits are in minutes and played time in seconds. A 30-minute limit with 1500 s played
    // leaves 300 s; with 1900 s played, the -100 is raised to 0. Without a limit, remaining stays
    // unset.
    if (session->limitMinutes)
        state.remaining = std::max<qint64>(0, *session->limitMinutes * 60 - played);
    state.played = played;
    state.cost = session->amountAt(now);
    state.rate = session->tariff.ratePerHour;
    return state;
}

std::optional<QString> AgentManager::messageOf(const QString &agentId) const
{
    const auto it = m_messages.constFind(agentId);
    if (it == m_messages.cend())
        return std::nullopt;
    return it->text;
}

// ---- the tick ----

void AgentManager::tick()
{
    if (m_disposed)
        return;
    // The wallet's queue has its own try, so a failure there does not keep the sessions from being
    // limited and ended in this tick.
    try {
        m_wallet.processJobs();
    } catch (...) {
    }
    try {
        const QDateTime now = Clock::now();
        BraxStore &s = store();
        // What each agent session's customer can pay for now.
        std::vector<std::pair<SessionRow, qint64>> sessions;
        for (SessionRow &session : s.openSessions()) {
            // Sessions without an agent or without a customer are passed over: this tick neither
            // limits nor ends them.
            if (!session.agentId || !session.customerId)
                continue;
            try {
                const std::optional<Customer> customer = s.customer(*session.customerId);
                // A customer who is not found counts as a balance of 0.
                const qint64 balance = customer ? customer->balance : 0;
                // The whole length the balance can buy once the items are taken off, counted from
                // the session's start and not from now. endIfCreditRanOut therefore compares it
                // with the total time played.
                const qint64 minutes = session.tariff.minutesFor(subMoneyHeld(balance, session.itemsTotal));
                sessions.emplace_back(std::move(session), minutes);
            } catch (const std::exception &e) {
                // A session that fails here is left out of the list, so this tick neither changes
                // its limit nor ends it. The others go on.
                qWarning("agent tick: %s", e.what());
            }
        }
        // The changed limits in one change of the floor (one reload for all).
        if (std::any_of(sessions.begin(), sessions.end(),
                        [](const auto &p) { return p.first.limitMinutes != p.second; })) {
            (void)m_floor.run([&] {
                for (const auto &[session, minutes] : sessions) {
                    // Checked again per session, since one changed limit is enough to get here. A
                    // session with no limit yet differs from every number and so receives one.
                    if (session.limitMinutes == minutes)
                        continue;
                    try {
                        s.setSessionLimit(session.id, minutes);
                    } catch (const StoreException &) {
                        // Its text is not shown; the next tick tries again.
                    }
                }
            });
        }
        // These rows were read before the limits were written, so their limitMinutes may be old.
        // The fresh value is the minutes passed beside each row.
        for (const auto &[session, minutes] : sessions) {
            try {
                endIfCreditRanOut(session, minutes, now);
            } catch (const std::exception &e) {
                qWarning("agent tick: %s", e.what());
            }
        }
        const qint64 nowMs = now.toMSecsSinceEpoch();
        for (auto it = m_messages.begin(); it != m_messages.end();)
            it = it->until < nowMs ? m_messages.erase(it) : std::next(it);
        checkDrops(now);
        flushEventWindows(nowMs);
        flushInventories(nowMs);
        // Comes last so that the states carry this tick's limits, ended sessions and expired
        // messages. Sending on every tick also keeps remaining time and cost moving on the PCs
        // when nothing on the floor changes.
        if (!m_online.isEmpty())
            m_server->broadcastState();
    } catch (const std::exception &e) {
        qWarning("agent tick: %s", e.what());
    } catch (...) {
        qWarning("agent tick failed");
    }
}

void AgentManager::endIfCreditRanOut(const SessionRow &session, qint64 minutes, const QDateTime &now)
{
    // Negative once the credit is overrun: 60 minutes bought and 3605 s played give -5.
    const qint64 left = minutes * 60 - session.playedSeconds(now);
    // A paused session is not ended here, even with nothing left. It is looked at again once it is
    // active.
    if (left > 0 || session.status != SessionStatus::active)
        return;
    // Billed up to the moment the credit ran out.
    QDateTime at = now.addSecs(left);
    // Negative minutes could put the end before the start. With -1 minute and 10 s played without
    // a pause, left is -70, which is 60 s before the session began; now is used instead.
    if (at < session.startedAt)
        at = now;
    closeSessionForAgent(session, *session.agentId, kCreditEnded, at, kCreditEndedMessage);
}

void AgentManager::closeSessionForAgent(const SessionRow &session, const QString &agentId, const QString &reason,
                                        const QDateTime &at, const std::optional<QString> &message)
{
    BraxStore &s = store();
    const std::optional<QString> error =
        m_floor.run([&] { s.closeSessionToAccount(session.id, reason, at); });
    // After a failed close of a session whose credit ran out, the session is still open in the
    // store, so the next tick tries again.
    if (error) {
        // A close that keeps failing is logged once until its text changes.
        const auto last = m_closeErrors.constFind(session.id);
        // With the default 3-second tick, a close that keeps failing would otherwise add about 20
        // identical rows a minute to the event log.
        if (last == m_closeErrors.cend() || *last != *error) {
            m_closeErrors.insert(session.id, *error);
            logEvent(agentId, QStringLiteral("error"),
                     QStringLiteral("بستن نشست ") + QString::number(session.id) + QStringLiteral(": ") + *error);
        }
        return;
    }
    // Forgotten on success, so the map holds only sessions whose last close attempt failed.
    m_closeErrors.remove(session.id);
    logEvent(agentId, QStringLiteral("session-closed"),
             reason + QStringLiteral(" (") + session.customer.value_or(QString()) + QStringLiteral(")"));
    if (message)
        m_messages.insert(agentId, Message{*message, Clock::nowMs() + kMessageMs});
    // Comes after the message is stored, so the state sent now can already carry it, without
    // waiting for the next broadcast.
    m_server->pushState(agentId);
}

// ---- presence and lost connections ----

void AgentManager::onPresence(const QString &agentId, bool online, const nlohmann::ordered_json &hello)
{
    if (m_disposed) {
        // The gamenet is closing: its floor and store are about to go.
        if (!online && m_onlineSet.remove(agentId))
            m_online.removeOne(agentId);
        return;
    }
    try {
        BraxStore &s = store();
        const QDateTime now = Clock::now();
        if (online) {
            // Both marks are cleared when an agent returns, so its next loss gets a full 90
            // seconds and a notice of its own.
            m_offlineSince.remove(agentId);
            m_dropReported.remove(agentId);
            // The set answers lookups and the list keeps the order of arrival; the two must hold
            // the same ids. The check keeps a repeated online report from adding the agent to the
            // list twice.
            if (!m_onlineSet.contains(agentId)) {
                m_onlineSet.insert(agentId);
                m_online.append(agentId);
            }
            const auto version = JsonRead::text(JsonRead::member(hello, "version"));
            // Only a text of 1 to 20 characters is taken. Otherwise the version known from an
            // earlier connection stays.
            if (version && !version->isEmpty() && version->size() <= 20)
                m_versions.insert(agentId, *version);
            // The last-seen time changes no binding: the devices read stay good.
            const bool current = m_agentDevicesStamp == s.tableChanges("agents");
            s.touchAgent(agentId, now);
            if (current)
                m_agentDevicesStamp = s.tableChanges("agents");
        } else {
            const std::optional<AgentRow> row = s.agent(agentId);
            // The drop clock starts only if the PC has an open session at the moment it is lost.
            // An idle PC going offline is never reported as a drop.
            if (row && row->deviceId && m_floor.sessionOf(*row->deviceId))
                m_offlineSince.insert(agentId, now.toMSecsSinceEpoch());
            if (m_onlineSet.remove(agentId))
                m_online.removeOne(agentId);
            if (row && row->deviceId) {
                m_currentApps.remove(*row->deviceId);
                m_currentAppAt.remove(*row->deviceId);
                // Has its own try, so a failed write here does not skip updateOnlineDevice below.
                try {
                    s.setLiveApp(*row->deviceId, QString());
                } catch (...) {
                }
            }
        }
        // Must follow the edits of m_onlineSet above, because it reads the agent's new presence
        // from there.
        updateOnlineDevice(agentId);
    } catch (const std::exception &e) {
        qWarning("agent presence: %s", e.what());
    }
    notifyPresence();
}

void AgentManager::updateOnlineDevice(const QString &agentId)
{
    // What refreshOnlineDevices gives, without walking every agent: only
    // this agent's device can change while no binding changed.
    const std::optional<quint64> stamp = m_agentDevicesStamp;
    const std::optional<qint64> device = agentDevices().value(agentId);
    // agentDevices() has just reloaded, so bindings of other agents may have changed too and the
    // full rebuild is needed.
    if (stamp != m_agentDevicesStamp) {
        refreshOnlineDevices();
        return;
    }
    if (device) {
        QSet<qint64> devices = m_floor.onlineDevices();
        if (m_onlineSet.contains(agentId))
            devices.insert(*device);
        else
            devices.remove(*device);
        m_floor.setOnlineDevices(std::move(devices));
    }
    // Only online agents count in the alert map, so a presence change can alter it only if this
    // agent has alerts.
    if (!m_telemetry.alertsOf(agentId).isEmpty())
        refreshDeviceAlerts();
}

void AgentManager::refreshOnlineDevices()
{
    QSet<qint64> devices;
    const auto &bound = agentDevices();
    for (auto it = bound.cbegin(); it != bound.cend(); ++it)
        if (*it && m_onlineSet.contains(it.key()))
            devices.insert(**it);
    m_floor.setOnlineDevices(std::move(devices));
    refreshDeviceAlerts();
}

bool AgentManager::refreshDeviceAlerts()
{
    QHash<qint64, QString> alerts;
    const auto &bound = agentDevices();
    for (const QString &id : m_online) {
        const std::optional<qint64> device = bound.value(id);
        if (!device)
            continue;
        const QList<TelemetryAlert> active = m_telemetry.alertsOf(id);
        // A device without active alerts gets no entry, so a cleared alert disappears from the
        // floor when the new map replaces the old one.
        if (active.isEmpty())
            continue;
        QStringList labels;
        for (TelemetryAlert alert : active)
            labels.append(telemetryAlertLabel(alert));
        alerts.insert(*device, labels.join(QStringLiteral("، ")));
    }
    // The floor is left untouched when the map is the same.
    if (alerts == m_floor.deviceAlerts())
        return false;
    m_floor.setDeviceAlerts(std::move(alerts));
    return true;
}

void AgentManager::checkDrops(const QDateTime &now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // A copy of the keys, because the loop removes entries from m_offlineSince.
    const QList<QString> ids = m_offlineSince.keys();
    for (const QString &id : ids) {
        if (m_onlineSet.contains(id)) {
            m_offlineSince.remove(id);
            continue;
        }
        // A PC lost at 10:00:00 is reported on the first tick at or after 10:01:30. Once reported,
        // its entry stays but is skipped here until the agent comes back.
        if (m_dropReported.contains(id) || nowMs - m_offlineSince.value(id) < kDropMs)
            continue;
        const std::optional<AgentRow> row = store().agent(id);
        // The session ended or the device was unbound during the wait, so there is no customer to
        // warn about and the clock is dropped.
        if (!row || !row->deviceId || !m_floor.sessionOf(*row->deviceId)) {
            m_offlineSince.remove(id);
            continue;
        }
        // Marked before the log write, so if that write throws, the next tick does not report the
        // same loss again.
        m_dropReported.insert(id);
        const QString name = displayName(id);
        logEvent(id, QStringLiteral("agent-drop"), QStringLiteral("ارتباط «") + name + QStringLiteral("» وسط نشست قطع شد"));
        m_floor.addNotice(FloorNotice{QStringLiteral("ارتباط «") + name
                                          + QStringLiteral("» با Brax قطع شد و مشتری هنوز نشست باز دارد"),
                                      true});
    }
}

QString AgentManager::displayName(const QString &agentId)
{
    const std::optional<AgentRow> row = store().agent(agentId);
    if (const std::optional<QString> device = deviceNameOf(row))
        return *device;
    if (row && !row->name.isEmpty())
        return row->name;
    return kDefaultPcName;
}

std::optional<QString> AgentManager::deviceNameOf(const std::optional<AgentRow> &row) const
{
    if (!row || !row->deviceId)
        return std::nullopt;
    // Searches the floor's own device list, not the store. A device missing there gives no name,
    // and displayName goes on to the agent's own name.
    for (const Device &d : m_floor.devices())
        if (d.id == *row->deviceId)
            return d.name;
    return std::nullopt;
}

// ---- weather ----

void AgentManager::setWeather(const std::optional<WeatherInfo> &info)
{
    // Two forecasts with the same fetch time and code count as equal, and so do two missing ones;
    // neither causes a push. Going from none to some, or back, does.
    const auto key = [](const std::optional<WeatherInfo> &w) {
        return w ? std::optional<std::pair<qint64, int>>({w->fetchedAt, w->code}) : std::nullopt;
    };
    if (key(info) == key(m_weather))
        return;
    m_weather = info;
    m_server->pushConfig();
}

std::optional<nlohmann::ordered_json> AgentManager::weatherJson()
{
    // Freshness is judged on each call, so weather that has grown old stays in m_weather but is
    // left out of what is handed to the server.
    if (!m_weather || !m_weather->isFresh(Clock::nowMs()))
        return std::nullopt;
    return m_weather->toJson();
}
