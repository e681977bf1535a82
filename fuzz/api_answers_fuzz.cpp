// Answers of the maker's cloud API and of the weather service: every reader
// over one parsed value and over each of its members, with the round trips
// that must hold. The usage figures kept per day are read here too.
#include "core/api_answers.h"
#include "core/day_counters.h"
#include "tavrin_lan/weather_info.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;

// Runs one reader; the readers throw std::runtime_error for a wrong shape and
// nothing else (anything else ends the run as a crash).
template <typename Read>
void tolerate(Read read)
{
    try {
        read();
    } catch (const std::runtime_error &) {
    }
}

void readAnswers(const Json &v)
{
    tolerate([&] { ApiAnswers::tokenPair(v); });
    tolerate([&] { ApiAnswers::profile(v); });
    tolerate([&] { ApiAnswers::gamenets(v); });
    tolerate([&] { ApiAnswers::synced(v); });
    tolerate([&] { ApiAnswers::bookings(v); });
    tolerate([&] { ApiAnswers::heldTokens(v); });
    tolerate([&] { ApiAnswers::accounting(v); });
    BraxGamenet::fromJson(v);
    SiteBooking::fromJson(v);
    for (const GameArt &art : ApiAnswers::games(v)) {
        if (GameArt::fromJson(Json(art.toJson())) != art)
            std::abort();
    }
    if (const auto place = GamenetPlace::fromJson(v)) {
        if (!(place->lat >= -90 && place->lat <= 90 && place->lon >= -180 && place->lon <= 180))
            std::abort();
        // Texts may lose white space that the cut left at their end.
        auto back = GamenetPlace::fromJson(place->toJson());
        if (!back || back->name != place->name.trimmed() || back->city != place->city.trimmed()
            || back->address != place->address.trimmed() || back->lat != place->lat || back->lon != place->lon)
            std::abort();
    }
}

// The weather service reads its answers in member order.
void readOrdered(const Ordered &v)
{
    GamenetPlace::fromJson(v);
    tolerate([&] { BraxAccountSummary::fromJson(v); });
    BraxGamenet::fromJson(v);
    if (const auto w = WeatherInfo::fromOpenMeteo(v, QStringLiteral("شهر"))) {
        const auto back = WeatherInfo::fromJson(w->toJson());
        if (!back || back != w)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    const DayCounters counters = DayCounters::fromText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    if (DayCounters::fromText(counters.toText()) != counters)
        std::abort();

    const Json v = Json::parse(text, nullptr, false);
    if (v.is_discarded())
        return 0;
    readAnswers(v);
    if (v.is_structured())
        for (const auto &member : v)
            readAnswers(member);

    const Ordered o = Ordered::parse(text, nullptr, false);
    readOrdered(o);
    if (o.is_structured())
        for (const auto &member : o)
            readOrdered(member);
    return 0;
}
