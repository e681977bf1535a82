#include "core/weather_service.h"

#include "core/store.h"
#include "support/test_clock.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// 2026-03-10 10:00 in Tehran.
constexpr qint64 kNow = 1773124200000;
constexpr qint64 kHour = 3600 * 1000;

// Sunrise and sunset are lists with one entry because daily values come as one entry per day and
// the request asks for a single day. Wind and precipitation are left out, so a reply without them
// must still be accepted.
json forecast(double temp, int code)
{
    return {{"current", {{"temperature_2m", temp}, {"weather_code", code}, {"is_day", 1}}},
            {"daily", {{"sunrise", {"2026-03-10T06:12"}}, {"sunset", {"2026-03-10T18:01"}}}}};
}

class WeatherServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        CloudStandin::Account a;
        a.id = QStringLiteral("owner");
        standin.addAccount(a);
        // The space in the id makes the request path need encoding, and the spaces around the city
        // show that it is trimmed before it is stored. The second gamenet has no coordinates, so
        // it yields no place to ask a forecast for.
        standin.addGamenet(a.id, {{"id", "a b"}, {"name", "Hall"}, {"city", " تهران "}, {"lat", 35.7}, {"lon", 51.4}});
        standin.addGamenet(a.id, {{"id", "nowhere"}, {"name", "No place"}});
        store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
    }

    std::unique_ptr<WeatherService> make(const QString &id = QStringLiteral("a b"), bool persist = true)
    {
        auto s = std::make_unique<WeatherService>(id, *store, persist);
        s->setOrigins(standin.baseUrl(), standin.baseUrl());
        return s;
    }

    // Runs one refresh to its end; answers its store error.
    std::optional<QString> refresh(WeatherService &s)
    {
        // The result arrives through a callback, so the event loop has to turn until it has run.
        // Network failures come back as nullopt too; a text means that the store failed.
        bool done = false;
        std::optional<QString> error;
        s.refresh([&](std::optional<QString> e) {
            error = std::move(e);
            done = true;
        });
        EXPECT_TRUE(spinUntil([&] { return done; }));
        return error;
    }

    // These counts run on through a whole test and are kept per route, not per gamenet. A test
    // that loops over cases has to compare with the count taken before its own refresh.
    int placeRequests() const { return standin.http().count("GET", QStringLiteral("/gamenets/{id}")); }
    int forecasts() const { return standin.http().count("GET", QStringLiteral("/v1/forecast")); }
    int fallbacks() const { return standin.http().count("GET", QStringLiteral("/weather")); }

    // A place cached as fetched `ageMs` ago.
    void cachePlace(qint64 ageMs, double lat = 10.5)
    {
        // The cached latitude differs from the 35.7 the site gives, so the latitude in a forecast
        // request reveals which of the two places was used.
        store->setMeta(QStringLiteral("wx.place"),
                       QStringLiteral(R"({"name":"Old","city":"قم","address":"","lat":%1,"lon":20.25})").arg(lat));
        store->setMeta(QStringLiteral("wx.place.at"), QString::number(kNow - ageMs));
    }

    // Members are destroyed in reverse order: the store goes before the folder that holds its
    // file, and the clock goes last.
    TestClock clock{kNow};
    QTemporaryDir dir;
    CloudStandin standin;
    std::unique_ptr<BraxStore> store;
};

