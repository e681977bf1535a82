#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// Records read from the maker's cloud API. They are read tolerantly: a missing
// or wrongly typed field takes its default, except where a reader says it throws.

// The value when it is a non-empty JSON text, else none.
std::optional<QString> nonEmptyString(const nlohmann::json &value);
std::optional<QString> nonEmptyString(const nlohmann::ordered_json &value);

// The number under key of an object cut toward zero; absent or null gives 0.
// Throws std::runtime_error for another type or a number out of range.
qint64 wholeNumber(const nlohmann::json &object, const char *key);

// One gamenet of the signed-in account.
struct BraxGamenet
{
    QString id;
    QString name;
    QString city;
    std::optional<QString> avatarUrl;
    QString status;

    static BraxGamenet fromJson(const nlohmann::json &value);
    static BraxGamenet fromJson(const nlohmann::ordered_json &value);
};

// Where a gamenet is; also the form kept in the meta key "wx.place".
struct GamenetPlace
{
    QString name;    // at most 60 characters
    QString city;    // at most 40
    QString address; // at most 160
    double lat = 0;  // -90..90
    double lon = 0;  // -180..180

    // None unless the value is an object with valid coordinates that are not both 0.
    static std::optional<GamenetPlace> fromJson(const nlohmann::json &value);
    static std::optional<GamenetPlace> fromJson(const nlohmann::ordered_json &value);
    nlohmann::ordered_json toJson() const;

    bool operator==(const GamenetPlace &) const = default;
};

// One settlement of the gamenet with the maker.
struct BraxSettlement
{
    qint64 amount = 0;
    QDateTime at;
    std::optional<QString> reference;
};

// The gamenet's settlement figures with the maker.
struct BraxAccountSummary
{
    qint64 walletGrossToman = 0;
    qint64 commissionToman = 0;
    qint64 cashToman = 0;
    qint64 settledToman = 0;
    qint64 outstandingToman = 0;
    double commissionPercent = 0;
    std::vector<BraxSettlement> settlements;

    // Throws std::runtime_error when the value is not an object or a number or
    // text field holds another JSON type.
    static BraxAccountSummary fromJson(const nlohmann::json &value);
    static BraxAccountSummary fromJson(const nlohmann::ordered_json &value);
};
