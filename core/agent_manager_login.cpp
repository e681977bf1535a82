// Customer logins at an agent PC: the ticket check with its single-use nonce,
// the login decision with the site-wallet hold, and the logout.

#include "core/agent_manager.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/money.h"
#include "core/store.h"
#include "core/wallet_coordinator.h"
#include "tavrin_lan/canonical_json.h"
#include "tavrin_lan/json_read.h"

#include <QPointer>

namespace {

using Json = nlohmann::ordered_json;

// The meta row for used nonces: an object from nonce to the time, in milliseconds, until which it
// is remembered.
const QString kNoncesKey = QStringLiteral("agent.nonces");

// Pairs a fixed English reason code with the Persian text meant for the customer.
LoginResult refusal(const char *reason, const QString &message)
{
    return LoginResult::fail(QString::fromLatin1(reason), message);
}

const QString kUnknownAgent = QStringLiteral("این کامپیوتر در Brax ثبت نیست");
const QString kNoDevice = QStringLiteral("این کامپیوتر هنوز در Brax به دستگاهی وصل نشده؛ به صندوق مراجعه کنید");
const QString kMaintenance = QStringLiteral("این کامپیوتر در حال تعمیر است");
const QString kBusy = QStringLiteral("این کامپیوتر الان برای شخص دیگری فعال است");
const QString kOtherPc = QStringLiteral("کامپیوتر دیگر");
const QString kNoTariff = QStringLiteral("برای این کامپیوتر تعرفهای تعریف نشده؛ به صندوق مراجعه کنید");
const QString kNoCredit = QStringLiteral("اعتبار شما کافی نیست؛ کیف پول تاورین را شارژ کن یا به صندوق مراجعه کن");
const QString kLogoutReason = QStringLiteral("خروج مشتری");

} // namespace

// What a login needs once the wallet has answered. Everything is held by value, because the answer
// may come long after customerLogin() has returned, when its references and the floor's tariff
// pointer may no longer hold.
struct AgentManager::PendingLogin
{
    QString agentId;
    CustomerTicketData ticket;
    Device device;
    Customer customer;
    Tariff tariff;
    std::function<void(std::optional<LoginResult>)> done;
};

// ---- tickets ----

void AgentManager::loadNonces()
{
    const std::optional<Json> j = metaJson(kNoncesKey);
    if (!j || !j->is_object())
        return;
    for (auto it = j->begin(); it != j->end(); ++it)
        if (const std::optional<qint64> until = JsonRead::integer(&it.value()))
            m_usedNonces.insert(QString::fromStdString(it.key()), *until);
}

// Writes the whole set and drops expired nonces on the way, so the row does not keep growing.
void AgentManager::saveNonces()
{
    const qint64 now = Clock::nowMs();
    Json j = Json::object();
    for (auto it = m_usedNonces.begin(); it != m_usedNonces.end();) {
        if (it.value() < now) {
            it = m_usedNonces.erase(it);
            continue;
        }
        j[it.key().toStdString()] = it.value();
        ++it;
    }
    store().setMeta(kNoncesKey, QString::fromStdString(compactJson(j)));
}

// Verifies a ticket and spends its nonce in the same step. The nonce is used up even if the login
// that follows is refused, so another attempt needs a new ticket.
std::optional<CustomerTicketData> AgentManager::acceptTicket(const QString &ticket)
{
    const qint64 now = Clock::nowMs();
    for (auto it = m_usedNonces.begin(); it != m_usedNonces.end();)
        it = it.value() < now ? m_usedNonces.erase(it) : std::next(it);
    std::optional<CustomerTicketData> data = CustomerTicketData::verify(ticket, m_gamenetId, now, m_ticketKey);
    if (!data || m_usedNonces.contains(data->nonce))
        return std::nullopt;
    // exp is in seconds and the kept time in milliseconds. The cap of 9000000000000 keeps the
    // product at 9e15, well inside 64 bits, so a huge exp cannot overflow into a time that has
    // already passed. An exp of 2000000000 gives 2000000000000 plus kNonceKeepMs.
    const qint64 keepUntil = std::min<qint64>(data->exp, 9000000000000) * 1000 + kNonceKeepMs;
    m_usedNonces.insert(data->nonce, keepUntil);
    // Saved before the ticket is handed back, so the nonce is on record before any login acts on
    // it.
    saveNonces();
    return data;
}

// ---- login ----

