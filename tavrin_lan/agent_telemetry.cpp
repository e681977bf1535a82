/*
 * Checks a telemetry payload and turns it into a typed sample. The required numbers are read
 * first, and one failure among them rejects the whole payload; only then is the sample filled and
 * the optional members added one by one.
 */
#include "tavrin_lan/agent_telemetry.h"

#include "tavrin_lan/json_read.h"

namespace {

using namespace JsonRead;

// Both bounds are inclusive. A member that yields no number and one outside the bounds give the
// same empty result.
std::optional<double> inRange(const Json &payload, const char *key, double lo, double hi)
{
    const auto n = number(member(payload, key));
    if (!n || *n < lo || *n > hi)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<AgentTelemetry> AgentTelemetry::fromJson(const nlohmann::ordered_json &payload,
                                                       qint64 arrivalMs) noexcept
{
    // The function is noexcept, so an exception leaving it would end the program; the catch turns
    // it into a rejected sample.
    try {
        if (!payload.is_object())
            return std::nullopt;
        const auto ram = inRange(payload, "ram", 0, 100);
        const auto ramMb = inRange(payload, "ramMb", 1, 4194304);
        const auto diskFree = inRange(payload, "diskFree", 0, 10000000);
        const auto diskTotal = inRange(payload, "diskTotal", 0, 10000000);
        const auto up = inRange(payload, "up", 0, 2147483648.0);
        if (!ram || !ramMb || !diskFree || !diskTotal || !up)
            return std::nullopt;

        AgentTelemetry t;
        t.time = arrivalMs;
        t.ram = int(cut(*ram));
        t.ramMb = cut(*ramMb);
        t.diskFree = *diskFree;
        t.diskTotal = *diskTotal;
        t.up = cut(*up);

        const Json *cpu = member(payload, "cpu");
        // Absent or null leaves cpu empty, but any other value must pass: 101 rejects the whole
        // sample, whereas an rx of -1 only leaves rx empty.
        if (cpu && !cpu->is_null()) {
            const auto c = inRange(payload, "cpu", 0, 100);
            if (!c)
                return std::nullopt;
            t.cpu = int(cut(*c));
        }
        // Text of nothing but blanks counts as absent; otherwise the untrimmed text is cut.
        if (const auto app = text(member(payload, "app")); app && !app->trimmed().isEmpty())
            t.app = cutText(*app, 60);
        if (const auto rx = inRange(payload, "rx", 0, 1099511627776.0))
            t.rx = cut(*rx);
        if (const auto tx = inRange(payload, "tx", 0, 1099511627776.0))
            t.tx = cut(*tx);
        if (const auto ms = inRange(payload, "braxMs", 0, 60000))
            t.braxMs = int(cut(*ms));
        if (const Json *gw = member(payload, "gw"))
            t.gw = PingStat::fromJson(*gw);
        if (const Json *net = member(payload, "net"))
            t.net = PingStat::fromJson(*net);
        if (const Json *steam = member(payload, "steam"))
            t.steam = SteamStatus::fromJson(*steam);
        return t;
    } catch (...) {
        return std::nullopt;
    }
}
