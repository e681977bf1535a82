/*
 * Reads one ping sample, refusing it when a count is missing or out of range, but merely leaving
 * out a bad round trip.
 */
#include "tavrin_lan/ping_stat.h"

#include "tavrin_lan/json_read.h"

std::optional<PingStat> PingStat::fromJson(const nlohmann::ordered_json &value) noexcept
{
    try {
        using namespace JsonRead;
        const auto sent = number(member(value, "sent"));
        const auto lost = number(member(value, "lost"));
        if (!sent || *sent < 1 || *sent > 20 || !lost || *lost < 0 || *lost > 20)
            return std::nullopt;
        PingStat p;
        p.sent = int(cut(*sent));
        p.lost = int(cut(*lost));
        // Compared after the cut, so sent 3.2 and lost 3.9 pass as 3 of 3.
        if (p.lost > p.sent)
            return std::nullopt;
        if (const auto ms = number(member(value, "ms")); ms && *ms >= 0 && *ms <= 60000)
            p.ms = int(cut(*ms));
        return p;
    } catch (...) {
        return std::nullopt;
    }
}