void AgentManager::customerLogin(const QString &agentId, const CustomerTicketData &ticket,
                                 std::function<void(std::optional<LoginResult>)> done)
{
    if (m_disposed) {
        done(std::nullopt);
        return;
    }
    BraxStore &s = store();
    const std::optional<AgentRow> row = s.agent(agentId);
    if (!row) {
        done(refusal("unknown-agent", kUnknownAgent));
        return;
    }
    const std::optional<Device> device = row->deviceId ? s.device(*row->deviceId) : std::nullopt;
    if (!device) {
        done(refusal("no-device", kNoDevice));
        return;
    }
    if (device->maintenance) {
        done(refusal("maintenance", kMaintenance));
        return;
    }
    const Customer customer = s.customerForSiteUser(ticket.name, ticket.phone, ticket.uid);

    // An open session on this PC settles the matter before tariff and debt are looked at. Its own
    // customer gets back in, with a paused session resumed, even with a negative balance; anyone
    // else is told the PC is busy.
    if (const std::optional<SessionRow> open = s.openSessionOfDevice(device->id)) {
        if (open->customerId != customer.id) {
            done(refusal("busy", kBusy));
        } else if (open->status != SessionStatus::paused) {
            done(LoginResult::success());
        } else if (const std::optional<QString> error =
                       m_floor.run([&] { s.resumeSession(open->id, Clock::now()); })) {
            done(refusal("error", *error));
        } else {
            done(LoginResult::success());
        }
        return;
    }
    // This PC has no open session at this point, so one found here belongs to another device. The
    // general label remains if that device is not in the floor's list.
    if (const std::optional<SessionRow> other = s.openSessionOfCustomer(customer.id)) {
        QString name = kOtherPc;
        for (const Device &d : m_floor.devices())
            if (d.id == other->deviceId)
                name = d.name;
        done(refusal("already-active", QStringLiteral("شما روی «") + name + QStringLiteral("» نشست باز دارید؛ اول آن را ببندید")));
        return;
    }
    const Tariff *tariff = m_floor.tariffFor(*device);
    if (!tariff) {
        done(refusal("no-tariff", kNoTariff));
        return;
    }
    // The balance is negative in debt, so the sign is turned for the message: -50000 is shown as
    // 50000.
    if (customer.balance < 0) {
        done(refusal("has-debt", QStringLiteral("شما ") + QString::number(-customer.balance)
                                     + QStringLiteral(" تومان بدهی دارید؛ برای تسویه به صندوق مراجعه کنید")));
        return;
    }

    auto login = std::make_shared<PendingLogin>(PendingLogin{agentId, ticket, *device, customer, *tariff, std::move(done)});
    // No context: the answer must come even when this manager is gone by
    // then, since a hold that came back has to be given up.
    QPointer<AgentManager> self(this);
    // The wallet is watched separately, since it too may be gone when the answer comes. In that
    // case there is nothing left to cancel with, and done still gets its nullopt.
    QPointer<WalletCoordinator> wallet(&m_wallet);
    // The amount rests on the balance read just now. afterHold() reads the balance again, as it
    // may change during the wait.
    m_wallet.hold(customer.id, tariff->shortfallFor8h(customer.balance), ticket.ticket, nullptr,
                  [self, wallet, login](std::optional<WalletHold> hold) {
                      if (self) {
                          self->afterHold(login, hold);
                          return;
                      }
                      if (hold && wallet) {
                          try {
                              wallet->cancelHold(*hold);
                          } catch (const std::exception &e) {
                              qWarning("agent login: a hold could not be given back here: %s", e.what());
                              wallet->releaseOnSite(hold->ref);
                          }
                      }
                      login->done(std::nullopt);
                  });
}

