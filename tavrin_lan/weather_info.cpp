/*
 * Reads weather from two JSON shapes, the compact one and an Open-Meteo response, and turns it
 * into a label and an invitation line. fromOpenMeteo rewrites the response into the compact form
 * and hands it to fromJson, so the limits are checked in one place. The readers return nothing on
 * failure and let no exception out. The text side starts at kind(), which folds the weather code
 * into a few groups; label() words that group, and tagline() also weighs the hour and, on a clear
 * day, the temperature.
 */
#include "tavrin_lan/weather_info.h"

#include "base/clock.h"
#include "tavrin_lan/json_read.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace JsonRead;

// 100,000,000 days of 86,400,000 ms, far below the qint64 limit of about 9.2e18, so a time that
// passes the check fits fetchedAt.
constexpr double kMaxEpochMs = 8640000000000000.0;

// Rows by case, each with the lines of index 0, 1 and 2.
const char16_t *const kTaglines[][3] = {
    {u"رعدوبرق بیرونه؛ رعدوبرق اصلی توی بازیهاست. بیا تو!", u"آسمون داره غرش میکنه؛ یه راند امن اینجا بهتره.", u"بیرون طوفانیه، اینجا فقط ضربان قلب بازیه!"}, // thunder
    {u"برف میباره؛ بازی داغ توی هوای سرد حال میده!", u"بیرون یخبندونه، اینجا ۶۰ فریم گرمه.", u"زمستونه؛ لیوان چای، کنترلر و یه راند دیگه."}, // snow
    {u"بارون شدیده؛ بیرون نرو، راند بعدی منتظرته!", u"سیل بیرونه، سیستم گرم و خشک اینجاست.", u"امروز روز گیمنته؛ بارونو بذار برای بیرون."}, // heavyRain
    {u"بارون میباره؛ چه بهتر که توی گیمنتی و خیس نمیشی!", u"صدای بارون و کلیک موس؛ ترکیب بینظیر.", u"هوا بارونیه، حال یه بازی دونفرهست."}, // rain
    {u"هوا مهآلوده؛ بیرون کمدیده، اینجا همهچی واضحه.", u"مه گرفته؛ فقط مینیمپ بازی خوب جواب میده.", u"بیرون مه، توی گیمنت دید ۱۰۰٪."}, // fog
    {u"آسمون ابریه؛ شبِ مناسبی برای بازی طولانی.", u"ستارهها پشت ابرن، اما صفحهها روشنن.", u"شب ابری و یه راند آروم، چه حالی!"}, // cloudyNight
    {u"هوا ابریه؛ بهانهٔ خوبی برای یه راند اضافه.", u"آفتاب پشت ابره، ولی بازی همینجا جریان داره.", u"هوا دلانگیزه؛ سیستم آزاد پیدا کن و شروع کن."}, // cloudyDay
    {u"آسمون شب صافه؛ وقت بازی شبانهست!", u"شب آرومیه؛ صدای هدفون بلندتر.", u"ماه بالاست و سرورها بیدار؛ بزن بریم!"}, // clearNight
    {u"هوا خیلی گرمه؛ کولر سالن روشنه، بازی کن و خنک بمون.", u"آفتاب سوزانه؛ اینجا خنکترین جای شهره.", u"گرمای بیرونو فراموش کن؛ داخل سالن تو لِوِل خنکی."}, // clearHot
    {u"هوا آفتابی و گرمه؛ یه نوشیدنی خنک بزن و راند بعدی رو ببر!", u"آفتاب بیرونه، اما بهترین بازی اینجاست.", u"روز آفتابی و گرم؛ سایهٔ گیمنت از همهجا بهتره."}, // clearWarm
    {u"آسمون صافه ولی سرده؛ گرم بشین پای سیستم.", u"هوا یخزدهست؛ بازی داغترین پیشنهاد روزه.", u"آفتاب هست اما سرما بیداد میکنه؛ بیا تو."}, // clearCold
    {u"هوا آفتابی و دلپذیره؛ سیستم آزاد منتظرته.", u"روز قشنگیه؛ یه راند خوب بازی میچسبه.", u"آسمون صافه، پینگ هم باید صاف باشه!"}, // clearMild
    {u"هوا خنک و آفتابیه؛ انرژی بازی کردن کامله.", u"روز آفتابی و خنک؛ وقت یه رقابت جدی.", u"هوا عالیه؛ اما سیستم خالی عالیتره!"}, // clearCool
};

// Each value is a row number of kTaglines, so both lists must keep the same order and length; a
// row inserted in just one of them shifts the lines of later cases.
enum TaglineCase {
    Thunder, Snow, HeavyRain, RainOrDrizzle, Fog, CloudyNight, CloudyDay, ClearNight,
    ClearHot, ClearWarm, ClearCold, ClearMild, ClearCool
};