TEST_F(WeatherServiceTest, FirstRefreshFetchesPlaceAndForecastAndCachesBoth)
{
    standin.setForecast(forecast(18.5, 61));
    auto s = make();
    QSignalSpy changed(s.get(), &WeatherService::changed);
    EXPECT_EQ(refresh(*s), std::nullopt);

    const auto placeRequest = standin.http().lastRequest("GET", QStringLiteral("/gamenets/{id}"));
    ASSERT_TRUE(placeRequest);
    EXPECT_EQ(placeRequest->path, QStringLiteral("/gamenets/a%20b"));
    EXPECT_EQ(placeRequest->headers.value("accept"), "application/json");
    EXPECT_FALSE(placeRequest->headers.contains("authorization"));

    const auto f = standin.http().lastRequest("GET", QStringLiteral("/v1/forecast"));
    ASSERT_TRUE(f);
    // Coordinates are sent with four decimals, so 35.7 becomes 35.7000. The text is compared
    // whole, so a change to the order or the set of fields fails here.
    EXPECT_EQ(f->query.toString(QUrl::FullyDecoded),
              QStringLiteral("latitude=35.7000&longitude=51.4000&current=temperature_2m,apparent_temperature,"
                             "relative_humidity_2m,is_day,precipitation,weather_code,wind_speed_10m"
                             "&daily=sunrise,sunset&timezone=auto&forecast_days=1"));
    EXPECT_EQ(fallbacks(), 0);

    ASSERT_TRUE(s->weather());
    EXPECT_EQ(s->weather()->temp, 18.5);
    EXPECT_EQ(s->weather()->code, 61);
    EXPECT_EQ(s->weather()->city, QStringLiteral("تهران"));
    // Sunrise is kept as minutes after midnight: 06:12 gives 6 * 60 + 12 = 372.
    EXPECT_EQ(s->weather()->sunrise, 6 * 60 + 12);
    EXPECT_EQ(s->weather()->fetchedAt, kNow);
    EXPECT_EQ(changed.count(), 1);

    EXPECT_EQ(store->getMeta(QStringLiteral("wx.place.at")), QString::number(kNow));
    // The row is compared as text, so key order counts as well. A missing address is stored as an
    // empty string.
    EXPECT_EQ(store->getMeta(QStringLiteral("wx.place")),
              QStringLiteral(R"({"name":"Hall","city":"تهران","address":"","lat":35.7,"lon":51.4})"));
    // A new service reads both back.
    auto again = make();
    EXPECT_EQ(again->weather(), s->weather());
    EXPECT_EQ(again->place(), s->place());
}

TEST_F(WeatherServiceTest, PlaceIsAskedForAtMostOnceADay)
{
    struct Case
    {
        const char *name;
        qint64 ageMs;
        int placeStatus; // 0: the stand-in's own answer
        bool asked;
        double lat; // of the place used for the forecast
        const char *storedAt; // instead of the time of ageMs
    };
    // The limit is strict: at exactly 24 hours the cached place still holds. A failed request
    // keeps the old place, so the forecast goes out with 10.5. The last three rows replace the
    // stored time: subtracting the least 64-bit value from now would overflow, and
    // 9223372036854775808 is one more than a qint64 can hold. Each of them must lead to a new
    // request.
    const Case cases[] = {
        {"23 hours old", 23 * kHour, 0, false, 10.5, nullptr},
        {"exactly a day old", 24 * kHour, 0, false, 10.5, nullptr},
        {"25 hours old", 25 * kHour, 0, true, 35.7, nullptr},
        {"25 hours old, the request fails", 25 * kHour, 500, true, 10.5, nullptr},
        {"stored at the least time", 0, 0, true, 35.7, "-9223372036854775808"},
        {"stored before the epoch", 0, 0, true, 35.7, "-5"},
        {"stored past 64 bits", 0, 0, true, 35.7, "9223372036854775808"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        standin.http().clearScripts();
        // The clock stands still between cases, so weather saved by the previous case would count
        // as fresh. No forecast would then be requested, and the latitude check below would read
        // an older request.
        store->db().exec("DELETE FROM meta WHERE k = 'wx.cache'");
        cachePlace(c.ageMs);
        if (c.storedAt)
            store->setMeta(QStringLiteral("wx.place.at"), QString::fromLatin1(c.storedAt));
        if (c.placeStatus)
            standin.http().script("GET", QStringLiteral("/gamenets/{id}"), HttpResponse::empty(c.placeStatus));
        const int before = placeRequests();
        auto s = make();
        EXPECT_EQ(refresh(*s), std::nullopt);
        EXPECT_EQ(placeRequests() - before, c.asked ? 1 : 0);
        const auto f = standin.http().lastRequest("GET", QStringLiteral("/v1/forecast"));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->query.queryItemValue(QStringLiteral("latitude")), QString::number(c.lat, 'f', 4));
    }
}

