#pragma once

#include "tavrin_lan/admin_config.h"
#include "tavrin_lan/agent_state.h"
#include "tavrin_lan/customer_ticket.h"
#include "tavrin_lan/login_result.h"
#include "tavrin_lan/steam_policy.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A paired agent as the server checks it at hello.
struct AgentIdentity
{
    QString agentId;
    QByteArray secret; // 32 bytes
};

// A successful pairing: what the new agent keeps.
struct PairResult
{
    QString agentId;
    QString secret;                // 64 hex digits
    std::optional<QString> device; // the bound device's name
};

// What the agent server asks its owner. Everything runs on the UI thread;
// the asynchronous operations answer through their callback, which may come
// after the connection that asked is gone (the server then drops it).
class AgentHost
{
public:
    virtual ~AgentHost() = default;

    // Nothing for an unknown agent or an unreadable secret.
    virtual std::optional<AgentIdentity> identity(const QString &agentId) = 0;
    // Nothing when the code is wrong, used or expired.
    virtual void pair(const QString &code, const QString &machineId, const QString &name,
                      std::function<void(std::optional<PairResult>)> done) = 0;

    // The parts of the "config" payload.
    virtual std::optional<AdminConfig> adminConfig() = 0;
    virtual QString gamenetId() const = 0;
    virtual QString gamenetName() const = 0;
    virtual std::optional<QString> logoUrl() const = 0;
    virtual nlohmann::ordered_json launcherApps() = 0;
    virtual QString hotkey() = 0;
    virtual SteamPolicy steamPolicy() = 0;
    // The compact weather, nothing when there is none at most 3 hours old.
    virtual std::optional<nlohmann::ordered_json> weatherJson() = 0;

    virtual AgentState stateFor(const QString &agentId) = 0;
    // The states of many agents at once (a broadcast), in the order asked; an
    // agent whose state cannot be had is left out. The owner may read them
    // more cheaply together.
    virtual std::vector<std::pair<QString, AgentState>> statesFor(const QList<QString> &agentIds)
    {
        std::vector<std::pair<QString, AgentState>> out;
        for (const QString &id : agentIds) {
            try {
                out.emplace_back(id, stateFor(id));
            } catch (const std::exception &) {
            }
        }
        return out;
    }
    // Online after a completed hello (with its payload), offline when the
    // agent's current connection ends (with an empty object).
    virtual void onPresence(const QString &agentId, bool online, const nlohmann::ordered_json &hello) = 0;

    // Nothing for a ticket that fails its check or was used before.
    virtual std::optional<CustomerTicketData> acceptTicket(const QString &ticket) = 0;
    // The answer to send; nothing when the login failed.
    virtual void customerLogin(const QString &agentId, const CustomerTicketData &ticket,
                               std::function<void(std::optional<LoginResult>)> done) = 0;
    virtual void logout(const QString &agentId, std::function<void()> done) = 0;
    virtual void onAgentEvent(const QString &agentId, const QString &kind, const nlohmann::ordered_json &data) = 0;
};
