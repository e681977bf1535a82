/*
 * Reads a PC's report on Steam updates and gives each update state its wire letter and its Persian
 * label. A bad total refuses the whole report, while a bad list entry is only skipped, so the
 * total can differ from the length of the list. The letters from steamStateCode are the ones
 * fromJson accepts, and the two must change together.
 */
#include "tavrin_lan/steam_status.h"

#include "tavrin_lan/json_read.h"

#include <algorithm>

QString steamStateCode(SteamState state)
{
    switch (state) {
    case SteamState::updating: return QStringLiteral("u");
    case SteamState::paused: return QStringLiteral("p");
    case SteamState::queued: return QStringLiteral("q");
    }
    // Reached only for a value outside the enumerators; the switch has no default, which lets
    // compilers warn when a new state is not handled.
    return QString();
}

QString steamStateLabel(SteamState state)
{
    switch (state) {
    case SteamState::updating: return QStringLiteral("در حال آپدیت");
    case SteamState::paused: return QStringLiteral("متوقف");
    case SteamState::queued: return QStringLiteral("در صف آپدیت");
    }
    return QString();
}

std::optional<SteamStatus> SteamStatus::fromJson(const nlohmann::ordered_json &value) noexcept
{
    try {
        using namespace JsonRead;
        const auto upd = number(member(value, "upd"));
        if (!upd || *upd < 0 || *upd > 100000)
            return std::nullopt;
        SteamStatus status;
        status.updates = int(cut(*upd));
        const Json *list = member(value, "list");
        // A report without a list is still valid and carries just the total.
        if (!list || !list->is_array())
            return status;
        // The limit applies to the entries examined, so a skipped one still takes up a place.
        const size_t count = std::min(list->size(), size_t(kMaxListed));
        for (size_t i = 0; i < count; ++i) {
            const Json &item = (*list)[i];
            const Json *id = member(item, "id");
            if (!id || !id->is_number_integer())
                continue;
            const auto name = text(member(item, "n"));
            if (!name || name->trimmed().isEmpty())
                continue;
            const auto code = text(member(item, "s"));
            SteamUpdate u;
            // An absent code compares unequal to each letter and ends in the last branch, like an
            // unknown one.
            if (code == u"u")
                u.state = SteamState::updating;
            else if (code == u"p")
                u.state = SteamState::paused;
            else if (code == u"q")
                u.state = SteamState::queued;
            else
                continue;
            const auto pct = number(member(item, "p"));
            if (!pct)
                continue;
            u.name = cutText(*name, 60);
            // Clamped as 64-bit before narrowing: 1e30 saturates in cut and then becomes 100, and
            // -5 becomes 0.
            u.pct = int(std::clamp<qint64>(cut(*pct), 0, 100));
            // A missing or negative size keeps the entry and leaves bytes at its default.
            if (const auto b = number(member(item, "b")); b && *b >= 0)
                u.bytes = cut(*b);
            status.list.append(u);
        }
        return status;
    } catch (...) {
        return std::nullopt;
    }
}

// False for an empty list, even when the total is above zero.
bool SteamStatus::anyUpdating() const
{
    return std::any_of(list.begin(), list.end(),
                       [](const SteamUpdate &u) { return u.state == SteamState::updating; });
}
