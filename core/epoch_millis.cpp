/*
 * Converts through Qt and throws for an invalid result, so callers receive only valid times.
 */
#include "core/epoch_millis.h"

#include <stdexcept>
#include <string>

QDateTime dateFromMillis(qint64 ms)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms);
    if (!at.isValid())
        throw std::out_of_range("time stamp out of the range of a date-time: " + std::to_string(ms));
    return at;
}
