#pragma once

#include <QString>

#include <optional>

class BraxStore;

// The TV board's message and switches, kept in the gamenet's meta table:
// "tv.message", "tv.rotate", "tv.games", "npc.on" (the floor view's guest
// switch too) and "tv.city".
struct TvSettings
{
    static constexpr int maxMessageLength = 200;

    QString message;
    bool rotate = true;
    bool showGames = true;
    bool guests = true;
    bool city = true;

    // A flag is off only when its stored value is exactly "0".
    static TvSettings load(BraxStore &store);
    // Writes the five keys with plain statements (callers that write more
    // wrap it in one transaction); the message is cut to 200 characters.
    static void save(const TvSettings &settings, BraxStore &store);

    struct Changes
    {
        std::optional<QString> message = std::nullopt;
        std::optional<bool> rotate = std::nullopt;
        std::optional<bool> showGames = std::nullopt;
        std::optional<bool> guests = std::nullopt;
        std::optional<bool> city = std::nullopt;
    };
    TvSettings copyWith(const Changes &changes) const;

    bool operator==(const TvSettings &) const = default;
};
