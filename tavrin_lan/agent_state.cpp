/*
 * Builds the JSON payload that describes what an agent PC shows. Members are assigned in the order
 * they are to appear, because ordered_json keeps insertion order.
 */
#include "tavrin_lan/agent_state.h"

#include "tavrin_lan/json_read.h"

namespace {

using Json = nlohmann::ordered_json;

Json orNull(const std::optional<qint64> &v)
{
    // A default-built Json is null, so an absent value still keeps its key in the object.
    return v ? Json(*v) : Json();
}

Json orNull(const std::optional<QString> &v)
{
    return v ? JsonRead::str(*v) : Json();
}

} // namespace

QString agentModeName(AgentMode mode)
{
    switch (mode) {
    case AgentMode::locked:
        return QStringLiteral("locked");
    case AgentMode::maintenance:
        return QStringLiteral("maintenance");
    case AgentMode::paused:
        return QStringLiteral("paused");
    case AgentMode::active:
        return QStringLiteral("active");
    }
    // Reached only for a value outside the enumerators, which is then named as locked.
    return QStringLiteral("locked");
}

nlohmann::ordered_json AgentState::toJson() const
{
    Json j = Json::object();
    j["mode"] = JsonRead::str(agentModeName(mode));
    j["now"] = now;
    j["sid"] = orNull(sessionId);
    j["cust"] = orNull(customer);
    j["bal"] = orNull(balance);
    j["rem"] = orNull(remaining);
    j["played"] = played;
    j["cost"] = cost;
    j["rate"] = orNull(rate);
    j["dev"] = JsonRead::str(device);
    j["gn"] = JsonRead::str(gamenetName);
    j["msg"] = orNull(message);
    return j;
}
