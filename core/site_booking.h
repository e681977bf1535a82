#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <nlohmann/json.hpp>

// A booking made on the gamenet's page of the maker's site.
struct SiteBooking
{
    QString id;
    QString group;
    QString type; // "PC" or "CONSOLE" as sent
    qint64 seats = 1;
    QDateTime startsAt;
    QDateTime endsAt;
    QString user;
    bool confirmed = false;

    // Read from one object of the bookings answer; missing or unreadable
    // values take their defaults (times: the moment of reading).
    static SiteBooking fromJson(const nlohmann::json &object);
};
Q_DECLARE_METATYPE(SiteBooking)
