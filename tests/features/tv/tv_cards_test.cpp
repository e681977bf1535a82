/*
 * Checks the pure text, colour and pulse functions of two TV widgets through static calls, so no
 * widget or window is built. A WeatherInfo goes in, and a details line, a temperature text and a
 * glow colour come out; the badge's pulse depends on a time in seconds alone. Expected texts carry
 * Persian digits.
 */
#include "features/tv/tv_live_badge.h"
#include "features/tv/tv_weather_card.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(TvWeatherCard, DetailsLineHoldsWhatThereIs)
{
    struct Case
    {
        const char *name;
        const char *city;
        std::optional<double> feels;
        std::optional<int> humidity;
        double wind;
        const char *details;
    };
    const Case cases[] = {
        {"everything", "تهران", 16.6, 40, 12.4,
         "تهران، حس ۱۷°، رطوبت ۴۰٪، باد ۱۲ کم\u200cبر\u200cساعت"},
        {"only the city: no feels, no humidity, a wind below 1", "تهران", std::nullopt, std::nullopt, 0.6, "تهران"},
        {"nothing at all", "", std::nullopt, std::nullopt, 0.6, ""},
        {"a wind of exactly 1", "", std::nullopt, std::nullopt, 1.0, "باد ۱ کم\u200cبر\u200cساعت"},
        {"cold feels-like", "", -3.6, std::nullopt, 0, "حس -۴°"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WeatherInfo wx;
        wx.city = u8(c.city);
        wx.feelsLike = c.feels;
        wx.humidity = c.humidity;
        wx.wind = c.wind;
        EXPECT_EQ(TvWeatherCard::detailsOf(wx), u8(c.details));
    }
}

TEST(TvWeatherCard, TemperatureAndGlow)
{
    WeatherInfo wx;
    wx.temp = 18.5;
    // Halves round away from zero, so 18.5 gives 19; -0.4 rounds to zero and must not keep its
    // minus sign.
    EXPECT_EQ(TvWeatherCard::temperatureOf(wx), u8("۱۹°"));
    wx.temp = -0.4;
    EXPECT_EQ(TvWeatherCard::temperatureOf(wx), u8("۰°"));
    wx.isDay = true;
    EXPECT_EQ(TvWeatherCard::glowOf(wx).rgba(), 0xFFFBBF24u);
    wx.isDay = false;
    EXPECT_EQ(TvWeatherCard::glowOf(wx).rgba(), 0xFF93C5FDu);
}

TEST(TvLiveBadge, PulsesAboutEveryOnePointSixSeconds)
{
    EXPECT_DOUBLE_EQ(TvLiveBadge::pulseOf(0), 0.5);
    // At an angular speed of 4 a cycle lasts 2π/4, about 1.57 s. The wave starts at its middle,
    // 0.5, and a quarter cycle later, at π/8, reaches its top of 1.
    const double period = 2 * M_PI / 4;
    EXPECT_NEAR(period, 1.57, 0.01);
    for (const double t : {0.3, 1.1, 7.77})
        EXPECT_NEAR(TvLiveBadge::pulseOf(t), TvLiveBadge::pulseOf(t + period), 1e-9);
    EXPECT_NEAR(TvLiveBadge::pulseOf(M_PI / 8), 1.0, 1e-12);
}
