/*
 * Converts a game between its JSON object and GameArt, and picks the picture that stands for it.
 * Reading puts up with missing or odd values, while writing gives every key, so what toJson()
 * wrote can be read back by fromJson().
 */
#include "core/game_art.h"

#include "core/brax_models.h"

namespace {

std::optional<QString> nonEmptyText(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : nonEmptyString(*it);
}

} // namespace

std::optional<QString> GameArt::imageUrl() const
{
    // Only the list is tested, not the text, so an empty first screenshot is returned as it is.
    if (!screenshots.isEmpty())
        return screenshots.first();
    return coverImageUrl;
}

GameArt GameArt::fromJson(const nlohmann::json &object)
{
    GameArt art;
    if (!object.is_object())
        return art;
    art.title = nonEmptyText(object, "title").value_or(QString());
    art.slug = nonEmptyText(object, "slug").value_or(QString());
    art.coverImageUrl = nonEmptyText(object, "coverImageUrl");
    if (const auto it = object.find("screenshots"); it != object.end() && it->is_array()) {
        for (const auto &shot : *it) {
            // Other element types are skipped, since get<std::string>() would throw on them.
            if (shot.is_string())
                art.screenshots.append(QString::fromStdString(shot.get<std::string>()));
        }
    }
    return art;
}

nlohmann::ordered_json GameArt::toJson() const
{
    nlohmann::ordered_json shots = nlohmann::ordered_json::array();
    for (const QString &shot : screenshots)
        shots.push_back(shot.toStdString());
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["title"] = title.toStdString();
    out["slug"] = slug.toStdString();
    out["coverImageUrl"] = coverImageUrl ? nlohmann::ordered_json(coverImageUrl->toStdString()) : nullptr;
    out["screenshots"] = std::move(shots);
    return out;
}
