#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One queued call to the site wallet: the capture or release of a hold, or
// the report of money a site customer paid at the counter.
struct WalletJob
{
    QString kind;                      // "capture", "release" or "cash"
    QString ref;                       // the hold's ref; for cash "c<session>-<ms>"
    qint64 tokens = 0;                 // tokens used (capture)
    std::optional<QString> siteUserId; // the customer's id on the site (cash)
    qint64 amount = 0;                 // toman paid in cash and by card (cash)
    QDateTime at;                      // when the job was made

    // Keys in the order k, r, t, u (only when present), a, at.
    nlohmann::ordered_json toJson() const;
    // None unless an object with "k" and "r" as texts and "at" as an integer;
    // "t" and "a" are numbers taken as integers (0 when missing or null), "u"
    // a text or missing; any other type of them gives none too.
    static std::optional<WalletJob> fromJson(const nlohmann::json &value);

    bool operator==(const WalletJob &) const = default;
};
