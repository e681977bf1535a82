// Pairing and the paired agents, commands, the agents' configuration in meta,
// and what the agents report: telemetry with health alerts, update progress,
// inventories and free-kind events.

#include "core/agent_manager.h"

#include "base/clock.h"
#include "base/crypto.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "tavrin_lan/canonical_json.h"
#include "tavrin_lan/hotkey.h"
#include "tavrin_lan/json_read.h"
#include "tavrin_lan/lan_bytes.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace {

using Json = nlohmann::ordered_json;

// The five keys below name rows in the store's meta table. The hotkey row holds plain text; the
// others hold JSON that is read back through metaJson(), so a row that is missing or cannot be
// parsed counts as not configured.
const QString kAdminKey = QStringLiteral("agent.admin");
const QString kHotkeyKey = QStringLiteral("agent.hotkey");
const QString kAppsKey = QStringLiteral("agent.apps");
const QString kSteamKey = QStringLiteral("agent.steam");
// Both inventory rows hold one object keyed by agent id. A Steam entry is [id, name], a local one
// [id, name, kind, cat]; the two library methods check exactly these lengths, so the shape must
// change in both places together.
const QString kInventoryKey = QStringLiteral("agent.inventory");
const QString kLocalInventoryKey = QStringLiteral("agent.inventory.local");

// Counts the entries looked at, not the ones kept: a list of 400 whose first 300 include 50
// invalid ones is stored as 250.
constexpr int kInventoryItems = 300;
constexpr qint64 kMinuteMs = 60 * 1000;
// How long a last progress report is still shown: 30 minutes while the update is under way, 15
// once it has finished.
constexpr qint64 kProgressMs = 30 * 60 * 1000;
constexpr qint64 kFinishedProgressMs = 15 * 60 * 1000;

QString jsonText(const Json &value)
{
    return QString::fromStdString(compactJson(value));
}

// Drops repeats and keeps the order of first appearance, so [7, 3, 7, 5] becomes [7, 3, 5].
template <typename T>
QList<T> firstOccurrences(const QList<T> &list)
{
    QList<T> out;
    QSet<T> seen;
    for (const T &v : list)
        if (!seen.contains(v)) {
            seen.insert(v);
            out.append(v);
        }
    return out;
}

// A uniform integer in [low, high] from the secure random source.
qint64 secureBetween(qint64 low, qint64 high)
{
    // The size of the range with both ends included; 100000 to 999999 gives 900000. It has to fit
    // in 32 bits and must not be zero, as it is the divisor below.
    const quint32 span = quint32(high - low + 1);
    // The largest multiple of span that fits. Draws at or above it are thrown away, because
    // keeping them would make the low remainders slightly more likely. For a span of 900000 the
    // limit is 4294800000, so a redraw is rare.
    const quint32 limit = 0xffffffffu - 0xffffffffu % span;
    for (;;) {
        const QByteArray bytes = Crypto::randomBytes(4);
        quint32 v = 0;
        for (char c : bytes)
            v = (v << 8) | quint8(c);
        if (v < limit)
            return low + qint64(v % span);
    }
}

// A Steam inventory report as it is stored: of its first 300 entries each
// [id, name] with a positive id and a name; none when it is not a list.
std::optional<Json> steamEntries(const Json &list)
{
    using namespace JsonRead;
    if (!list.is_array())
        return std::nullopt;
    Json kept = Json::array();
    const std::size_t n = std::min<std::size_t>(list.size(), kInventoryItems);
    for (std::size_t i = 0; i < n; ++i) {
        const Json &e = list[i];
        const std::optional<double> id = number(member(e, "id"));
        const QString name = text(member(e, "name")).value_or(QString()).trimmed();
        // The id is tested again after cut(), since the cut value is what gets stored and it has
        // to be positive too.
        if (!id || *id <= 0 || cut(*id) <= 0 || name.isEmpty())
            continue;
        kept.push_back(Json::array({cut(*id), str(cutText(name, 80))}));
    }
    return kept;
}

