#pragma once

#include "tavrin_lan/weather_info.h"

#include <QDateTime>
#include <QString>

#include <optional>

class WeatherService;

enum class Sky { clear, cloudy, fog, rain, storm, snow };
QString toText(Sky sky);

// The scene's light and weather: daylight 0..1, the sky, the strength of rain
// or snow and the cloud cover.
struct IsoEnv
{
    static constexpr qint64 maxWeatherAgeMs = 6 * 3600 * 1000;

    double daylight = 1.0;
    Sky sky = Sky::clear;
    double rain = 0.6;
    double cloud = 0.2;

    // From a report no older than 6 hours, else a fixed 06:30 to 18:30 day.
    static IsoEnv fromWeather(const std::optional<WeatherInfo> &weather, const QDateTime &now);
    // From the service's current weather.
    static IsoEnv fromWeatherService(const WeatherService &service, const QDateTime &now);
    // Daylight at minute m of the day: 45-minute ramps centred on sunrise and
    // sunset.
    static double daylightAt(double m, double rise, double set);

    bool operator==(const IsoEnv &) const = default;
};
