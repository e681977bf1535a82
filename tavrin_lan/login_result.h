#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The answer to a customer login at an agent PC ("loginResult" payload).
struct LoginResult
{
    bool ok = false;
    std::optional<QString> reason;  // code such as "busy"
    std::optional<QString> message; // Persian text for the customer

    static LoginResult success() { return LoginResult{true, std::nullopt, std::nullopt}; }
    static LoginResult fail(const QString &reason, const QString &message)
    {
        return LoginResult{false, reason, message};
    }

    // {"ok", "reason", "message"}; absent texts as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const LoginResult &) const = default;
};
