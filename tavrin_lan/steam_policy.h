#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Which games and apps the launcher on the hall's PCs shows.
struct SteamPolicy
{
    QString mode = QStringLiteral("all"); // "all" or "approved"
    QList<qint64> blocked;                // Steam app ids hidden in mode "all"
    QList<qint64> approved;               // Steam app ids shown in mode "approved"
    bool showLocal = true;                // local entries at all
    bool showApps = true;                 // local entries that are apps
    QStringList blockedLocal;             // hidden local entry ids

    struct Changes
    {
        std::optional<QString> mode = std::nullopt;
        std::optional<QList<qint64>> blocked = std::nullopt;
        std::optional<QList<qint64>> approved = std::nullopt;
        std::optional<bool> showLocal = std::nullopt;
        std::optional<bool> showApps = std::nullopt;
        std::optional<QStringList> blockedLocal = std::nullopt;
    };
    SteamPolicy copyWith(const Changes &changes) const;

    nlohmann::ordered_json toJson() const;
    // Lenient on every member; the default policy for anything not an object.
    static SteamPolicy fromJson(const nlohmann::ordered_json &value) noexcept;

    bool showsSteamApp(qint64 appId) const;
    bool showsLocal(const QString &id, bool isGame) const;

    // Same mode and switches, lists of equal length with every element of
    // other's lists found in this one's (order does not matter).
    bool operator==(const SteamPolicy &other) const;
};
