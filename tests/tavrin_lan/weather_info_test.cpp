/*
 * Checks the weather record from its sources to the words shown: it is read from the link's short
 * JSON form or from an Open-Meteo response, written back, tested for age, and turned into a kind,
 * a label and a tagline. Temperature, code and fetch time are required, and a bad one rejects the
 * whole reading, while other bad fields are clamped, dropped or defaulted. The kind follows from
 * the code, and the tagline also depends on day or night, the hour and, for clear days, the
 * temperature.
 */
#include "tavrin_lan/weather_info.h"

#include "support/test_clock.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// The text must be valid JSON, since parse() throws otherwise. An empty result therefore means
// that fromJson refused the content.
std::optional<WeatherInfo> read(const char *json)
{
    return WeatherInfo::fromJson(Json::parse(json));
}

// Sets just the members that the label and tagline tests vary, and leaves the rest at their
// defaults.
WeatherInfo withCode(int code, bool day = true, double temp = 20)
{
    WeatherInfo w;
    w.code = code;
    w.isDay = day;
    w.temp = temp;
    return w;
}

QDateTime at(int hour)
{
    return QDateTime(QDate(2025, 6, 1), QTime(hour, 0));
}

} // namespace

TEST(WeatherInfo, ReadingAndRanges)
{
    EXPECT_FALSE(read(R"({"t":81,"c":0,"at":0})"));
    EXPECT_FALSE(read(R"({"t":-80.01,"c":0,"at":0})"));
    // -80 degrees and code 99 are still inside their ranges, while -80.01 and 100 are not.
    EXPECT_TRUE(read(R"({"t":-80,"c":99,"at":0})"));
    EXPECT_FALSE(read(R"({"t":20,"c":100,"at":0})"));
    EXPECT_FALSE(read(R"({"t":20,"c":-1,"at":0})"));
    // A fractional code is cut to 2, not rounded to 3.
    EXPECT_EQ(read(R"({"t":20,"c":2.9,"at":0})")->code, 2);
    // A number written as text is not converted, and since the temperature is required the whole
    // reading fails.
    EXPECT_FALSE(read(R"({"t":"20","c":2,"at":0})"));
    EXPECT_FALSE(read(R"({"t":20,"c":2})"));
    EXPECT_FALSE(read(R"([20,2,0])"));
    // A time beyond the representable range is unreadable.
    EXPECT_TRUE(read(R"({"t":20,"c":2,"at":8640000000000000})"));
    EXPECT_FALSE(read(R"({"t":20,"c":2,"at":8640000000000001})"));
    EXPECT_FALSE(read(R"({"t":20,"c":2,"at":-1e300})"));

    // Rain and wind outside their ranges are clamped, so 900 becomes 500 and 401 becomes 400.
    // Humidity, sunrise and felt temperature are dropped instead, so 101, 1440 and 91 read as
    // absent. Fractions are cut, as in 1439.9 to 1439. A "d" of 0 is not a boolean and leaves the
    // default, day.
    const struct {
        const char *json;
        double precip, wind;
        std::optional<int> humidity, sunrise;
        std::optional<double> feels;
        bool day;
    } cases[] = {
        {R"({"t":1,"c":0,"at":0,"p":900,"w":-4})", 500, 0, {}, {}, {}, true},
        {R"({"t":1,"c":0,"at":0,"p":-3,"w":401})", 0, 400, {}, {}, {}, true},
        {R"({"t":1,"c":0,"at":0,"h":101,"sr":1440,"f":91})", 0, 0, {}, {}, {}, true},
        {R"({"t":1,"c":0,"at":0,"h":100,"sr":1439.9,"f":-90,"d":0})", 0, 0, 100, 1439, -90.0, true},
        {R"({"t":1,"c":0,"at":0,"h":55.5,"sr":-1,"d":false})", 0, 0, 55, {}, {}, false},
        {R"({"t":1,"c":0,"at":0,"d":null,"p":"3"})", 0, 0, {}, {}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto w = read(c.json);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->precip, c.precip);
        EXPECT_EQ(w->wind, c.wind);
        EXPECT_EQ(w->humidity, c.humidity);
        EXPECT_EQ(w->sunrise, c.sunrise);
        EXPECT_EQ(w->feelsLike, c.feels);
        EXPECT_EQ(w->isDay, c.day);
    }
}

