#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A hold on a customer's site wallet for one session: the reference it was
// made under and the tokens the site actually held (above 0).
struct WalletHold
{
    // The most tokens a remembered hold may have.
    static constexpr qint64 maxTokens = 1000000000000; // 1e12

    QString ref;
    qint64 tokens = 0;

    // {"ref": text, "tokens": integer}, as remembered in "wallet.holds".
    nlohmann::json toJson() const;
    // None unless an object with "ref" as text and "tokens" a number of 1 to
    // maxTokens (a fraction cut off).
    static std::optional<WalletHold> fromJson(const nlohmann::json &entry);

    bool operator==(const WalletHold &) const = default;
};
