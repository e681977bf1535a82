#pragma once

#include <QString>

#include <optional>

class WeatherService;

// What the TV wall is given of the gamenet it shows: its id, display name,
// logo URL and the weather service (none when there is none).
struct TvInfo
{
    QString gamenetId;
    QString name;
    std::optional<QString> logo;
    WeatherService *weather = nullptr;
};
