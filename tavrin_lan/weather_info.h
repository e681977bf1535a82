#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Kind of weather derived from the WMO weather code.
enum class WxKind { clear, partly, cloudy, fog, drizzle, rain, heavyRain, snow, thunder };

// The weather now at the hall's place, with its compact JSON form (the "wx"
// member of the agents' configuration and the weather cache).
struct WeatherInfo
{
    static constexpr qint64 kDefaultMaxAgeMs = 3 * 3600 * 1000;

    double temp = 0;                 // °C, -80..80
    std::optional<double> feelsLike; // °C, -90..90
    int code = 0;                    // WMO code, 0..99
    bool isDay = true;
    double precip = 0;               // mm, 0..500
    double wind = 0;                 // km/h, 0..400
    std::optional<int> humidity;     // percent, 0..100
    std::optional<int> sunrise;      // local minute of the day
    std::optional<int> sunset;       // local minute of the day
    QString city;                    // at most 40 characters
    qint64 fetchedAt = 0;            // epoch milliseconds

    // {"t", "f"?, "c", "d", "p", "w", "h"?, "sr"?, "ss"?, "city"?, "at"}.
    nlohmann::ordered_json toJson() const;
    // Nothing for anything malformed or out of range. Never throws.
    static std::optional<WeatherInfo> fromJson(const nlohmann::ordered_json &value) noexcept;
    // Reads an Open-Meteo forecast response; fetched now (Clock).
    static std::optional<WeatherInfo> fromOpenMeteo(const nlohmann::ordered_json &response,
                                                    const QString &city) noexcept;
    // Minute of the day of an ISO local time such as 2025-03-01T06:12.
    static std::optional<int> minuteOf(const nlohmann::ordered_json &value) noexcept;

    // Whether fetchedAt lies at most maxAgeMs from nowMs, in either direction.
    bool isFresh(qint64 nowMs, qint64 maxAgeMs = kDefaultMaxAgeMs) const;
    WxKind kind() const;
    QString label() const;
    // An invitation line for the hall's screens, varying with the hour of now.
    QString tagline(const QDateTime &now) const;

    bool operator==(const WeatherInfo &) const = default;
};
