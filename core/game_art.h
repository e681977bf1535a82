#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// One game of the maker's game list, for the art backdrop.
struct GameArt
{
    QString title;
    QString slug;
    std::optional<QString> coverImageUrl;
    QStringList screenshots;

    // The first screenshot, else the cover image.
    std::optional<QString> imageUrl() const;

    // Read from one object of the games list; missing or wrongly typed
    // values take their defaults.
    static GameArt fromJson(const nlohmann::json &object);
    // {"title", "slug", "coverImageUrl" (null when none), "screenshots"}.
    nlohmann::ordered_json toJson() const;

    bool operator==(const GameArt &) const = default;
};
