#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The self-update progress an agent reports ("update-progress" events).
struct UpdateProgress
{
    QString stage;                  // queued, checking, downloading, verifying,
                                    // installing, done, uptodate, deferred, failed
    int pct = 0;                    // 0..100
    std::optional<QString> version = std::nullopt; // such as 1.4.12
    std::optional<QString> msg = std::nullopt; // trimmed, 1..40 characters

    static std::optional<UpdateProgress> fromJson(const nlohmann::ordered_json &value) noexcept;
    nlohmann::ordered_json toJson() const;

    // done, uptodate and failed; deferred is still pending.
    bool isFinished() const;
    QString describe() const;

    bool operator==(const UpdateProgress &) const = default;
};