// Second half of the login, run when the wallet has answered, with or without a hold. It repeats
// the session checks, works out the minutes from balance plus hold, and starts the session.
void AgentManager::afterHold(const std::shared_ptr<PendingLogin> &login, const std::optional<WalletHold> &hold)
{
    // Every way out of here either keeps the hold with its session or undoes it.
    bool settled = !hold;
    const auto undo = [&] {
        if (!settled) {
            // Set before the call, so that a second pass through answer(), for instance from the
            // catch blocks, does not undo the same hold twice.
            settled = true;
            undoHold(*hold, login->customer.id);
        }
    };
    // The exit for every outcome before the session starts: the hold is returned first, then the
    // answer is given.
    const auto answer = [&](std::optional<LoginResult> result) {
        undo();
        login->done(std::move(result));
    };
    try {
        if (m_disposed) {
            answer(std::nullopt);
            return;
        }
        BraxStore &s = store();
        const qint64 customerId = login->customer.id;
        const Device &device = login->device;

        // The hall may have changed during the wait: the checks of the PC's
        // and the customer's open sessions are made again.
        if (const std::optional<SessionRow> open = s.openSessionOfDevice(device.id)) {
            // If the customer's own session was opened during the wait the login succeeds, but
            // this hold is not needed and answer() gives it back.
            answer(open->customerId == customerId ? LoginResult::success() : refusal("busy", kBusy));
            return;
        }
        if (const std::optional<SessionRow> other = s.openSessionOfCustomer(customerId)) {
            QString name = kOtherPc;
            for (const Device &d : m_floor.devices())
                if (d.id == other->deviceId)
                    name = d.name;
            answer(refusal("already-active",
                           QStringLiteral("شما روی «") + name + QStringLiteral("» نشست باز دارید؛ اول آن را ببندید")));
            return;
        }

        // The snapshot's balance is only a fallback; a payment made during the wait should count.
        qint64 balance = login->customer.balance;
        if (const std::optional<Customer> now = s.customer(customerId))
            balance = now->balance;
        // The hold is credited with the session's start, in its transaction.
        const qint64 held = hold ? mulMoney(hold->tokens, WalletCoordinator::tokenToman).value_or(0) : 0;
        // With a balance of 20000 and 30000 held, the minutes are worked out for 50000. If the sum
        // cannot be formed, the balance alone is used.
        const qint64 minutes = login->tariff.minutesFor(addMoney(balance, held).value_or(balance));
        if (minutes < 1) {
            answer(refusal("no-credit", kNoCredit));
            return;
        }
        BraxStore::StartSessionFields fields;
        // Marks the session as started by this agent, which is what logout() checks before closing
        // it.
        fields.agentId = login->agentId;
        fields.now = Clock::now();
        // Shared by both ways of starting: startWithHold() receives it as a callback, and without
        // a hold it is called directly.
        const auto start = [&](const BraxStore::StartSessionFields &f) {
            return s.startSession(customerId, device.id, minutes, login->tariff, f);
        };
        if (const std::optional<QString> error = m_floor.run([&] {
                if (hold)
                    m_wallet.startWithHold(*hold, customerId, fields, start);
                else
                    start(fields);
            })) {
            answer(refusal("error", *error));
            return;
        }

        if (hold) {
            // The session now owns the hold. This has to come before the logging and the signals
            // below, since an exception there would otherwise cancel a hold that has been
            // credited.
            settled = true;
            logEvent(login->agentId, QStringLiteral("wallet"),
                     QStringLiteral("نگهداشت ") + QString::number(hold->tokens) + QStringLiteral(" توکن (")
                         + QString::number(held) + QStringLiteral(" تومان) از کیف پول ") + login->customer.name);
            m_wallet.processJobs();
        }
        logEvent(login->agentId, QStringLiteral("login"), login->customer.name + QStringLiteral(" روی ") + device.name);
        m_messages.remove(login->agentId);
        emit changed();
        login->done(LoginResult::success());
    } catch (const std::exception &e) {
        qWarning("agent login: %s", e.what());
        try {
            // Returns the hold if it is still open and reports no decision. The inner try is there
            // because done itself may throw, and nothing may escape into the wallet's callback.
            answer(std::nullopt);
        } catch (...) {
        }
    } catch (...) {
        try {
            answer(std::nullopt);
        } catch (...) {
        }
    }
}

// Cancels a hold through the wallet, and falls back to releasing it on the site by its reference
// if that throws.
void AgentManager::undoHold(const WalletHold &hold, qint64 /*customerId: nothing was credited*/)
{
    try {
        m_wallet.cancelHold(hold);
    } catch (const std::exception &e) {
        // The store is gone or failing: the site gets its tokens back at once.
        qWarning("agent login: a hold could not be given back here: %s", e.what());
        m_wallet.releaseOnSite(hold.ref);
    }
}

// ---- logout ----

void AgentManager::logout(const QString &agentId, std::function<void()> done)
{
    try {
        if (!m_disposed) {
            BraxStore &s = store();
            const std::optional<AgentRow> row = s.agent(agentId);
            const std::optional<SessionRow> session =
                row && row->deviceId ? s.openSessionOfDevice(*row->deviceId) : std::nullopt;
            // A session this agent did not start, such as one opened under another agent id, is
            // left running.
            if (session && session->agentId == agentId)
                closeSessionForAgent(*session, agentId, kLogoutReason, Clock::now());
        }
    } catch (const std::exception &e) {
        qWarning("agent logout: %s", e.what());
    }
    done();
}
