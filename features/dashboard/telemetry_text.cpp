/*
 * Formats telemetry figures as short Persian texts. Each function picks a unit and precision by
 * size and passes its number through faDigits(), directly or by way of decimalText(). None of them
 * keeps state.
 */
#include "features/dashboard/telemetry_text.h"

#include "core/digits.h"

#include <cmath>

namespace {

constexpr double kGiB = 1073741824.0;
constexpr double kMiB = 1048576.0;

// Halves away from zero.
qint64 rounded(double x)
{
    return qint64(std::round(x));
}

} // namespace

QString decimalText(double x, int digits)
{
    // A negative digit count is raised to 0. The Latin point becomes U+066B, the Arabic decimal
    // separator.
    return faDigits(QString::number(x, 'f', qMax(0, digits))).replace(QLatin1Char('.'), QChar(0x066B));
}

QString mbitText(qint64 bytesPerSecond)
{
    // Bytes to decimal megabits: 15000000 bytes per second gives 120, shown without a decimal from
    // 100 up.
    const double m = double(bytesPerSecond) * 8 / 1000000.0;
    if (m >= 0.1)
        return decimalText(m, m >= 100 ? 0 : 1) + QStringLiteral(" مگابیت");
    return QStringLiteral("ناچیز");
}

QString uptimeText(qint64 seconds)
{
    // Both are totals, so whole days are taken off the hours below. 266400 seconds is 3 days and
    // 74 hours, and 74 - 72 leaves 2. Minutes are dropped once a day is reached.
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600;
    if (days > 0) {
        const qint64 hour = hours - 24 * days;
        if (hour == 0)
            return faDigits(days) + QStringLiteral(" روز");
        return faDigits(days) + QStringLiteral(" روز و ") + faDigits(hour) + QStringLiteral(" ساعت");
    }
    const qint64 minutes = seconds / 60;
    if (hours < 1)
        return faDigits(qMax<qint64>(minutes, 1)) + QStringLiteral(" دقیقه");
    const qint64 minute = minutes - 60 * hours;
    if (minute == 0)
        return faDigits(hours) + QStringLiteral(" ساعت");
    return faDigits(hours) + QStringLiteral(" ساعت و ") + faDigits(minute) + QStringLiteral(" دقیقه");
}

QString ramGbText(qint64 megabytes)
{
    return faDigits(rounded(double(megabytes) / 1024)) + QStringLiteral(" گیگابایت");
}

QString byteSizeText(qint64 bytes)
{
    // The units are binary and the largest that fits wins: 335544320 bytes is 320 megabytes.
    if (bytes >= qint64(kGiB))
        return decimalText(double(bytes) / kGiB, 1) + QStringLiteral(" گیگابایت");
    if (bytes >= qint64(kMiB))
        return faDigits(rounded(double(bytes) / kMiB)) + QStringLiteral(" مگابایت");
    return faDigits(rounded(double(bytes) / 1024)) + QStringLiteral(" کیلوبایت");
}
