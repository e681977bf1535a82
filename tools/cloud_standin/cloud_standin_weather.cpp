// The weather routes of the stand-in: the forecast service's "/v1/forecast"
// and the API's fallback "/weather", both in the forecast service's shape.
#include "tools/cloud_standin/cloud_standin.h"

#include <QDateTime>

#include <cmath>

namespace {

using json = nlohmann::json;

// Text that is not a number becomes 0, so "lat=abc" is answered with the weather of latitude 0;
// the route refuses only a coordinate that is missing or empty.
double number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0;
}

// A mild, partly cloudy day whose temperature follows the latitude.
json mildDay(double lat, double lon, qint64 nowSeconds)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(nowSeconds);
    const int hour = local.time().hour();
    const QString day = local.date().toString(Qt::ISODate);
    // The absolute value gives both hemispheres the same weather, and the factor of 10 keeps one
    // decimal: latitude 35.69 gives 30 - 11.897 = 18.103, which rounds to 18.1.
    const double temp = std::round((30 - std::abs(lat) / 3) * 10) / 10;
    return {{"latitude", lat},
            {"longitude", lon},
            {"timezone", "Asia/Tehran"},
            {"current",
             {{"time", (day + QStringLiteral("T%1:00").arg(hour, 2, 10, QLatin1Char('0'))).toStdString()},
              {"temperature_2m", temp},
              {"apparent_temperature", temp - 1.5},
              {"relative_humidity_2m", 34},
              {"is_day", hour >= 6 && hour < 18 ? 1 : 0},
              {"precipitation", 0.0},
              {"weather_code", 2},
              {"wind_speed_10m", 9.4}}},
            {"daily",
             {{"time", json::array({day.toStdString()})},
              {"sunrise", json::array({(day + QStringLiteral("T06:05")).toStdString()})},
              {"sunset", json::array({(day + QStringLiteral("T18:41")).toStdString()})}}}};
}

} // namespace

void CloudStandin::installWeatherRoutes()
{
    // Builds one handler per pair of query names. The handler outlives this call and keeps the
    // bare pointers, so the names must be string literals or live as long as the route.
    const auto answer = [this](const char *latKey, const char *lonKey) {
        return [this, latKey, lonKey](const HttpRequest &r) {
            // A forecast that has been set wins before the coordinates are looked at, so even a
            // request without them gets 200.
            if (!m_forecast.is_null())
                return HttpResponse::json(200, m_forecast);
            const QString lat = r.query.queryItemValue(QString::fromLatin1(latKey));
            const QString lon = r.query.queryItemValue(QString::fromLatin1(lonKey));
            if (lat.isEmpty() || lon.isEmpty())
                return HttpResponse::json(400, {{"error", true}, {"reason", "coordinates missing"}});
            // The clock is read on each request, so the day, the hour and is_day move on between
            // two calls.
            return HttpResponse::json(200, mildDay(number(lat), number(lon), m_now()));
        };
    };
    m_http->route("GET", QStringLiteral("/v1/forecast"), answer("latitude", "longitude"));
    m_http->route("GET", QStringLiteral("/weather"), answer("lat", "lon"));
}
