#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// What an agent PC's screen shows.
enum class AgentMode { locked, maintenance, paused, active };

// "locked", "maintenance", "paused" or "active".
QString agentModeName(AgentMode mode);

// What one agent PC shows now: the payload of its "state" frame.
struct AgentState
{
    AgentMode mode = AgentMode::locked;
    qint64 now = 0;                    // hall time, epoch milliseconds
    std::optional<qint64> sessionId;
    std::optional<QString> customer;
    std::optional<qint64> balance;     // toman left to the customer; may be negative
    std::optional<qint64> remaining;   // seconds before the limit, never negative
    qint64 played = 0;                 // seconds
    qint64 cost = 0;                   // toman so far
    std::optional<qint64> rate;        // hourly rate of the session's tariff
    QString device;                    // bound device's name, "" when none
    QString gamenetName;
    std::optional<QString> message;

    // {"mode", "now", "sid", "cust", "bal", "rem", "played", "cost", "rate",
    // "dev", "gn", "msg"}: all twelve always present, absent values as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const AgentState &) const = default;
};
