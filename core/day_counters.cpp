#include "core/day_counters.h"

#include "core/preferences.h"
#include "tavrin_lan/json_read.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

// Far more than a day counts, with room to count on (the report clamps).
constexpr qint64 kMaxCount = std::numeric_limits<qint32>::max();

// A member as a whole number: 0 when absent; none when it is not a number or
// lies beyond kMaxCount either way.
std::optional<qint64> member(const nlohmann::json &object, const char *key)
{
    const nlohmann::json *v = JsonRead::member(object, key);
    if (!v)
        return 0;
    return JsonRead::wholeIn(v, -kMaxCount, kMaxCount);
}

} // namespace

QString DayCounters::dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DayCounters::keyOf(const QDate &day)
{
    return QStringLiteral("brax.usage.") + dayText(day);
}

DayCounters DayCounters::fromText(const QString &text)
{
    const std::string bytes = text.toStdString();
    const auto value = nlohmann::json::parse(bytes, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return {};
    const auto opens = member(value, "o");
    const auto active = member(value, "a");
    if (!opens || !active)
        return {};
    return {*opens, *active};
}

QString DayCounters::toText() const
{
    return QString::fromStdString(nlohmann::ordered_json{{"o", opens}, {"a", activeMinutes}}.dump());
}

DayCounters DayCounters::read(const Preferences &prefs, const QDate &day)
{
    const auto text = prefs.getString(keyOf(day));
    return text ? fromText(*text) : DayCounters{};
}

void DayCounters::write(Preferences &prefs, const QDate &day) const
{
    prefs.setString(keyOf(day), toText());
}
