// Payloads of agent reports, stored configuration and weather responses: every
// lenient reader over one parsed value, with the round trips that must hold.
#include "core/telemetry_book.h"
#include "tavrin_lan/admin_config.h"
#include "tavrin_lan/agent_telemetry.h"
#include "tavrin_lan/frame.h"
#include "tavrin_lan/hotkey.h"
#include "tavrin_lan/steam_policy.h"
#include "tavrin_lan/update_progress.h"
#include "tavrin_lan/weather_info.h"

#include <cstdint>
#include <cstdlib>

using Json = nlohmann::ordered_json;

namespace {

void readAll(const Json &v, TelemetryBook &book)
{
    if (const auto t = AgentTelemetry::fromJson(v, 1000)) {
        book.add(QStringLiteral("ag"), *t);
        lossPercent(book.history(QStringLiteral("ag")), [](const AgentTelemetry &s) { return s.net; }, 1, 5);
    }
    PingStat::fromJson(v);
    if (const auto s = SteamStatus::fromJson(v))
        s->anyUpdating();
    if (const auto p = UpdateProgress::fromJson(v)) {
        p->describe();
        // The message may lose white space the cut left at its end.
        const auto back = UpdateProgress::fromJson(p->toJson());
        if (!back || back->stage != p->stage || back->pct != p->pct || back->version != p->version)
            std::abort();
    }
    if (const auto w = WeatherInfo::fromJson(v)) {
        w->label();
        w->tagline(QDateTime::fromMSecsSinceEpoch(0));
        // The city may lose white space the cut left at its end.
        auto back = WeatherInfo::fromJson(w->toJson());
        if (!back || back->city != w->city.trimmed())
            std::abort();
        back->city = w->city;
        if (back != w)
            std::abort();
    }
    WeatherInfo::fromOpenMeteo(v, QStringLiteral("شهر"));
    WeatherInfo::minuteOf(v);
    if (const auto a = AdminConfig::fromJson(v))
        if (AdminConfig::fromJson(a->toJson()) != a)
            std::abort();
    const SteamPolicy p = SteamPolicy::fromJson(v);
    if (!(SteamPolicy::fromJson(p.toJson()) == p))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    const QString typed = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (const auto hk = normalizeHotkey(typed))
        if (normalizeHotkey(*hk) != hk)
            std::abort();
    hotkeyLabel(typed);

    // Report payloads reach the readers only inside accepted frames.
    if (!Frame::withinLimits(text))
        return 0;
    const Json v = Json::parse(text, nullptr, false);
    if (v.is_discarded())
        return 0;
    TelemetryBook book;
    readAll(v, book);
    if (v.is_object())
        for (const auto &[key, member] : v.items())
            readAll(member, book);
    return 0;
}
