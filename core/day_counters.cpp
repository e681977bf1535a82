#include "core/day_counters.h"

#include "core/preferences.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// A member as a whole number: 0 when absent; none when it is not a number.
std::optional<qint64> member(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        if (!std::isfinite(v) || std::abs(v) >= 9e18)
            return std::nullopt;
        return qint64(std::trunc(v));
    }
    return std::nullopt;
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