// A local inventory report as it is stored: of its first 300 entries each
// [id, name, kind, "game" or "app"] with a "local:" id; none when it is not
// a list.
std::optional<Json> localEntries(const Json &list)
{
    using namespace JsonRead;
    if (!list.is_array())
        return std::nullopt;
    Json kept = Json::array();
    const std::size_t n = std::min<std::size_t>(list.size(), kInventoryItems);
    for (std::size_t i = 0; i < n; ++i) {
        const Json &e = list[i];
        const std::optional<QString> id = text(member(e, "id"));
        const QString name = text(member(e, "name")).value_or(QString()).trimmed();
        // An id over 80 characters is refused whole, while a long name is merely cut: a shortened
        // id could coincide with that of another entry.
        if (!id || !id->startsWith(QLatin1String("local:")) || id->size() > 80 || name.isEmpty())
            continue;
        const QString kind = cutText(text(member(e, "kind")).value_or(QString()), 20);
        // A category that is missing or is anything but "game" counts as an app.
        const bool game = text(member(e, "cat")) == QStringLiteral("game");
        kept.push_back(Json::array({str(*id), str(cutText(name, 80)), str(kind), game ? "game" : "app"}));
    }
    return kept;
}

} // namespace

// Reads a meta row as JSON. A missing row and malformed text both give nullopt, but the shape is
// not checked, so callers test for an array or object themselves.
std::optional<Json> AgentManager::metaJson(const QString &key)
{
    const std::optional<QString> text = store().getMeta(key);
    if (!text)
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    Json j = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

// ---- pairing ----

QString AgentManager::newPairingCode()
{
    m_pairingCode = QString::number(secureBetween(100000, 999999));
    m_pairingExpiry = Clock::now().addMSecs(kPairingCodeMs);
    m_wrongPairingCodes = 0;
    emit changed();
    return *m_pairingCode;
}

bool AgentManager::pairingCodeValid() const
{
    // Both optionals are tested before use, so a code that was spent or voided is invalid however
    // much time it had left. pair() relies on this when it dereferences the code.
    return m_pairingCode && m_pairingExpiry && Clock::now() < *m_pairingExpiry;
}

// Exchanges the open code for a new agent id and secret. The answer goes to done before this
// method returns, and nullopt stands for every refusal, so the caller cannot tell an expired code
// from a wrong one.
void AgentManager::pair(const QString &code, const QString &machineIdIn, const QString &nameIn,
                        std::function<void(std::optional<PairResult>)> done)
{
    if (m_disposed || !pairingCodeValid()) {
        done(std::nullopt);
        return;
    }
    if (code != *m_pairingCode) {
        // Five guesses an address a minute still leave many addresses: the
        // code itself takes only so many.
        if (++m_wrongPairingCodes >= kWrongPairingCodes) {
            m_pairingCode.reset();
            emit pairingCodeVoided();
            emit changed();
        }
        done(std::nullopt);
        return;
    }
    // A code pairs one machine only.
    m_pairingCode.reset();
    const QString id = QStringLiteral("ag_") + randomHex(6);
    const QString secret = randomHex(32);
    const QString name = JsonRead::cutText(nameIn, 40);
    // The cut comes before the comparison with the stored rows. A longer machine id would
    // otherwise not match its own earlier row, which was registered with the cut form.
    const QString machineId = JsonRead::cutText(machineIdIn, 80);

    BraxStore &s = store();
    // The rows this pairing replaces lose their connection at once.
    QStringList replaced;
    for (const AgentRow &row : s.agents())
        if (row.machineId == machineId)
            replaced.append(row.id);
    s.registerAgent(id, machineId, name, secret);
    for (const QString &old : replaced)
        m_server->disconnectAgent(old);

    logEvent(id, QStringLiteral("paired"), nameIn);
    emit changed();
    done(PairResult{id, secret, deviceNameOf(s.agent(id))});
}

// Gives the id and the decoded secret of a paired agent. An unknown agent and a secret that is not
// valid hex both yield nullopt; onTelemetry() also uses this as its test that the agent is still
// paired.
std::optional<AgentIdentity> AgentManager::identity(const QString &agentId)
{
    const std::optional<AgentRow> row = store().agent(agentId);
    if (!row)
        return std::nullopt;
    const std::optional<QByteArray> secret = tryHexDecode(row->secret);
    if (!secret)
        return std::nullopt;
    return AgentIdentity{row->id, *secret};
}

// ---- the paired agents ----

std::vector<AgentRow> AgentManager::agents()
{
    return store().agents();
}

// Ties an agent to a device, or unties it when deviceId is empty. The result is an error text, and
// nullopt means success. After an error nothing is refreshed or pushed, so the PC keeps the state
// it had.
std::optional<QString> AgentManager::bindDevice(const QString &agentId, std::optional<qint64> deviceId)
{
    if (const std::optional<QString> error = m_floor.run([&] { store().bindAgent(agentId, deviceId); }))
        return error;
    refreshOnlineDevices();
    m_server->pushState(agentId);
    emit changed();
    return std::nullopt;
}

void AgentManager::rename(const QString &agentId, const QString &name)
{
    store().renameAgent(agentId, name);
    emit changed();
}

// Deletes the row first and then the state kept in memory under this id. With the row gone
// identity() gives nothing, so a telemetry sample that still arrives is ignored. State added per
// agent elsewhere in the class may need clearing here as well.
void AgentManager::remove(const QString &agentId)
{
    store().deleteAgent(agentId);
    m_telemetry.forget(agentId);
    m_offlineSince.remove(agentId);
    m_dropReported.remove(agentId);
    m_pendingInventories.remove(agentId);
    m_inventoryAt.remove(agentId);
    // m_onlineSet answers lookups and m_online keeps the order; the two must hold the same ids, so
    // the list is touched only when the set contained this one.
    if (m_onlineSet.remove(agentId))
        m_online.removeOne(agentId);
    // A revoked PC gets no more configuration and writes no more events.
    m_server->disconnectAgent(agentId);
    refreshOnlineDevices();
    emit changed();
}

std::optional<QString> AgentManager::versionOf(const QString &agentId) const
{
    const auto it = m_versions.constFind(agentId);
    return it == m_versions.cend() ? std::nullopt : std::optional<QString>(*it);
}

// ---- commands ----

bool AgentManager::sendCommand(const QString &agentId, const QString &logData, const QString &kind,
                               const nlohmann::ordered_json &extra)
{
    if (!logData.isEmpty())
        logEvent(agentId, QStringLiteral("command"), logData);
    return m_server->command(agentId, kind, extra);
}

bool AgentManager::restart(const QString &agentId)
{
    return sendCommand(agentId, QStringLiteral("restart"), QStringLiteral("restart"));
}

bool AgentManager::shutdown(const QString &agentId)
{
    return sendCommand(agentId, QStringLiteral("shutdown"), QStringLiteral("shutdown"));
}

bool AgentManager::adminMode(const QString &agentId)
{
    return sendCommand(agentId, QStringLiteral("admin-mode"), QStringLiteral("admin"));
}

bool AgentManager::updateAgent(const QString &agentId)
{
    // "queued" is recorded only for a command that went out, and it replaces the progress of an
    // earlier update. Logging is off because sendCommand() has already logged the command.
    const bool sent = sendCommand(agentId, QStringLiteral("update"), QStringLiteral("update"));
    if (sent)
        recordUpdateProgress(agentId, UpdateProgress{QStringLiteral("queued"), 0}, false);
    return sent;
}

bool AgentManager::sendMessage(const QString &agentId, const QString &text)
{
    // The empty log text keeps the message's wording, and the fact that one was sent, out of the
    // event log.
    return sendCommand(agentId, QString(), QStringLiteral("message"), Json{{"text", JsonRead::str(text)}});
}

int AgentManager::updateAll()
{
    int sent = 0;
    // Loops over a copy, because updateAgent() sends and emits signals, and a handler could change
    // m_online in the middle of the loop.
    const QList<QString> ids = m_online;
    for (const QString &id : ids)
        sent += updateAgent(id) ? 1 : 0;
    return sent;
}

// ---- configuration ----

std::optional<AdminConfig> AgentManager::adminConfig()
{
    const std::optional<Json> j = metaJson(kAdminKey);
    return j ? AdminConfig::fromJson(*j) : std::nullopt;
}

bool AgentManager::hasAdmin()
{
    return adminConfig().has_value();
}

// Returns an error text to show, or nullopt on success. The user name is trimmed before its length
// is checked, so "  ab " fails with two characters; the password is taken as typed, spaces
// included.
std::optional<QString> AgentManager::setAdmin(const QString &userIn, const QString &password)
{
    const QString user = userIn.trimmed();
    if (user.size() < 3)
        return QStringLiteral("شناسه حداقل ۳ حرف باشد");
    if (password.size() < 8)
        return QStringLiteral("رمز حداقل ۸ حرف باشد (کامپیوتر مشتریها نزدیک است؛ رمز قویتر امنتر)");
    const AdminConfig config = AdminConfig::create(user, password);
    // Stored before pushConfig(), so that a push which reads the configuration back finds the new
    // login.
    store().setMeta(kAdminKey, jsonText(config.toJson()));
    logEvent(std::nullopt, QStringLiteral("admin-config"), QStringLiteral("تغییر رمز مدیر"));
    m_server->pushConfig();
    emit changed();
    return std::nullopt;
}

QString AgentManager::hotkey()
{
    // The stored text is normalized again on reading, so a missing or unusable row falls back to
    // the default instead of reaching the agents.
    return normalizeHotkey(store().getMeta(kHotkeyKey)).value_or(QString::fromLatin1(kDefaultHotkey));
}

std::optional<QString> AgentManager::setHotkey(const QString &text)
{
    const std::optional<QString> key = normalizeHotkey(text);
    if (!key)
        return QStringLiteral("شورتکات باید حداقل دو کلید از Ctrl / Shift / Alt بهاضافهٔ یک حرف، رقم یا F1 تا F12 باشد");
    // The normalized form is stored, not the text as typed.
    store().setMeta(kHotkeyKey, *key);
    logEvent(std::nullopt, QStringLiteral("admin-config"), QStringLiteral("تغییر شورتکات ورود مدیر"));
    m_server->pushConfig();
    emit changed();
    return std::nullopt;
}

nlohmann::ordered_json AgentManager::launcherApps()
{
    // Entries that are not objects are skipped, and a missing or malformed row gives an empty
    // array, so callers can iterate without checking.
    Json apps = Json::array();
    if (const std::optional<Json> j = metaJson(kAppsKey); j && j->is_array())
        for (const Json &entry : *j)
            if (entry.is_object())
                apps.push_back(entry);
    return apps;
}

// Saves the launcher's app list, all or nothing: the first bad entry returns its error text before
// anything is written, and the old list stays in force.
std::optional<QString> AgentManager::setLauncherApps(const nlohmann::ordered_json &apps)
{
    using namespace JsonRead;
    // Input that is not an array is treated as an empty list, which passes the checks and clears
    // the saved apps.
    const Json list = apps.is_array() ? apps : Json::array();
    if (list.size() > 60)
        return QStringLiteral("حداکثر ۶۰ برنامه");
    Json kept = Json::array();
    QSet<QString> ids;
    for (const Json &entry : list) {
        const QString name = text(member(entry, "name")).value_or(QString()).trimmed();
        const QString exe = text(member(entry, "exe")).value_or(QString()).trimmed();
        if (name.isEmpty())
            return QStringLiteral("نام برنامه را وارد کن");
        if (exe.isEmpty())
            return QStringLiteral("مسیر یا آدرس «") + name + QStringLiteral("» را وارد کن");
        if (name.size() > 60 || exe.size() > 400)
            return QStringLiteral("نام یا مسیر «") + name + QStringLiteral("» خیلی بلند است");
        const QString image = text(member(entry, "image")).value_or(QString()).trimmed();
        // An entry without an id gets one from its position, so the third becomes "a3". It goes
        // through the same duplicate check as ids that were supplied.
        const QString id = text(member(entry, "id")).value_or(QStringLiteral("a%1").arg(kept.size() + 1));
        if (ids.contains(id))
            return QStringLiteral("شناسهٔ تکراری");
        ids.insert(id);
        Json app{{"id", str(id)},
                 {"name", str(name)},
                 {"exe", str(exe)},
                 {"args", str(text(member(entry, "args")).value_or(QString()).trimmed())}};
        // The key is left out when there is no image, while "args" is written even when empty.
        if (!image.isEmpty())
            app["image"] = str(image);
        kept.push_back(std::move(app));
    }
    store().setMeta(kAppsKey, jsonText(kept));
    m_server->pushConfig();
    emit changed();
    return std::nullopt;
}

SteamPolicy AgentManager::steamPolicy()
{
    const std::optional<Json> j = metaJson(kSteamKey);
    // A missing row gives a default-constructed policy.
    return j ? SteamPolicy::fromJson(*j) : SteamPolicy();
}

// Stores a cleaned copy of the policy: repeats are dropped from the three lists, and any mode
// other than "approved" becomes "all". A field added to SteamPolicy must be copied here too, or
// saving will lose it.
void AgentManager::setSteamPolicy(const SteamPolicy &policy)
{
    SteamPolicy p;
    p.mode = policy.mode == QLatin1String("approved") ? QStringLiteral("approved") : QStringLiteral("all");
    p.blocked = firstOccurrences(policy.blocked);
    p.approved = firstOccurrences(policy.approved);
    p.showLocal = policy.showLocal;
    p.showApps = policy.showApps;
    p.blockedLocal = QStringList(firstOccurrences(QList<QString>(policy.blockedLocal)));
    store().setMeta(kSteamKey, jsonText(p.toJson()));
    logEvent(std::nullopt, QStringLiteral("admin-config"), QStringLiteral("تغییر بازیها و برنامههای قابلنمایش لانچر"));
    m_server->pushConfig();
    emit changed();
}

// ---- events ----

void AgentManager::onAgentEvent(const QString &agentId, const QString &kind, const nlohmann::ordered_json &data)
{
    try {
        if (kind == QLatin1String("telemetry")) {
            onTelemetry(agentId, data);
        } else if (kind == QLatin1String("update-progress")) {
            if (const std::optional<UpdateProgress> progress = UpdateProgress::fromJson(data))
                recordUpdateProgress(agentId, *progress);
        } else if (kind == QLatin1String("inventory")) {
            onInventory(agentId, data);
        } else {
            if (!admitEvent(agentId, Clock::nowMs()))
                return;
            // Kind and data come from the agent, so both are cut before logging, to 40 and 500
            // characters.
            logEvent(agentId, JsonRead::cutText(kind, 40), JsonRead::cutText(jsonText(data), 500));
            emit changed();
        }
    } catch (const std::exception &e) {
        qWarning("agent event: %s", e.what());
    }
}

// Decides whether an agent may log another event. Its window opens with its first event and lasts
// a minute from there; within it kEventsPerMinute events pass and the rest are only counted.
// Free-kind events, health alerts and update results share this one allowance.
bool AgentManager::admitEvent(const QString &agentId, qint64 nowMs)
{
    // Expired windows go first, those of other agents included. An agent whose minute is over
    // therefore gets a new entry below with a count of zero.
    flushEventWindows(nowMs);
    EventWindow &w = m_eventWindows[agentId];
    if (w.count == 0)
        w.start = nowMs;
    if (w.count < kEventsPerMinute) {
        ++w.count;
        return true;
    }
    ++w.dropped;
    return false;
}

// Closes windows that are a minute old, or every window when all is set, and logs one line per
// agent with the number of events it had refused. That line bypasses admitEvent(), so it does not
// use up the next window.
void AgentManager::flushEventWindows(qint64 nowMs, bool all)
{
    for (auto it = m_eventWindows.begin(); it != m_eventWindows.end();) {
        if (!all && nowMs - it->start < kMinuteMs) {
            ++it;
            continue;
        }
        // Copied out because erase() ends the life of the entry. Erasing before logging also means
        // that a failed log write does not leave the window behind to be reported again.
        const QString agentId = it.key();
        const int dropped = it->dropped;
        it = m_eventWindows.erase(it);
        if (dropped > 0) {
            try {
                logEvent(agentId, QStringLiteral("rate-limit"),
                         QString::number(dropped) + QStringLiteral(" رویداد دیگر در یک دقیقه ثبت نشد"));
            } catch (const std::exception &e) {
                qWarning("agent event: %s", e.what());
            }
        }
    }
}

// Takes one sample: it notes the running app, adds the sample to the history, logs and announces
// the alerts that add() returns, and tells the floor if the alerts per device changed. Samples
// from unpaired agents or in a bad format are dropped before any of this.
void AgentManager::onTelemetry(const QString &agentId, const nlohmann::ordered_json &data)
{
    if (!identity(agentId))
        return;
    const std::optional<AgentTelemetry> sample = AgentTelemetry::fromJson(data, Clock::nowMs());
    if (!sample)
        return;
    noteCurrentApp(agentId, sample->app);
    // Taken before add(), which may change the active alerts; the comparison at the end needs the
    // earlier list.
    const QList<TelemetryAlert> before = m_telemetry.alertsOf(agentId);
    const QList<TelemetryAlert> raised = m_telemetry.add(agentId, *sample);
    for (TelemetryAlert alert : raised) {
        // A disk flipping across its limits raises an alert every other sample.
        if (!admitEvent(agentId, Clock::nowMs()))
            continue;
        QString text;
        switch (alert) {
        case TelemetryAlert::diskLow:
            text = QStringLiteral("disk-low: ") + QString::number(sample->diskFree, 'f', 2) + QStringLiteral("GB free of ")
                   + QString::number(sample->diskTotal, 'f', 0) + QStringLiteral("GB");
            break;
        case TelemetryAlert::ramHigh:
            text = QStringLiteral("ram-high: ") + QString::number(sample->ram) + QStringLiteral("%");
            break;
        case TelemetryAlert::netLoss: {
            // The loss is worked out from the gateway results in the history, which already
            // includes this sample. If no percentage can be given the text says 0.
            const std::optional<double> loss = lossPercent(
                m_telemetry.history(agentId), [](const AgentTelemetry &t) { return t.gw; }, 1, 5);
            text = QStringLiteral("net-loss: gateway ") + QString::number(loss.value_or(0), 'f', 0)
                   + QStringLiteral("% lost, brax ")
                   + (sample->braxMs ? QString::number(*sample->braxMs) : QStringLiteral("-")) + QStringLiteral("ms");
            break;
        }
        }
        logEvent(agentId, QStringLiteral("alert"), text);
        m_floor.addNotice(FloorNotice{QStringLiteral("هشدار سلامت «") + displayName(agentId) + QStringLiteral("»: ")
                                          + telemetryAlertLabel(alert),
                                      false});
    }
    // Only this agent's alerts can have moved the floor's map.
    if (m_telemetry.alertsOf(agentId) != before && refreshDeviceAlerts())
        notifyFloor();
    emit changed();
}

void AgentManager::recordUpdateProgress(const QString &agentId, const UpdateProgress &progress, bool log)
{
    // Looked up before the insert, which overwrites the earlier stage and may invalidate the
    // iterator.
    const auto previous = m_updates.constFind(agentId);
    const bool stageChanged = previous == m_updates.cend() || previous->progress.stage != progress.stage;
    m_updates.insert(agentId, Update{Clock::nowMs(), progress});
    // Only a change to a finished or deferred stage is logged, so a repeated report leaves one
    // entry and intermediate stages none. admitEvent() stands last in the condition, so that a
    // report which would not be logged anyway does not spend the allowance.
    if (log && stageChanged && (progress.isFinished() || progress.stage == QLatin1String("deferred"))
        && admitEvent(agentId, Clock::nowMs()))
        logEvent(agentId, QStringLiteral("update"), progress.describe());
    emit changed();
}

std::optional<UpdateProgress> AgentManager::updateProgressOf(const QString &agentId) const
{
    const auto it = m_updates.constFind(agentId);
    if (it == m_updates.cend())
        return std::nullopt;
    // Ages are measured from the last report. At 20 minutes a finished update is no longer shown,
    // while one that is still running is shown for another ten.
    const qint64 age = Clock::nowMs() - it->at;
    if (age > kProgressMs || (it->progress.isFinished() && age > kFinishedProgressMs))
        return std::nullopt;
    return it->progress;
}

// Keeps the live app of the agent's device in the store without writing on every sample: a write
// happens when the app changes, or when the last one is more than kLiveAppMs old. An agent bound
// to no device is skipped.
void AgentManager::noteCurrentApp(const QString &agentId, const std::optional<QString> &app)
{
    const std::optional<AgentRow> row = store().agent(agentId);
    if (!row || !row->deviceId)
        return;
    const qint64 device = *row->deviceId;
    const qint64 now = Clock::nowMs();
    const auto last = m_currentAppAt.constFind(device);
    // contains() separates a device not yet seen from one that reported no app; value() would
    // return an empty optional for both.
    const bool same = m_currentApps.contains(device) && m_currentApps.value(device) == app;
    if (same && last != m_currentAppAt.cend() && now - *last <= kLiveAppMs)
        return;
    // The two maps are filled together and before the store write. A failed write is only warned
    // about, and the telemetry that called this carries on.
    m_currentApps.insert(device, app);
    m_currentAppAt.insert(device, now);
    try {
        store().setLiveApp(device, app.value_or(QString()), QDateTime::fromMSecsSinceEpoch(now));
    } catch (const std::exception &e) {
        qWarning("agent live app: %s", e.what());
    }
}

// ---- inventories ----

void AgentManager::onInventory(const QString &agentId, const nlohmann::ordered_json &data)
{
    const Json none;
    // contains() has to come first: indexing a const JSON object with a missing key is undefined.
    // The null value stands in for an absent list and yields nullopt, which leaves a pending list
    // of that kind as it is.
    std::optional<Json> games = steamEntries(data.is_object() && data.contains("games") ? data["games"] : none);
    std::optional<Json> local = localEntries(data.is_object() && data.contains("local") ? data["local"] : none);
    if (!games && !local)
        return;
    PendingInventory &pending = m_pendingInventories[agentId];
    if (games)
        pending.games = std::move(games);
    if (local)
        pending.local = std::move(local);
    const qint64 now = Clock::nowMs();
    const auto at = m_inventoryAt.constFind(agentId);
    // An agent's first report is written at once. Later ones inside kInventoryMs stay pending
    // until another report arrives after the interval or flushInventories() picks them up.
    if (at == m_inventoryAt.cend() || now - *at >= kInventoryMs)
        writeInventory(agentId, now);
}

void AgentManager::writeInventory(const QString &agentId, qint64 nowMs)
{
    const auto it = m_pendingInventories.find(agentId);
    if (it == m_pendingInventories.end())
        return;
    // Moved out and erased before the store is touched, and the time is stamped as well, so a
    // write that throws is not repeated on each following call.
    const PendingInventory pending = std::move(*it);
    m_pendingInventories.erase(it);
    m_inventoryAt.insert(agentId, nowMs);
    bool written = false;
    if (pending.games)
        written = storeInventory(kInventoryKey, agentId, *pending.games) || written;
    if (pending.local)
        written = storeInventory(kLocalInventoryKey, agentId, *pending.local) || written;
    if (written)
        emit changed();
}

void AgentManager::flushInventories(qint64 nowMs, bool all)
{
    // A copy of the keys, because writeInventory() erases entries from the map during the loop.
    const QList<QString> ids = m_pendingInventories.keys();
    for (const QString &id : ids) {
        // An agent without a time stamp reads as 0, far in the past, and so is written at once.
        if (!all && nowMs - m_inventoryAt.value(id) < kInventoryMs)
            continue;
        try {
            writeInventory(id, nowMs);
        } catch (const std::exception &e) {
            qWarning("agent inventory: %s", e.what());
        }
    }
}

// Puts one agent's list into the shared object under key. Returns false without writing when the
// stored list is already equal, which also spares the changed signal in writeInventory(). A row
// that is missing or not an object is started anew.
bool AgentManager::storeInventory(const QString &key, const QString &agentId, nlohmann::ordered_json list)
{
    // The whole object is read before it is written, so no agent's report is lost.
    std::optional<Json> inventory = metaJson(key);
    if (!inventory || !inventory->is_object())
        inventory = Json::object();
    const std::string id = agentId.toStdString();
    if (const auto it = inventory->find(id); it != inventory->end() && *it == list)
        return false;
    (*inventory)[id] = std::move(list);
    store().setMeta(key, jsonText(*inventory));
    return true;
}

// Cleans and stores a list directly, without the waiting interval that onInventory() applies and
// without emitting changed. A value that is not a list leaves the stored one alone.
void AgentManager::saveSteamInventory(const QString &agentId, const nlohmann::ordered_json &list)
{
    if (std::optional<Json> kept = steamEntries(list))
        storeInventory(kInventoryKey, agentId, std::move(*kept));
}

void AgentManager::saveLocalInventory(const QString &agentId, const nlohmann::ordered_json &list)
{
    if (std::optional<Json> kept = localEntries(list))
        storeInventory(kLocalInventoryKey, agentId, std::move(*kept));
}

// Merges the Steam lists of all agents into one, sorted by name without regard to case. A single
// entry of the wrong shape makes the whole result empty.
std::vector<AgentManager::SteamGame> AgentManager::steamLibrary()
{
    using namespace JsonRead;
    const std::optional<Json> inventory = metaJson(kInventoryKey);
    if (!inventory || !inventory->is_object())
        return {};
    std::map<qint64, QString> games;
    for (const auto &[agent, list] : inventory->items()) {
        if (!list.is_array())
            return {};
        for (const Json &entry : list) {
            if (!entry.is_array() || entry.size() != 2)
                return {};
            const std::optional<qint64> id = integer(&entry[0]);
            const std::optional<QString> name = text(&entry[1]);
            if (!id || !name)
                return {};
            // The same game on several PCs becomes one entry, and the name from the last agent
            // read is the one kept.
            games[*id] = *name;
        }
    }
    std::vector<SteamGame> out;
    for (const auto &[id, name] : games)
        out.push_back(SteamGame{id, name});
    // The map hands the games over by id and the sort is stable, so games with equal names stay in
    // id order.
    std::stable_sort(out.begin(), out.end(),
                     [](const SteamGame &a, const SteamGame &b) { return a.name.toLower() < b.name.toLower(); });
    return out;
}

// Like steamLibrary(), but for local entries: here the first entry seen for an id wins, and games
// are listed before apps, each group by name.
std::vector<AgentManager::LocalEntry> AgentManager::localLibrary()
{
    using namespace JsonRead;
    const std::optional<Json> inventory = metaJson(kLocalInventoryKey);
    if (!inventory || !inventory->is_object())
        return {};
    std::vector<LocalEntry> out;
    QSet<QString> seen;
    for (const auto &[agent, list] : inventory->items()) {
        if (!list.is_array())
            return {};
        for (const Json &entry : list) {
            if (!entry.is_array() || entry.size() != 4)
                return {};
            const std::optional<QString> id = text(&entry[0]);
            const std::optional<QString> name = text(&entry[1]);
            const std::optional<QString> kind = text(&entry[2]);
            const std::optional<QString> cat = text(&entry[3]);
            if (!id || !name || !kind || !cat)
                return {};
            if (seen.contains(*id))
                continue;
            seen.insert(*id);
            out.push_back(LocalEntry{*id, *cat == QLatin1String("game"), *kind, *name});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const LocalEntry &a, const LocalEntry &b) {
        if (a.isGame != b.isGame)
            return a.isGame;
        return a.name.toLower() < b.name.toLower();
    });
    return out;
}

std::vector<std::pair<QString, TelemetryAlert>> AgentManager::activeAlerts() const
{
    std::vector<std::pair<QString, TelemetryAlert>> out;
    // Goes through the agents that are online, so alerts remembered for a PC that has since gone
    // offline are left out.
    for (const QString &id : m_online)
        for (TelemetryAlert alert : m_telemetry.alertsOf(id))
            out.emplace_back(id, alert);
    return out;
}
