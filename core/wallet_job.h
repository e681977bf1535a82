#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

// One queued call to the site wallet: the capture or release of a hold, or
// the report of money a site customer paid at the counter.
struct WalletJob
{
    // The largest token count and toman amount a stored job may carry.
    static constexpr qint64 maxTokens = 1000000000000;    // 1e12
    static constexpr qint64 maxAmount = 9007199254740992; // 2^53
    // The latest "at" read back: the end of the year 9999.
    static constexpr qint64 maxAtMs = 253402300799999;

    QString kind;                      // "capture", "release" or "cash"
    QString ref;                       // the hold's ref; for cash "c<session>-<ms>"
    qint64 tokens = 0;                 // tokens used (capture)
    std::optional<QString> siteUserId; // the customer's id on the site (cash)
    qint64 amount = 0;                 // toman paid in cash and by card (cash)
    QDateTime at;                      // when the job was made
    // A release queued before the hold under its ref was answered: the site
    // may take that hold after the release reaches it, so a 404 is not final
    // at once ("p").
    bool unanswered = false;

    // Keys in the order k, r, t, u (only when present), a, at, p (only when
    // set).
    nlohmann::ordered_json toJson() const;
    // None unless an object with "k" and "r" as texts and "at" as an integer
    // from 0 to maxAtMs; "t" (0..maxTokens) and "a" (0..maxAmount) are numbers
    // taken as whole numbers (0 when missing or null), "u" a text or missing,
    // "p" a boolean or missing. Another type or a value out of range gives
    // none too.
    static std::optional<WalletJob> fromJson(const nlohmann::json &value);
    // The stored queue: the entries that fromJson accepts, in order; empty
    // when the text is not a JSON list.
    static std::vector<WalletJob> listFromText(std::string_view text);

    bool operator==(const WalletJob &) const = default;
};

// A JSON number as a whole number (a fraction cut off) when it lies in
// [min, max]; none for another type or a value out of that range.
std::optional<qint64> walletWholeNumber(const nlohmann::json &value, qint64 min, qint64 max);
