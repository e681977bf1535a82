#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// A customer waiting for an account on the maker's site, queued in the
// gamenet's database ("site.accounts.pending") until the site took it, refused
// it for good, or it is older than 7 days.
struct PendingAccount
{
    QString name;              // trimmed, not empty
    QString phone;             // 09 and nine digits
    QDateTime at;              // when it was queued
    std::optional<QString> nid; // the national id when known

    nlohmann::ordered_json toJson() const;
    // None unless an object whose "name" and "phone" are texts and "at" an
    // integer of milliseconds that a date can hold; "nid" is kept only as a
    // non-empty text.
    static std::optional<PendingAccount> fromJson(const nlohmann::json &value);

    bool operator==(const PendingAccount &) const = default;
};

// The stored queue's text as entries, in order: unreadable entries are
// skipped; a text that is not a JSON list gives an empty list. Never throws
// for any text.
std::vector<PendingAccount> pendingAccountsFromText(const QString &text);
// The queue as the JSON list that is stored.
QString pendingAccountsText(const std::vector<PendingAccount> &accounts);
