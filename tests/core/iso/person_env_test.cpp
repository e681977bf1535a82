/*
 * Checks two inputs of the drawn hall that must be repeatable: the people, derived from a seed and
 * a seat, and the environment, derived from a weather report and a given time. IsoEnv::fromWeather
 * takes daylight, sky, rain and cloud from the report when it is recent enough and from a fixed
 * day otherwise. IsoEnv::fromWeatherService must give the same result for the report the service
 * holds. The time is passed in, so no result here hangs on the real clock.
 */
#include "core/iso/iso_env.h"
#include "core/iso/iso_scene.h"
#include "core/iso/person.h"
#include "core/weather_service.h"

#include "iso_layout_fixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

QDateTime at(int h, int m)
{
    return QDateTime(QDate(2026, 3, 10), QTime(h, m));
}

// Sunrise and sunset are minutes after midnight, here 06:00 and 18:00. That is half an hour
// earlier than the fixed day at both ends, which lets a test tell from daylight alone which of the
// two was used.
WeatherInfo report(int code, const QDateTime &fetched)
{
    WeatherInfo w;
    w.code = code;
    w.sunrise = 6 * 60;
    w.sunset = 18 * 60;
    w.fetchedAt = fetched.toMSecsSinceEpoch();
    return w;
}

} // namespace

TEST(Person, IsStablePerSeedAndSeatsDiffer)
{
    // Zero, a negative seed and the largest qint64 are included so that the mixing of the seed has
    // to cope with sign and overflow.
    for (qint64 seed : {qint64(0), qint64(1), qint64(77), qint64(123456789), qint64(-5), qint64(LLONG_MAX)}) {
        SCOPED_TRACE(seed);
        const Person a = Person::seeded(seed, 0);
        EXPECT_EQ(a, Person::seeded(seed, 0));
        EXPECT_NE(a.style, Person::seeded(seed, 1).style);
        EXPECT_GE(a.phase, 0);
        EXPECT_LE(a.phase, 6.27);
        EXPECT_EQ(a.skin >> 24, 0xFFu);
    }
    // 200 seeds must hit every shirt colour and no others: a colour the seeds never reach, or one
    // added to the choice, changes the count of 8.
    std::set<quint32> shirts;
    for (int seed = 0; seed < 200; ++seed)
        shirts.insert(Person::seeded(seed, 0).shirt);
    EXPECT_EQ(shirts.size(), 8u);

    // The seed and seat depend on the placed entry: a cashier with item id 4 is seed 31 at seat 0,
    // an office with its id left at the default is seed 10 at seat 1.
    IsoPlaced cashier;
    cashier.itemId = 4;
    cashier.kind = ItemKind::cashier;
    EXPECT_EQ(Person::forPlaced(cashier), Person::seeded(31, 0));
    IsoPlaced office;
    office.kind = ItemKind::office;
    EXPECT_EQ(Person::forPlaced(office), Person::seeded(10, 1));
}

TEST(IsoEnv, DaylightRampsAroundSunriseAndSunset)
{
    struct Case
    {
        int h, m;
        double daylight;
    };
    // Daylight is 0.5 at 06:30 and at 18:30. It is already 0 at 23 minutes outside (06:07, 18:53),
    // while 06:08, 22 minutes before, must still be above 0.
    const Case cases[] = {{12, 0, 1}, {6, 30, 0.5}, {6, 7, 0}, {3, 0, 0}, {18, 53, 0}, {23, 59, 0}, {18, 30, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << ":" << c.m);
        const IsoEnv env = IsoEnv::fromWeather(std::nullopt, at(c.h, c.m));
        EXPECT_NEAR(env.daylight, c.daylight, 1e-12);
        EXPECT_EQ(env.sky, Sky::clear);
        EXPECT_EQ(env.rain, 0.6);
        EXPECT_EQ(env.cloud, 0.2);
    }
    EXPECT_GT(IsoEnv::fromWeather(std::nullopt, at(6, 8)).daylight, 0);
}

