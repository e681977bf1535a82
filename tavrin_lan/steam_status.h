#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// State of one Steam game's update on a PC.
enum class SteamState { updating, paused, queued };

// Wire code ("u", "p", "q") and display label of a state.
QString steamStateCode(SteamState state);
QString steamStateLabel(SteamState state);

struct SteamUpdate
{
    QString name;
    SteamState state = SteamState::queued;
    int pct = 0;      // 0..100
    qint64 bytes = 0; // size of the update, 0 when not given

    bool operator==(const SteamUpdate &) const = default;
};

// The Steam part of a telemetry sample: pending updates and up to 12 of them.
struct SteamStatus
{
    static constexpr int kMaxListed = 12;

    int updates = 0; // 0..100000
    QList<SteamUpdate> list;

    static std::optional<SteamStatus> fromJson(const nlohmann::ordered_json &value) noexcept;
    bool anyUpdating() const;

    bool operator==(const SteamStatus &) const = default;
};
