#include "core/game_art.h"

namespace {

std::optional<QString> nonEmptyText(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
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
