/*
 * Derives the scene's daylight, sky, rain and cloud from a weather report and the local clock.
 * fromWeather does the work and falls back to a fixed day without a fresh report.
 */
#include "core/iso/iso_env.h"

#include "core/weather_service.h"

#include <algorithm>

namespace {

// Eases from 0 to 1 with flat ends: 0.25 gives about 0.16 and 0.5 gives 0.5.
double smoothstep(double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    return x * x * (3 - 2 * x);
}

} // namespace

QString toText(Sky sky)
{
    // Indexed by the enum's value, so both orders must match.
    static const char *const names[] = {"clear", "cloudy", "fog", "rain", "storm", "snow"};
    return QStringLiteral("Sky.") + QLatin1String(names[static_cast<int>(sky)]);
}

// With sunrise at 390 the ramp runs from 367.5 to 412.5 and is half way at 390; the smaller of the
// two ramps wins.
double IsoEnv::daylightAt(double m, double rise, double set)
{
    const double up = smoothstep((m - (rise - 22.5)) / 45);
    const double down = 1 - smoothstep((m - (set - 22.5)) / 45);
    return std::clamp(std::min(up, down), 0.0, 1.0);
}

IsoEnv IsoEnv::fromWeatherService(const WeatherService &service, const QDateTime &now)
{
    return fromWeather(service.weather(), now);
}

IsoEnv IsoEnv::fromWeather(const std::optional<WeatherInfo> &weather, const QDateTime &now)
{
    IsoEnv env;
    const QTime time = now.time();
    const double m = time.hour() * 60 + time.minute();
    // Only daylight is set here; sky, rain and cloud keep the struct's defaults.
    if (!weather || !weather->isFresh(now.toMSecsSinceEpoch(), maxWeatherAgeMs)) {
        env.daylight = daylightAt(m, 390, 1110);
        return env;
    }
    // Both times are needed for the ramps; otherwise the light is fully on or off.
    if (weather->sunrise && weather->sunset)
        env.daylight = daylightAt(m, *weather->sunrise, *weather->sunset);
    else
        env.daylight = weather->isDay ? 1 : 0;
    struct Row
    {
        Sky sky;
        double rain, cloud;
    };
    // Row order must follow the values of the report's kind, so a new kind needs a row at its
    // position.
    static const Row rows[] = {
        {Sky::clear, 0, 0.1},  {Sky::clear, 0, 0.4},  {Sky::cloudy, 0, 0.8},
        {Sky::fog, 0, 0.8},    {Sky::rain, 0.3, 0.9}, {Sky::rain, 0.6, 0.9},
        {Sky::rain, 1.0, 0.9}, {Sky::snow, 0.6, 0.9}, {Sky::storm, 0.9, 0.9},
    };
    const Row &row = rows[static_cast<int>(weather->kind())];
    env.sky = row.sky;
    env.rain = row.rain;
    env.cloud = row.cloud;
    return env;
}
