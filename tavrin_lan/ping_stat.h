#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// Pings of one target in one telemetry sample.
struct PingStat
{
    int sent = 0;             // 1..20
    int lost = 0;             // 0..sent
    std::optional<int> ms;    // average round trip, 0..60000

    static std::optional<PingStat> fromJson(const nlohmann::ordered_json &value) noexcept;

    bool operator==(const PingStat &) const = default;
};
