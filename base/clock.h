#pragma once

#include <QDateTime>

#include <functional>

// The current time for everything in the program that reads it. Tests replace
// the source to control time; the default is the system clock.
class Clock
{
public:
    using Source = std::function<qint64()>;

    // Milliseconds since the epoch.
    static qint64 nowMs();
    // The current local date-time.
    static QDateTime now();

    // Replaces the time source; an empty source restores the system clock.
    static void setSource(Source source);
};
