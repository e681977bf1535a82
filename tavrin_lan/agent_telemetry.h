#pragma once

#include "tavrin_lan/ping_stat.h"
#include "tavrin_lan/steam_status.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One health sample of an agent PC ("telemetry" events). The time is when the
// hall received it, not part of the payload.
struct AgentTelemetry
{
    qint64 time = 0;                 // arrival, epoch milliseconds
    std::optional<int> cpu;          // percent, 0..100
    int ram = 0;                     // percent used, 0..100
    qint64 ramMb = 0;                // total memory, 1..4194304
    double diskFree = 0;             // GB, 0..10000000
    double diskTotal = 0;            // GB, 0..10000000
    qint64 up = 0;                   // seconds since the PC started
    std::optional<QString> app;      // foreground application, at most 60 characters
    std::optional<qint64> rx;        // bytes per second received
    std::optional<qint64> tx;        // bytes per second sent
    std::optional<int> braxMs;       // agent's ping to the hall application
    std::optional<PingStat> gw;      // pings to the LAN gateway
    std::optional<PingStat> net;     // pings to an internet address
    std::optional<SteamStatus> steam;

    // Nothing when a required member is missing, mistyped or out of range;
    // a bad optional member is left out. Never throws.
    static std::optional<AgentTelemetry> fromJson(const nlohmann::ordered_json &payload,
                                                  qint64 arrivalMs) noexcept;

    bool operator==(const AgentTelemetry &) const = default;
};
