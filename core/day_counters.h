#pragma once

#include <QDate>
#include <QString>

class Preferences;

// One day's usage counters on this computer, kept in the preference
// "brax.usage." + the day (yyyy-MM-dd) as {"o": opens, "a": active minutes}.
struct DayCounters
{
    qint64 opens = 0;
    qint64 activeMinutes = 0;

    // yyyy-MM-dd of the day.
    static QString dayText(const QDate &day);
    static QString keyOf(const QDate &day);
    // Both 0 when the preference is missing or unreadable (a count that is
    // not a number, or beyond 2^31 - 1 either way).
    static DayCounters read(const Preferences &prefs, const QDate &day);
    void write(Preferences &prefs, const QDate &day) const;

    // The reading and the written form of the preference's text.
    static DayCounters fromText(const QString &text);
    QString toText() const;

    bool operator==(const DayCounters &) const = default;
};