TEST(IsoEnv, FollowsAFreshReport)
{
    const QDateTime now = at(12, 0);
    struct Case
    {
        int code;
        Sky sky;
        double rain, cloud;
    };
    const Case cases[] = {
        {0, Sky::clear, 0, 0.1},   {2, Sky::clear, 0, 0.4},  {3, Sky::cloudy, 0, 0.8}, {45, Sky::fog, 0, 0.8},
        {51, Sky::rain, 0.3, 0.9}, {61, Sky::rain, 0.6, 0.9}, {65, Sky::rain, 1.0, 0.9}, {71, Sky::snow, 0.6, 0.9},
        {95, Sky::storm, 0.9, 0.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        WeatherInfo w = report(c.code, now.addSecs(-3600));
        ASSERT_EQ(static_cast<int>(c.sky) >= 0, true);
        const IsoEnv env = IsoEnv::fromWeather(w, now);
        EXPECT_EQ(env.sky, c.sky) << toText(env.sky).toStdString();
        EXPECT_EQ(env.rain, c.rain);
        EXPECT_EQ(env.cloud, c.cloud);
    }
    // The report's own sunrise: 06:00 is half light, 06:30 full.
    EXPECT_NEAR(IsoEnv::fromWeather(report(0, at(5, 0)), at(6, 0)).daylight, 0.5, 1e-12);
    EXPECT_NEAR(IsoEnv::fromWeather(report(0, at(5, 0)), at(6, 30)).daylight, 1, 1e-12);
    // Without sunrise and sunset: the day flag, no ramp.
    WeatherInfo flag = report(0, at(11, 0));
    // One missing time is enough to drop the ramp: here sunset is still set, yet noon is dark
    // because isDay is false. Below, sunrise is set and sunset is missing, and isDay again
    // decides.
    flag.sunrise.reset();
    flag.isDay = false;
    EXPECT_EQ(IsoEnv::fromWeather(flag, at(12, 0)).daylight, 0);
    flag.isDay = true;
    flag.sunset.reset();
    flag.sunrise = 300;
    EXPECT_EQ(IsoEnv::fromWeather(flag, at(8, 0)).daylight, 1);
}

TEST(IsoEnv, IgnoresStaleAndFarAheadReports)
{
    struct Case
    {
        const char *name;
        qint64 ageSecs;
        bool used;
    };
    // Six hours is the last age still accepted, and one second more is too old. A negative age is
    // a report from ahead of now, as after a clock change; 5 hours ahead passes and 7 does not.
    const Case cases[] = {
        {"5 h old", 5 * 3600, true},           {"6 h old", 6 * 3600, true},
        {"6 h 1 s old", 6 * 3600 + 1, false},  {"2 days old", 48 * 3600, false},
        {"5 h ahead", -5 * 3600, true},        {"7 h ahead", -7 * 3600, false},
    };
    // 06:15 lies between the two sunrises: 15 minutes after the report's, so above 0.5, and 15
    // minutes before the fixed one, so below it.
    const QDateTime now = at(6, 15);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const IsoEnv env = IsoEnv::fromWeather(report(95, now.addSecs(-c.ageSecs)), now);
        EXPECT_EQ(env.sky, c.used ? Sky::storm : Sky::clear);
        // The fixed day starts at 06:30; the report's at 06:00.
        EXPECT_EQ(env.daylight > 0.5, c.used);
    }
}

TEST(IsoEnv, ReadsTheWeatherServicesReport)
{
    const QDateTime now = at(12, 0);
    LayoutStore ls;
    {
        // Nothing cached yet: the fixed day.
        const WeatherService none(QStringLiteral("g1"), *ls.store, false);
        EXPECT_EQ(IsoEnv::fromWeatherService(none, now), IsoEnv::fromWeather(std::nullopt, now));
    }
    ls.store->setMeta(QStringLiteral("wx.cache"),
                      QString::fromStdString(report(71, now.addSecs(-600)).toJson().dump()));
    // Built after the cache entry is written, with the same store, so the report comes from
    // wx.cache.
    const WeatherService service(QStringLiteral("g1"), *ls.store, false);
    ASSERT_TRUE(service.weather());
    const IsoEnv env = IsoEnv::fromWeatherService(service, now);
    EXPECT_EQ(env.sky, Sky::snow);
    EXPECT_EQ(env, IsoEnv::fromWeather(service.weather(), now));
}
