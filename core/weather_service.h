#pragma once

#include "core/brax_models.h"
#include "tavrin_lan/weather_info.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class BraxStore;
class HttpFetch;

// The weather at the open gamenet's place. The place (coordinates and city)
// comes from the maker's API at most once a day; the weather from the
// forecast service, or the maker's API when that fails, when the known one
// is older than 600 s. Both are cached in the gamenet's meta table ("wx.place",
// "wx.place.at", "wx.cache") unless persist is off (the TV process). Every
// refresh that got past its first guard notifies `changed`.
class WeatherService : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kFreshMs = 600 * 1000;
    static constexpr qint64 kPlaceMaxAgeMs = 86400000;

    struct Timing
    {
        std::chrono::milliseconds interval{720 * 1000};
        std::chrono::milliseconds requestTimeout{12 * 1000};
    };

    // Reads the cache; fetches nothing yet. Origins of the API and the
    // forecast service default to the program's settings.
    WeatherService(const QString &gamenetId, BraxStore &store, bool persist = true, QObject *parent = nullptr);
    ~WeatherService() override;

    void setTiming(const Timing &timing);
    void setOrigins(const QString &apiBaseUrl, const QString &forecastBaseUrl);

    // Refreshes now and then every interval; an earlier timer is cancelled.
    void start();
    // One refresh. done gets none, or the text of a store failure (which
    // stops that refresh); it is not called for a refresh skipped by its
    // guard (busy, disposed, no gamenet id) nor after dispose.
    void refresh(std::function<void(std::optional<QString> storeError)> done = {});

    const std::optional<WeatherInfo> &weather() const { return m_weather; }
    const std::optional<GamenetPlace> &place() const { return m_place; }
    const QString &gamenetId() const { return m_gamenetId; }
    bool persist() const { return m_persist; }
    bool busy() const { return m_busy; }
    bool isDisposed() const { return m_disposed; }
    bool timerActive() const { return m_timer.isActive(); }

    // Stops the timer and the client; a refresh still running ends without
    // touching the store or notifying.
    void dispose();

signals:
    void changed();

private:
    using Done = std::function<void(std::optional<QString>)>;
    void afterPlace(Done done);
    void fetchWeather(Done done);
    void takeWeather(const std::optional<nlohmann::ordered_json> &answer);
    void finish(const Done &done, std::optional<QString> storeError);
    void loadCache();

    QString m_gamenetId;
    BraxStore &m_store;
    bool m_persist;
    Timing m_timing;
    QString m_apiBase;
    QString m_forecastBase;
    HttpFetch *m_client = nullptr;
    std::optional<WeatherInfo> m_weather;
    std::optional<GamenetPlace> m_place;
    bool m_busy = false;
    bool m_disposed = false;
    QTimer m_timer;
};