TEST(WeatherInfo, CityAndJsonRoundTrip)
{
    Json j = Json::parse(R"({"t":21,"c":3,"at":1748750400123})");
    // Spaces are trimmed before the cut to 40 characters. Cutting first would leave two spaces and
    // only 38 letters.
    j["city"] = "  " + std::string(50, 'c') + "  ";
    EXPECT_EQ(WeatherInfo::fromJson(j)->city, QString(40, u'c'));
    // A city that is not text reads as empty without failing the reading, and an empty city is
    // left out when writing.
    j["city"] = 12;
    const auto noCity = WeatherInfo::fromJson(j);
    EXPECT_EQ(noCity->city, QString());
    EXPECT_FALSE(noCity->toJson().contains("city"));
    // The temperature is stored as a double, so 21 is written back as 21.0. Optional members
    // without a value are left out, not written as null.
    EXPECT_EQ(noCity->toJson().dump(), R"({"t":21.0,"c":3,"d":true,"p":0.0,"w":0.0,"at":1748750400123})");

    // Fills in the optional members too, so the round trip covers each key that toJson can write.
    WeatherInfo full;
    full.temp = 31.4;
    full.feelsLike = 33.25;
    full.code = 61;
    full.isDay = false;
    full.precip = 1.2;
    full.wind = 14.8;
    full.humidity = 40;
    full.sunrise = 347;
    full.sunset = 1211;
    full.city = QStringLiteral("تهران");
    full.fetchedAt = 1748750400123;
    EXPECT_EQ(full.toJson().dump(),
              R"({"t":31.4,"f":33.25,"c":61,"d":false,"p":1.2,"w":14.8,"h":40,"sr":347,"ss":1211,"city":"تهران","at":1748750400123})");
    EXPECT_EQ(WeatherInfo::fromJson(full.toJson()), full);
}

TEST(WeatherInfo, FromOpenMeteo)
{
    // Fixes the current time before the response is read, because fetchedAt comes from the clock
    // and not from the response.
    TestClock clock(1748750400000);
    const Json response = Json::parse(R"({
        "current":{"temperature_2m":27.3,"apparent_temperature":29,"weather_code":2,"is_day":0,
                   "precipitation":0,"wind_speed_10m":11.2,"relative_humidity_2m":38},
        "daily":{"sunrise":["2025-06-01T05:47","2025-06-02T05:46"],"sunset":["2025-06-01T20:12"]}})");
    const auto w = WeatherInfo::fromOpenMeteo(response, QStringLiteral("اصفهان"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->temp, 27.3);
    EXPECT_EQ(w->feelsLike, 29.0);
    EXPECT_EQ(w->code, 2);
    EXPECT_FALSE(w->isDay);
    EXPECT_EQ(w->wind, 11.2);
    EXPECT_EQ(w->humidity, 38);
    // The first day in the list counts: 05:47 is 5 * 60 + 47 = 347, where the second day's 05:46
    // would give 346.
    EXPECT_EQ(w->sunrise, 347);
    EXPECT_EQ(w->sunset, 1212);
    EXPECT_EQ(w->city, QStringLiteral("اصفهان"));
    EXPECT_EQ(w->fetchedAt, 1748750400000);

    // An empty list and a bare string both leave the sun time absent, and a missing is_day means
    // day. None of these rejects the reading.
    Json r = response;
    r["current"].erase("is_day");
    r["daily"]["sunrise"] = Json::array();
    r["daily"]["sunset"] = "2025-06-01T20:12";
    const auto day = WeatherInfo::fromOpenMeteo(r, QString());
    ASSERT_TRUE(day);
    EXPECT_TRUE(day->isDay);
    EXPECT_FALSE(day->sunrise);
    EXPECT_FALSE(day->sunset);
    EXPECT_EQ(day->city, QString());

    // The range check of the short form applies here as well, so 95 degrees is refused.
    r["current"]["temperature_2m"] = 95;
    EXPECT_FALSE(WeatherInfo::fromOpenMeteo(r, QString()));
    // The weather code is missing, and without it there is no reading.
    EXPECT_FALSE(WeatherInfo::fromOpenMeteo(Json::parse(R"({"current":{"temperature_2m":20}})"), QString()));
    EXPECT_FALSE(WeatherInfo::fromOpenMeteo(Json::parse(R"({"current":[]})"), QString()));
    EXPECT_FALSE(WeatherInfo::fromOpenMeteo(Json::parse(R"("x")"), QString()));
}