TEST_F(WeatherServiceTest, ForecastDownFallsBackToTheApiAndBothDownKeepTheOldWeather)
{
    auto s = make();
    standin.setForecast(forecast(12, 3));
    standin.http().script("GET", QStringLiteral("/v1/forecast"), HttpResponse::empty(500));
    EXPECT_EQ(refresh(*s), std::nullopt);
    EXPECT_EQ(forecasts(), 1);
    EXPECT_EQ(fallbacks(), 1);
    const auto fb = standin.http().lastRequest("GET", QStringLiteral("/weather"));
    ASSERT_TRUE(fb);
    EXPECT_EQ(fb->query.toString(), QStringLiteral("lat=35.7000&lon=51.4000"));
    ASSERT_TRUE(s->weather());
    EXPECT_EQ(s->weather()->temp, 12);

    // Ten minutes later the weather is due; both sources fail in their own ways.
    clock.advanceSeconds(601);
    // Both replies have status 200, so the failure lies in the body: one is not JSON, the other is
    // a list where an object is needed.
    standin.http().script("GET", QStringLiteral("/v1/forecast"), HttpResponse::html(200, "<html>busy</html>"));
    standin.http().script("GET", QStringLiteral("/weather"), HttpResponse::json(200, json::array({1, 2})));
    QSignalSpy changed(s.get(), &WeatherService::changed);
    EXPECT_EQ(refresh(*s), std::nullopt);
    EXPECT_EQ(forecasts(), 2);
    EXPECT_EQ(fallbacks(), 2);
    ASSERT_TRUE(s->weather());
    EXPECT_EQ(s->weather()->temp, 12);
    // The fetch time stays that of the last success, so a failed attempt does not make the old
    // weather look fresh. Listeners are notified even so.
    EXPECT_EQ(s->weather()->fetchedAt, kNow);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(WeatherServiceTest, WeatherIsFetchedAgainOnlyWhenOlderThanTenMinutes)
{
    auto s = make();
    EXPECT_EQ(refresh(*s), std::nullopt);
    clock.advanceSeconds(599);
    QSignalSpy changed(s.get(), &WeatherService::changed);
    EXPECT_EQ(refresh(*s), std::nullopt);
    EXPECT_EQ(forecasts(), 1);
    EXPECT_EQ(changed.count(), 1); // notified all the same
    // 599 + 2 = 601 seconds, just past the limit of 600. The place is far younger than a day, so
    // it is not asked for again.
    clock.advanceSeconds(2);
    EXPECT_EQ(refresh(*s), std::nullopt);
    EXPECT_EQ(forecasts(), 2);
    EXPECT_EQ(placeRequests(), 1);
}

TEST_F(WeatherServiceTest, WithoutAPlaceNothingIsFetchedButListenersHear)
{
    auto s = make(QStringLiteral("nowhere"));
    QSignalSpy changed(s.get(), &WeatherService::changed);
    EXPECT_EQ(refresh(*s), std::nullopt);
    EXPECT_EQ(placeRequests(), 1);
    EXPECT_EQ(forecasts() + fallbacks(), 0);
    EXPECT_FALSE(s->weather());
    EXPECT_EQ(changed.count(), 1);
    // A place without coordinates leaves no fetch time behind.
    EXPECT_EQ(store->getMeta(QStringLiteral("wx.place.at")), std::nullopt);
}

TEST_F(WeatherServiceTest, WithoutPersistNothingIsWrittenButTheCacheIsRead)
{
    // Both rows are overdue, the place at 25 hours and the weather with a time of 0, so the
    // refresh replaces both in memory while the stored rows must keep their old text.
    cachePlace(25 * kHour);
    store->setMeta(QStringLiteral("wx.cache"), QStringLiteral(R"({"t":4,"c":71,"d":false,"p":0,"w":0,"at":0})"));
    auto s = make(QStringLiteral("a b"), false);
    ASSERT_TRUE(s->weather());
    EXPECT_EQ(s->weather()->code, 71);
    ASSERT_TRUE(s->place());
    EXPECT_EQ(s->place()->city, QStringLiteral("قم"));
    EXPECT_EQ(refresh(*s), std::nullopt);
    EXPECT_EQ(s->place()->city, QStringLiteral("تهران"));
    EXPECT_NE(s->weather()->code, 71);
    EXPECT_EQ(store->getMeta(QStringLiteral("wx.place.at")), QString::number(kNow - 25 * kHour));
    EXPECT_EQ(store->getMeta(QStringLiteral("wx.cache")), QStringLiteral(R"({"t":4,"c":71,"d":false,"p":0,"w":0,"at":0})"));
}

TEST_F(WeatherServiceTest, UnreadableCachesAreEmpty)
{
    struct Case
    {
        const char *name;
        const char *cache;
        const char *place;
        bool weather;
        bool hasPlace;
    };
    // The two caches are judged separately: weather that is a list, or whose time of 9e18 fits 64
    // bits but no calendar date, is dropped while the place beside it is still read. Coordinates
    // of 0, 0 count as no place.
    const Case cases[] = {
        {"broken weather also skips the place", "{bad", nullptr, false, false},
        {"weather of the wrong shape", R"([1])", R"({"lat":1,"lon":2})", false, true},
        {"time beyond any date", R"({"t":1,"c":0,"at":9e18})", R"({"lat":1,"lon":2})", false, true},
        {"place without coordinates", nullptr, R"({"name":"x"})", false, false},
        {"place at 0, 0", nullptr, R"({"lat":0,"lon":0})", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store->db().exec("DELETE FROM meta WHERE k LIKE 'wx.%'");
        if (c.cache)
            store->setMeta(QStringLiteral("wx.cache"), QString::fromUtf8(c.cache));
        if (c.place)
            store->setMeta(QStringLiteral("wx.place"), QString::fromUtf8(c.place));
        auto s = make();
        EXPECT_EQ(s->weather().has_value(), c.weather);
        EXPECT_EQ(s->place().has_value(), c.hasPlace);
    }
}

TEST_F(WeatherServiceTest, DisposeDuringARefreshLeavesTheStoreAloneAndStaysSilent)
{
    auto s = make();
    // The delay keeps the forecast on its way while the service is disposed of and the store
    // closed. The 300 ms wait below outlasts these 150 ms, so a late answer would have time to
    // show itself.
    standin.http().setDelay("GET", QStringLiteral("/v1/forecast"), 150);
    QSignalSpy changed(s.get(), &WeatherService::changed);
    s->start();
    ASSERT_TRUE(spinUntil([&] { return forecasts() == 1; }));
    s->dispose();
    EXPECT_FALSE(s->timerActive());
    store->close();
    QTest::qWait(300);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(s->weather());
    // Later calls do nothing.
    s->start();
    EXPECT_FALSE(s->timerActive());
    // The callback still runs after dispose, or this wait would time out. It reports no error
    // although the store is closed.
    EXPECT_EQ(refresh(*s), std::nullopt);
    EXPECT_EQ(forecasts(), 1);
}

TEST_F(WeatherServiceTest, AStoreFailureEndsTheRefreshAndReachesTheCaller)
{
    auto s = make();
    // The store is closed after make because the constructor reads from it. The refresh then fails
    // before any request is sent, yet it still clears busy and notifies listeners.
    store->close();
    QSignalSpy changed(s.get(), &WeatherService::changed);
    EXPECT_NE(refresh(*s), std::nullopt);
    EXPECT_FALSE(s->busy());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(placeRequests(), 0);
}

TEST_F(WeatherServiceTest, StartRefreshesAtOnceAndThenOnItsTimer)
{
    auto s = make();
    s->setTiming({.interval = std::chrono::milliseconds(60), .requestTimeout = std::chrono::seconds(12)});
    s->start();
    EXPECT_TRUE(s->busy());
    // Waiting for busy to clear as well keeps the clock from moving in the middle of a refresh.
    // Ticks before the jump find the weather fresh and leave the count at 1.
    ASSERT_TRUE(spinUntil([&] { return forecasts() == 1 && !s->busy(); }));
    // Each tick refreshes; with the weather older than ten minutes each fetches it.
    clock.advanceSeconds(700);
    ASSERT_TRUE(spinUntil([&] { return forecasts() == 2 && !s->busy(); }));
    // Starting again cancels the earlier timer and refreshes at once.
    clock.advanceSeconds(700);
    s->start();
    EXPECT_TRUE(s->timerActive());
    ASSERT_TRUE(spinUntil([&] { return forecasts() == 3; }));
    s->dispose();
    clock.advanceSeconds(700);
    // 150 ms is more than two intervals of 60 ms, and the weather is overdue again, so a timer
    // left running would raise the count.
    QTest::qWait(150);
    EXPECT_EQ(forecasts(), 3);
}

} // namespace
