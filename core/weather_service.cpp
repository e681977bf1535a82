/*
 * Keeps a gamenet's place and the weather there, in memory and, when persisting, in the store's
 * meta. A run goes from refresh through afterPlace to fetchWeather and ends in finish, stopping
 * early when the place is unknown or the weather still fresh. m_busy lets one run go at a time, so
 * every way out of a run has to clear it. Network failures leave the earlier values standing;
 * errors of the store while the place is handled are what reaches the caller.
 */
#include "core/weather_service.h"

#include "base/clock.h"
#include "core/endpoints.h"
#include "core/http_fetch.h"
#include "core/safe_call.h"
#include "core/store.h"

#include <QUrl>

namespace {

const QString placeKey = QStringLiteral("wx.place");
const QString placeAtKey = QStringLiteral("wx.place.at");
const QString cacheKey = QStringLiteral("wx.cache");

QString jsonText(const nlohmann::ordered_json &value)
{
    // With the replace handler, invalid UTF-8 in a text becomes a replacement character; the
    // default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<nlohmann::ordered_json> parsed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const std::string bytes = text->toStdString();
    // Exceptions are off here, so broken JSON comes back as a discarded value and is treated like
    // a missing entry.
    auto value = nlohmann::ordered_json::parse(bytes, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QString degrees(double value)
{
    // Four fixed decimals with a point in any locale, as the query needs: 35.68921 gives
    // "35.6892", 51.4 gives "51.4000".
    return QString::number(value, 'f', 4);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

WeatherService::WeatherService(const QString &gamenetId, BraxStore &store, bool persist, QObject *parent)
    : QObject(parent),
      m_gamenetId(gamenetId),
      m_store(store),
      m_persist(persist),
      m_apiBase(apiBaseUrl()),
      m_forecastBase(forecastBaseUrl()),
      m_client(new HttpFetch(this))
{
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
    // Stored values are there as soon as the object exists; the network waits for refresh.
    loadCache();
}

WeatherService::~WeatherService()
{
    dispose();
}

void WeatherService::setTiming(const Timing &timing)
{
    m_timing = timing;
}

void WeatherService::setOrigins(const QString &apiBase, const QString &forecastBase)
{
    m_apiBase = apiBase;
    m_forecastBase = forecastBase;
}

void WeatherService::loadCache()
{
    // A failure of the weather also leaves the place unread.
    try {
        if (const auto cached = parsed(m_store.getMeta(cacheKey)))
            m_weather = WeatherInfo::fromJson(*cached);
        if (const auto place = parsed(m_store.getMeta(placeKey)))
            m_place = GamenetPlace::fromJson(*place);
    } catch (const std::exception &e) {
        qWarning("Weather cache unreadable: %s", e.what());
    }
}

// Runs once at once, then at each interval. Calling it again restarts the wait, and an interval
// changed by setTiming is taken up here.
void WeatherService::start()
{
    m_timer.stop();
    if (m_disposed)
        return;
    refresh();
    m_timer.start(m_timing.interval);
}

void WeatherService::dispose()
{
    if (m_disposed)
        return;
    // Set before the client is closed, so an answer that still arrives finds the flag and touches
    // neither the store nor the listeners.
    m_disposed = true;
    m_timer.stop();
    m_client->close();
}

void WeatherService::finish(const Done &done, std::optional<QString> storeError)
{
    // Cleared before the signal and the callback, so that either may start a new refresh.
    m_busy = false;
    if (!m_disposed)
        emit changed();
    if (done)
        callSafely("WeatherService", done, std::move(storeError));
}

// A call during a run does not wait for that run: its callback gets no error at once. No error
// therefore doesn't mean that new weather came in.
void WeatherService::refresh(std::function<void(std::optional<QString>)> done)
{
    if (m_busy || m_disposed || m_gamenetId.isEmpty()) {
        if (done)
            callSafely("WeatherService", done, std::nullopt);
        return;
    }
    m_busy = true;

    qint64 placeAt = 0;
    try {
        if (const auto text = m_store.getMeta(placeAtKey)) {
            bool ok = false;
            const qint64 value = text->trimmed().toLongLong(&ok);
            // A time before the epoch was never written: read like no number.
            placeAt = ok && value >= 0 ? value : 0;
        }
    } catch (const std::exception &e) {
        finish(done, errorText(e));
        return;
    }
    // With whole milliseconds this means an age up to and including kPlaceMaxAgeMs. A missing or
    // unreadable time counts as 0, the epoch.
    if (m_place && Clock::nowMs() - placeAt < kPlaceMaxAgeMs + 1) {
        afterPlace(std::move(done));
        return;
    }

    HttpFetch::Request request;
    // The id is encoded to stay one path segment: "a/b" is sent as "a%2Fb".
    request.url = QUrl(m_apiBase + QLatin1String("/gamenets/") + QString::fromLatin1(QUrl::toPercentEncoding(m_gamenetId)),
                       QUrl::TolerantMode);
    request.headers = {{"accept", "application/json"}};
    request.timeout = m_timing.requestTimeout;
    m_client->get(request, this, [this, done = std::move(done)](HttpFetch::Result result) {
        if (m_disposed) {
            // Ends the run without finish: after disposal neither the signal nor the callback is
            // due.
            m_busy = false;
            return;
        }
        if (const auto answer = result.jsonObject()) {
            if (auto place = GamenetPlace::fromJson(*answer)) {
                m_place = std::move(place);
                if (m_persist) {
                    try {
                        // The place goes before its time: if the second write fails, the old time
                        // stays and doesn't vouch for a place that was never stored.
                        m_store.setMeta(placeKey, jsonText(m_place->toJson()));
                        m_store.setMeta(placeAtKey, QString::number(Clock::nowMs()));
                    } catch (const std::exception &e) {
                        finish(done, errorText(e));
                        return;
                    }
                }
            }
        }
        // Reached without a usable answer too: the run goes on with the earlier place, whose time
        // is not renewed, so an outdated one is asked for again next run.
        afterPlace(done);
    });
}

void WeatherService::afterPlace(Done done)
{
    if (!m_place) {
        finish(done, std::nullopt);
        return;
    }
    if (m_weather && m_weather->isFresh(Clock::nowMs(), kFreshMs)) {
        finish(done, std::nullopt);
        return;
    }
    fetchWeather(std::move(done));
}

void WeatherService::fetchWeather(Done done)
{
    const QString lat = degrees(m_place->lat);
    const QString lon = degrees(m_place->lon);
    HttpFetch::Request forecast;
    forecast.url = QUrl(m_forecastBase + QLatin1String("/v1/forecast?latitude=") + lat + QLatin1String("&longitude=")
                            + lon
                            + QLatin1String("&current=temperature_2m,apparent_temperature,relative_humidity_2m,"
                                            "is_day,precipitation,weather_code,wind_speed_10m"
                                            "&daily=sunrise,sunset&timezone=auto&forecast_days=1"),
                        QUrl::TolerantMode);
    forecast.headers = {{"accept", "application/json"}};
    forecast.timeout = m_timing.requestTimeout;

    // Copied for the same headers and timeout; only the address differs.
    HttpFetch::Request fallback = forecast;
    fallback.url = QUrl(m_apiBase + QLatin1String("/weather?lat=") + lat + QLatin1String("&lon=") + lon,
                        QUrl::TolerantMode);

    m_client->get(forecast, this, [this, fallback, done = std::move(done)](HttpFetch::Result result) {
        if (m_disposed) {
            m_busy = false;
            return;
        }
        if (const auto answer = result.jsonObject()) {
            takeWeather(answer);
            finish(done, std::nullopt);
            return;
        }
        // Asked only when the forecast gave no JSON object. Both answers go through takeWeather,
        // so they must have the same layout.
        m_client->get(fallback, this, [this, done](HttpFetch::Result second) {
            if (m_disposed) {
                m_busy = false;
                return;
            }
            takeWeather(second.jsonObject());
            finish(done, std::nullopt);
        });
    });
}

// Replaces the weather only when the answer can be read. A failed write is just logged: the new
// weather stays in memory and the run still ends without an error.
void WeatherService::takeWeather(const std::optional<nlohmann::ordered_json> &answer)
{
    if (!answer || !m_place)
        return;
    try {
        auto weather = WeatherInfo::fromOpenMeteo(*answer, m_place->city);
        if (!weather)
            return;
        m_weather = std::move(weather);
        if (m_persist)
            m_store.setMeta(cacheKey, jsonText(m_weather->toJson()));
    } catch (const std::exception &e) {
        qWarning("Weather not kept: %s", e.what());
    }
}