// Two ASCII digits at position i.
std::optional<int> twoDigits(const QString &s, qsizetype i)
{
    // The caller must make sure that s has characters at i and i + 1; minuteOf does so with its
    // size check.
    const QChar a = s[i], b = s[i + 1];
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return std::nullopt;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

} // namespace

nlohmann::ordered_json WeatherInfo::toJson() const
{
    Json j = Json::object();
    j["t"] = temp;
    if (feelsLike)
        j["f"] = *feelsLike;
    j["c"] = code;
    j["d"] = isDay;
    j["p"] = precip;
    j["w"] = wind;
    if (humidity)
        j["h"] = *humidity;
    if (sunrise)
        j["sr"] = *sunrise;
    if (sunset)
        j["ss"] = *sunset;
    if (!city.isEmpty())
        j["city"] = str(city);
    j["at"] = fetchedAt;
    return j;
}

std::optional<WeatherInfo> WeatherInfo::fromJson(const nlohmann::ordered_json &value) noexcept
{
    try {
        const auto t = number(member(value, "t"));
        const auto c = number(member(value, "c"));
        const auto at = number(member(value, "at"));
        // Temperature, code and fetch time are required, and a bad one rejects the whole value. Of
        // the rest, precipitation and wind are clamped, while other out-of-range numbers are left
        // unset.
        if (!t || !c || !at || std::abs(*t) > 80)
            return std::nullopt;
        const qint64 code = cut(*c);
        if (code < 0 || code > 99)
            return std::nullopt;
        // Beyond the range of representable times: unreadable.
        if (std::abs(*at) > kMaxEpochMs)
            return std::nullopt;

        WeatherInfo w;
        w.temp = *t;
        w.code = int(code);
        if (const auto f = number(member(value, "f")); f && std::abs(*f) <= 90)
            w.feelsLike = *f;
        const Json *d = member(value, "d");
        // Night needs an explicit boolean false; a missing flag or a number such as 0 counts as
        // day.
        w.isDay = !(d && d->is_boolean() && !d->get<bool>());
        if (const auto p = number(member(value, "p")))
            w.precip = std::clamp(*p, 0.0, 500.0);
        if (const auto wind = number(member(value, "w")))
            w.wind = std::clamp(*wind, 0.0, 400.0);
        if (const auto h = number(member(value, "h")); h && *h >= 0 && *h <= 100)
            w.humidity = int(cut(*h));
        if (const auto sr = number(member(value, "sr")); sr && *sr >= 0 && *sr < 1440)
            w.sunrise = int(cut(*sr));
        if (const auto ss = number(member(value, "ss")); ss && *ss >= 0 && *ss < 1440)
            w.sunset = int(cut(*ss));
        if (const auto city = text(member(value, "city")))
            w.city = cutText(city->trimmed(), 40);
        w.fetchedAt = cut(*at);
        return w;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<WeatherInfo> WeatherInfo::fromOpenMeteo(const nlohmann::ordered_json &response,
                                                      const QString &city) noexcept
{
    try {
        const Json *current = member(response, "current");
        if (!current || !current->is_object())
            return std::nullopt;
        const Json *temp = member(*current, "temperature_2m");
        const Json *code = member(*current, "weather_code");
        if (!temp || !temp->is_number() || !code || !code->is_number())
            return std::nullopt;

        Json compact = Json::object();
        compact["t"] = *temp;
        if (const Json *f = member(*current, "apparent_temperature"); f && f->is_number())
            compact["f"] = *f;
        compact["c"] = *code;
        const Json *isDay = member(*current, "is_day");
        // Open-Meteo gives is_day as 0 or 1, but fromJson takes just a boolean false for night, so
        // the number is turned into one here.
        compact["d"] = !(isDay && isDay->is_number() && isDay->get<double>() == 0);
        if (const Json *p = member(*current, "precipitation"); p && p->is_number())
            compact["p"] = *p;
        if (const Json *w = member(*current, "wind_speed_10m"); w && w->is_number())
            compact["w"] = *w;
        if (const Json *h = member(*current, "relative_humidity_2m"); h && h->is_number())
            compact["h"] = *h;
        if (const Json *daily = member(response, "daily"); daily && daily->is_object()) {
            // Daily values come as arrays with one entry per day; the first entry is taken, and an
            // empty or missing array leaves the time out.
            auto first = [&](const char *key) -> std::optional<int> {
                const Json *list = member(*daily, key);
                if (!list || !list->is_array() || list->empty())
                    return std::nullopt;
                return minuteOf(list->front());
            };
            if (const auto sr = first("sunrise"))
                compact["sr"] = *sr;
            if (const auto ss = first("sunset"))
                compact["ss"] = *ss;
        }
        if (!city.isEmpty())
            compact["city"] = str(city);
        // The stamp is the moment of reading, not a time from the response, and isFresh measures
        // age from it.
        compact["at"] = Clock::nowMs();
        return fromJson(compact);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<int> WeatherInfo::minuteOf(const nlohmann::ordered_json &value) noexcept
{
    try {
        const auto s = text(&value);
        if (!s || s->size() < 16)
            return std::nullopt;
        // In "2025-03-01T06:12" the hour is at 11 and 12 and the minute at 14 and 15, giving 6 *
        // 60 + 12 = 372. Text after the minute, such as seconds, is ignored.
        const auto hour = twoDigits(*s, 11);
        const auto minute = twoDigits(*s, 14);
        if (!hour || !minute || *hour > 23 || *minute > 59)
            return std::nullopt;
        return *hour * 60 + *minute;
    } catch (...) {
        return std::nullopt;
    }
}

bool WeatherInfo::isFresh(qint64 nowMs, qint64 maxAgeMs) const
{
    // Subtracting the smaller from the larger keeps the distance from going negative, so a stamp
    // four hours ahead of nowMs is as stale as one four hours behind.
    const qint64 distance = nowMs >= fetchedAt ? nowMs - fetchedAt : fetchedAt - nowMs;
    return distance <= maxAgeMs;
}

WxKind WeatherInfo::kind() const
{
    const int c = code;
    if (c == 0 || c == 1)
        return WxKind::clear;
    if (c == 2)
        return WxKind::partly;
    if (c == 3)
        return WxKind::cloudy;
    if (c == 45 || c == 48)
        return WxKind::fog;
    if (c >= 51 && c <= 57)
        return WxKind::drizzle;
    // Heavy codes are picked out one by one, since they sit among the rain codes: 65 and 67 are
    // heavy, 66 is not.
    if (c == 65 || c == 67 || c == 82)
        return WxKind::heavyRain;
    if ((c >= 61 && c <= 64) || c == 66 || c == 80 || c == 81)
        return WxKind::rain;
    if ((c >= 71 && c <= 77) || c == 85 || c == 86)
        return WxKind::snow;
    if (c >= 95)
        return WxKind::thunder;
    // Codes in the gaps, such as 4 to 44 or 87 to 94, count as cloudy, so that each code gets a
    // kind.
    return WxKind::cloudy;
}

QString WeatherInfo::label() const
{
    switch (kind()) {
    case WxKind::clear:
        return isDay ? QStringLiteral("آفتابی") : QStringLiteral("آسمان صاف");
    case WxKind::partly: return QStringLiteral("کمی ابری");
    case WxKind::cloudy: return QStringLiteral("ابری");
    case WxKind::fog: return QStringLiteral("مهآلود");
    case WxKind::drizzle: return QStringLiteral("نمنم باران");
    case WxKind::rain: return QStringLiteral("بارانی");
    case WxKind::heavyRain: return QStringLiteral("باران شدید");
    case WxKind::snow: return QStringLiteral("برفی");
    case WxKind::thunder: return QStringLiteral("رعدوبرق");
    }
    return QString();
}

QString WeatherInfo::tagline(const QDateTime &now) const
{
    // Code 61 at 17:00 gives 78 % 3 = 0 and at 18:00 gives 1, so the line changes hourly and
    // repeats after three hours. Adding 3 before the second % keeps the index in 0..2 even for a
    // negative sum, as with code 0 and the hour -1 of an invalid time.
    const int index = ((code + now.time().hour()) % 3 + 3) % 3;
    TaglineCase row = CloudyDay;
    switch (kind()) {
    case WxKind::thunder: row = Thunder; break;
    case WxKind::snow: row = Snow; break;
    case WxKind::heavyRain: row = HeavyRain; break;
    case WxKind::rain:
    case WxKind::drizzle: row = RainOrDrizzle; break;
    case WxKind::fog: row = Fog; break;
    case WxKind::partly:
    case WxKind::cloudy: row = isDay ? CloudyDay : CloudyNight; break;
    case WxKind::clear:
        // The order of the tests sets the bands: 36 and up is hot, 28 to below 36 warm, 6 and
        // below cold, above 14 to below 28 mild, and the rest, above 6 to 14, cool. So 14 is cool
        // and 14.5 mild. At night the temperature plays no part.
        if (!isDay)
            row = ClearNight;
        else if (temp >= 36)
            row = ClearHot;
        else if (temp >= 28)
            row = ClearWarm;
        else if (temp <= 6)
            row = ClearCold;
        else if (temp > 14)
            row = ClearMild;
        else
            row = ClearCool;
        break;
    }
    return QString::fromUtf16(kTaglines[row][index]);
}