TEST(WeatherInfo, MinuteOf)
{
    // The result is the minute of the day, so 23:59:30 gives 23 * 60 + 59 = 1439 and the seconds
    // are ignored. Hours end at 23 and minutes at 59, each with exactly two digits. "-1" is two
    // characters wide and would pass an integer parser, so the digits themselves have to be
    // checked.
    const struct {
        const char *json;
        std::optional<int> minute;
    } cases[] = {
        {R"("2025-06-01T05:47")", 347},
        {R"("2025-06-01T23:59:30")", 1439},
        {R"("2025-06-01T00:00")", 0},
        {R"("2025-06-01T24:00")", std::nullopt},
        {R"("2025-06-01T05:60")", std::nullopt},
        {R"("2025-06-01T5:47")", std::nullopt},
        {R"("2025-06-01T-1:47")", std::nullopt},
        {R"("2025-06-01T05:4")", std::nullopt},
        {R"(347)", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(WeatherInfo::minuteOf(Json::parse(c.json)), c.minute);
    }
}

TEST(WeatherInfo, Freshness)
{
    WeatherInfo w;
    w.fetchedAt = 1'000'000'000'000;
    const qint64 threeHours = 3 * 3600 * 1000;
    // The limit itself still counts as fresh, and one millisecond more does not.
    EXPECT_TRUE(w.isFresh(w.fetchedAt + threeHours));
    EXPECT_FALSE(w.isFresh(w.fetchedAt + threeHours + 1));
    // A fetch time ahead of the clock is allowed within the same distance, so a clock set back a
    // little does not discard the reading.
    EXPECT_TRUE(w.isFresh(w.fetchedAt - 10 * 60 * 1000));
    EXPECT_FALSE(w.isFresh(w.fetchedAt - threeHours - 1));
    // The second argument replaces the default limit of three hours, here with ten minutes.
    EXPECT_TRUE(w.isFresh(w.fetchedAt + 600'000, 600'000));
    EXPECT_FALSE(w.isFresh(w.fetchedAt + 600'001, 600'000));
}

TEST(WeatherInfo, KindsAndLabels)
{
    // Neighbouring codes can differ in strength: 64 and 66 are rain, 65 and 67 heavy rain. Codes
    // without a kind of their own, such as 4, 58 and 90, fall back to cloudy.
    const struct {
        int code;
        WxKind kind;
        const char *label;
    } cases[] = {
        {0, WxKind::clear, "آفتابی"},     {1, WxKind::clear, "آفتابی"},
        {2, WxKind::partly, "کمی ابری"},  {3, WxKind::cloudy, "ابری"},
        {45, WxKind::fog, "مهآلود"},      {48, WxKind::fog, "مهآلود"},
        {51, WxKind::drizzle, "نمنم باران"}, {57, WxKind::drizzle, "نمنم باران"},
        {61, WxKind::rain, "بارانی"},     {64, WxKind::rain, "بارانی"},
        {65, WxKind::heavyRain, "باران شدید"}, {66, WxKind::rain, "بارانی"},
        {67, WxKind::heavyRain, "باران شدید"}, {80, WxKind::rain, "بارانی"},
        {81, WxKind::rain, "بارانی"},     {82, WxKind::heavyRain, "باران شدید"},
        {71, WxKind::snow, "برفی"},       {77, WxKind::snow, "برفی"},
        {85, WxKind::snow, "برفی"},       {86, WxKind::snow, "برفی"},
        {95, WxKind::thunder, "رعدوبرق"}, {99, WxKind::thunder, "رعدوبرق"},
        {4, WxKind::cloudy, "ابری"},      {58, WxKind::cloudy, "ابری"},
        {90, WxKind::cloudy, "ابری"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(withCode(c.code).kind(), c.kind);
        EXPECT_EQ(withCode(c.code).label(), QString::fromUtf8(c.label));
    }
    // A clear sky has its own label at night, since the daytime word speaks of sunshine.
    EXPECT_EQ(withCode(0, false).label(), QStringLiteral("آسمان صاف"));
}

TEST(WeatherInfo, Taglines)
{
    // Index (code + hour) mod 3; clear days by temperature.
    EXPECT_EQ(withCode(0, true, 30).tagline(at(21)),
              QStringLiteral("هوا آفتابی و گرمه؛ یه نوشیدنی خنک بزن و راند بعدی رو ببر!"));
    EXPECT_EQ(withCode(0, true, 30).tagline(at(22)), QStringLiteral("آفتاب بیرونه، اما بهترین بازی اینجاست."));
    // The clear day cases sit on the edges of the temperature bands. 36 and 28 belong to the
    // warmer band, with 35.9 and 27.9 just below them, while 14 and 6 belong to the colder one,
    // with 14.1 and 6.1 just above. At night the temperature plays no part, so 40 degrees still
    // gives a night line. In the last row (90 + 22) mod 3 = 1 picks the second cloudy line.
    const struct {
        int code;
        bool day;
        double temp;
        int hour;
        const char *line;
    } cases[] = {
        {0, true, 36, 0, "هوا خیلی گرمه؛ کولر سالن روشنه، بازی کن و خنک بمون."},
        {0, true, 35.9, 0, "هوا آفتابی و گرمه؛ یه نوشیدنی خنک بزن و راند بعدی رو ببر!"},
        {0, true, 28, 2, "روز آفتابی و گرم؛ سایهٔ گیمنت از همهجا بهتره."},
        {1, true, 27.9, 0, "روز قشنگیه؛ یه راند خوب بازی میچسبه."},
        {0, true, 14.1, 0, "هوا آفتابی و دلپذیره؛ سیستم آزاد منتظرته."},
        {0, true, 14, 0, "هوا خنک و آفتابیه؛ انرژی بازی کردن کامله."},
        {0, true, 6.1, 2, "هوا عالیه؛ اما سیستم خالی عالیتره!"},
        {0, true, 6, 0, "آسمون صافه ولی سرده؛ گرم بشین پای سیستم."},
        {0, true, -20, 1, "هوا یخزدهست؛ بازی داغترین پیشنهاد روزه."},
        {0, false, 40, 2, "ماه بالاست و سرورها بیدار؛ بزن بریم!"},
        {2, false, 20, 1, "آسمون ابریه؛ شبِ مناسبی برای بازی طولانی."},
        {3, true, 20, 0, "هوا ابریه؛ بهانهٔ خوبی برای یه راند اضافه."},
        {45, true, 20, 0, "هوا مهآلوده؛ بیرون کمدیده، اینجا همهچی واضحه."},
        {51, true, 20, 0, "بارون میباره؛ چه بهتر که توی گیمنتی و خیس نمیشی!"},
        {61, false, 20, 0, "صدای بارون و کلیک موس؛ ترکیب بینظیر."},
        {65, true, 20, 1, "بارون شدیده؛ بیرون نرو، راند بعدی منتظرته!"},
        {71, true, 20, 0, "زمستونه؛ لیوان چای، کنترلر و یه راند دیگه."},
        {95, true, 20, 0, "بیرون طوفانیه، اینجا فقط ضربان قلب بازیه!"},
        {90, true, 20, 22, "آفتاب پشت ابره، ولی بازی همینجا جریان داره."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(withCode(c.code, c.day, c.temp).tagline(at(c.hour)), QString::fromUtf8(c.line));
    }
}
