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
            if (shot.is_string())
                art.screenshots.append(QString::fromStdString(shot.get<std::string>()));
        }
    }
    return art;
}
