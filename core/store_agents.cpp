// Paired agents, their event log and the programs their PCs run.
//
// An agent's secret is kept for the agent link to check its frames; it is never
// written to a log or put into an error text.

#include "core/store.h"

#include "base/clock.h"
#include "core/epoch_millis.h"

namespace {

// Shown to the user when a rename leaves nothing but white space.
const QString kNameMissing = QStringLiteral("نام را وارد کن");
const QString kDeviceMissing = QStringLiteral("دستگاه پیدا نشد");

// Events with an id at most this far below the newest are dropped.
constexpr qint64 kEventsKept = 500;
// A reported program counts as live this long after it was reported.
constexpr qint64 kLiveAppMs = 180 * 1000;
// Counted in code points, not in UTF-16 units; leftChars cuts a reported program to this length
// before it is stored.
constexpr int kLiveAppChars = 60;

// A NULL device_id or last_seen stays empty here, so an unbound or unseen agent is not mistaken
// for one with a zero in that column. The row must carry the columns under these names, which is
// why the callers select *.
AgentRow agentOf(const SqlRow &row)
{
    AgentRow a;
    a.id = row.text("id");
    a.name = row.text("name");
    a.machineId = row.text("machine_id");
    a.secret = row.text("secret");
    a.deviceId = row.optInteger("device_id");
    if (const std::optional<qint64> seen = row.optInteger("last_seen"))
        a.lastSeen = dateFromMillis(*seen);
    return a;
}

// The first count characters (code points, so a pair is never split).
QString leftChars(const QString &text, int count)
{
    // units walks the UTF-16 text while chars counts characters. For "a", an emoji and "b" with
    // count 2, units goes 0, 1, 3, and left(3) keeps "a" and the whole emoji. A high surrogate at
    // the very end counts as one unit, so units cannot pass the size.
    int units = 0;
    for (int chars = 0; chars < count && units < text.size(); ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

} // namespace

std::vector<AgentRow> BraxStore::agents()
{
    std::vector<AgentRow> out;
    for (const SqlRow &row : db().query("SELECT * FROM agents ORDER BY created_at"))
        out.push_back(agentOf(row));
    return out;
}

std::optional<AgentRow> BraxStore::agent(const QString &id)
{
    const std::optional<SqlRow> row = db().queryOne("SELECT * FROM agents WHERE id = ?", {id});
    if (!row)
        return std::nullopt;
    return agentOf(*row);
}

std::optional<AgentRow> BraxStore::agentOfDevice(qint64 deviceId)
{
    // "last_seen IS NULL" is 0 for an agent that has been seen, so those sort first, the latest of
    // them on top. An agent without a last_seen is returned only when the device has no other.
    const std::optional<SqlRow> row = db().queryOne(
        "SELECT * FROM agents WHERE device_id = ? ORDER BY last_seen IS NULL, last_seen DESC LIMIT 1", {deviceId});
    if (!row)
        return std::nullopt;
    return agentOf(*row);
}

void BraxStore::registerAgent(const QString &id, const QString &machineId, const QString &name, const QString &secret)
{
    // One transaction: a failing insert must not lose the old row and its binding.
    transaction([&] {
        // The device binding is carried from the machine's old row to the new one, so a PC paired
        // again keeps its device. Where a machine has several rows, "device_id IS NULL" sorts a
        // bound one first; all of them are then deleted.
        std::optional<qint64> binding;
        if (const std::optional<SqlRow> old = db().queryOne(
                "SELECT device_id FROM agents WHERE machine_id = ? ORDER BY device_id IS NULL LIMIT 1", {machineId})) {
            binding = old->optInteger("device_id");
            db().exec("DELETE FROM agents WHERE machine_id = ?", {machineId});
        }
        // created_at is the time of this pairing, so a PC paired again moves to the end of
        // agents().
        db().exec("INSERT INTO agents(id, name, machine_id, secret, device_id, created_at) VALUES(?,?,?,?,?,?)",
                  {id, name, machineId, secret, binding, Clock::nowMs()});
    });
}

void BraxStore::renameAgent(const QString &id, const QString &nameIn)
{
    const QString name = nameIn.trimmed();
    if (name.isEmpty())
        throw StoreException(kNameMissing);
    db().exec("UPDATE agents SET name = ? WHERE id = ?", {name, id});
}

void BraxStore::bindAgent(const QString &agentId, std::optional<qint64> deviceId)
{
    // An archived device is refused like a missing one. An empty deviceId skips the check, since
    // it only unbinds.
    if (deviceId && !db().queryOne("SELECT 1 FROM devices WHERE id = ? AND archived = 0", {*deviceId}))
        throw StoreException(kDeviceMissing);
    transaction([&] {
        // An unknown agent changes nothing, not even another agent's binding.
        if (!db().queryOne("SELECT 1 FROM agents WHERE id = ?", {agentId}))
            return;
        // The device is taken from other agents first, so it ends up with this agent alone.
        if (deviceId)
            db().exec("UPDATE agents SET device_id = NULL WHERE device_id = ? AND id != ?", {*deviceId, agentId});
        db().exec("UPDATE agents SET device_id = ? WHERE id = ?", {deviceId, agentId});
    });
}

void BraxStore::deleteAgent(const QString &id)
{
    db().exec("DELETE FROM agents WHERE id = ?", {id});
}

void BraxStore::touchAgent(const QString &id, const QDateTime &time)
{
    db().exec("UPDATE agents SET last_seen = ? WHERE id = ?", {time.toMSecsSinceEpoch(), id});
}

void BraxStore::logAgentEvent(const std::optional<QString> &agentId, const QString &kind,
                              const std::optional<QString> &data)
{
    // The insert and the trimming must succeed together. writeAgentEvent opens no transaction
    // itself, so whoever calls it directly has to provide one.
    transaction([&] { writeAgentEvent(agentId, kind, data); });
}

void BraxStore::writeAgentEvent(const std::optional<QString> &agentId, const QString &kind,
                                const std::optional<QString> &data)
{
    db().exec("INSERT INTO agent_events(agent_id, kind, data, created_at) VALUES(?,?,?,?)",
              {agentId, kind, data, Clock::nowMs()});
    // With 1200 as the newest id, ids up to 700 go and 701 to 1200 stay. While the newest id is
    // 500 or less, the bound is not positive and ordinary ids are untouched.
    db().exec("DELETE FROM agent_events WHERE id <= (SELECT MAX(id) FROM agent_events) - ?", {kEventsKept});
}

std::vector<AgentEvent> BraxStore::agentEvents(int limit)
{
    std::vector<AgentEvent> out;
    for (const SqlRow &row : db().query("SELECT * FROM agent_events ORDER BY id DESC LIMIT ?", {limit})) {
        out.push_back({row.optText("agent_id"), row.text("kind"), row.optText("data").value_or(QString()),
                       dateFromMillis(row.integer("created_at"))});
    }
    return out;
}

void BraxStore::setLiveApp(qint64 deviceId, const QString &appIn, std::optional<QDateTime> now)
{
    const QString app = appIn.trimmed();
    if (app.isEmpty()) {
        // An empty report clears the program at once instead of leaving it listed until kLiveAppMs
        // has passed.
        db().exec("DELETE FROM device_live WHERE device_id = ?", {deviceId});
        return;
    }
    db().exec("INSERT OR REPLACE INTO device_live(device_id, app, at) VALUES(?,?,?)",
              {deviceId, leftChars(app, kLiveAppChars), now ? now->toMSecsSinceEpoch() : Clock::nowMs()});
}

std::map<qint64, QString> BraxStore::liveAppsByDevice(const QDateTime &now)
{
    std::map<qint64, QString> out;
    // Old rows are filtered out here, not deleted. With now at 1,000,000 ms, a report made at
    // 820,000 still counts and one at 819,999 does not.
    for (const SqlRow &row : db().query("SELECT device_id, app FROM device_live WHERE at >= ?",
                                        {now.toMSecsSinceEpoch() - kLiveAppMs}))
        out.emplace(row.integer("device_id"), row.text("app"));
    return out;
}
