/*
 * Reads one JSON booking field by field, so a missing or mistyped value costs that field its
 * default and not the whole booking.
 */
#include "core/site_booking.h"

#include "base/clock.h"
#include "tavrin_lan/json_read.h"

namespace {

// A value that is not a string is given as its JSON text, so an id sent as the number 42 reads
// "42"; null and missing give an empty string.
QString textOf(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QDateTime timeOf(const nlohmann::json &object, const char *key, const QDateTime &fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fallback;
    // For example, 10:00Z becomes 13:30 on a machine at UTC+3:30.
    const QDateTime parsed = QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return fallback;
    // A time with a zone is converted; one without is taken as local.
    return parsed.toLocalTime();
}

} // namespace

SiteBooking SiteBooking::fromJson(const nlohmann::json &object)
{
    SiteBooking b;
    // Here the times stay invalid, unlike those of an object that lacks them.
    if (!object.is_object())
        return b;
    // Taken once, so a booking with neither time starts and ends at the same moment.
    const QDateTime now = Clock::now();
    b.id = textOf(object, "id");
    b.group = textOf(object, "group");
    b.type = textOf(object, "type");
    // A seat count beyond 64 bits reads like one of a wrong type.
    b.seats = JsonRead::wholeIn(JsonRead::member(object, "seats")).value_or(1);
    b.startsAt = timeOf(object, "startsAt", now);
    b.endsAt = timeOf(object, "endsAt", now);
    b.user = textOf(object, "user");
    const auto status = object.find("status");
    b.confirmed = status != object.end() && status->is_string() && status->get<std::string>() == "CONFIRMED";
    return b;
}
