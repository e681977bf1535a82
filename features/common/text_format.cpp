/*
 * Turns amounts, durations, dates and identity numbers into Persian display text. The functions
 * keep no state beyond a constant table of month names; most build the text from plain numbers and
 * pass the digits through faDigits at the end. The date functions all go through toJalali for a
 * QDate. Times are taken as the QDateTime gives them, except in jalaliDayTime, which converts to
 * local time first.
 */
#include "features/common/text_format.h"

#include <array>

namespace {

constexpr char16_t kThousandsSeparator = u'\u066C';

const std::array<QString, 12> &jalaliMonthNames()
{
    static const std::array<QString, 12> names = {
        QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"),
        QStringLiteral("تیر"),     QStringLiteral("مرداد"),    QStringLiteral("شهریور"),
        QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
        QStringLiteral("دی"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند"),
    };
    return names;
}

// Pads but doesn't cut: 5 gives "05" and 123 stays "123".
QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// Integer division and modulo rounding towards minus infinity, so that
// remainders are never negative.
qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division drops the fraction towards zero: -7 / 2 is -3 with a remainder, and the
    // differing signs make it -4. The divisor must not be 0.
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// With floorDiv giving -4 for -7 and 2, the result is -7 + 8 = 1.
qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

} // namespace

QString formatToman(qint64 amount)
{
    const bool negative = amount < 0;
    // Unsigned magnitude: the most negative amount has no signed absolute value.
    const quint64 magnitude = negative ? 0 - quint64(amount) : quint64(amount);
    const QString digits = QString::number(magnitude);
    const qsizetype n = digits.size();
    QString grouped;
    grouped.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        // Groups count from the right: seven digits get a separator before positions 1 and 4, as
        // in 1٬234٬567. The test for i > 0 keeps six digits from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            grouped.append(QChar(kThousandsSeparator));
        grouped.append(digits.at(i));
    }
    QString out;
    if (negative)
        out.append(u'-');
    out.append(faDigits(grouped));
    out.append(QStringLiteral(" تومان"));
    return out;
}

// Words replace the sign: debt below zero, settled at zero, credit above. Cutting the first
// character depends on formatToman putting the minus in front.
QString balanceLabel(qint64 balance)
{
    if (balance < 0)
        return QStringLiteral("بدهکار ") + formatToman(balance).mid(1); // without the sign
    if (balance == 0)
        return QStringLiteral("تسویه");
    return QStringLiteral("اعتبار ") + formatToman(balance);
}

QString balanceLabel(const Customer &customer)
{
    return balanceLabel(customer.balance);
}

// Hours don't wrap at a day: 90061 seconds give 25:01:01. Negative input counts as 0.
QString formatHms(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 secs = seconds % 60;
    return faDigits(twoDigits(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(secs));
}

// From a minute on, leftover seconds are dropped rather than rounded: 3599 gives 59 minutes and
// 3725 gives one hour and 2 minutes.
QString formatDuration(qint64 seconds)
{
    if (seconds < 60)
        return faDigits(seconds) + QStringLiteral(" ثانیه");
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (hours == 0)
        return faDigits(minutes) + QStringLiteral(" دقیقه");
    if (minutes == 0)
        return faDigits(hours) + QStringLiteral(" ساعت");
    return faDigits(hours) + QStringLiteral(" ساعت و ") + faDigits(minutes) + QStringLiteral(" دقیقه");
}

QString formatHm(const QDateTime &time)
{
    const QTime t = time.time();
    return faDigits(twoDigits(t.hour()) + u':' + twoDigits(t.minute()));
}

// Counts days, then takes off 33-year and 4-year cycles and single years. For 2024-03-20 the count
// is 1094997: 90 cycles of 12053 leave 10227, which is exactly 7 times 1461, so the year is -1595
// + 2970 + 28 = 1403 and day 0 is the first of month 1. The date must be valid, because its month
// indexes the table.
JalaliDate toJalali(const QDate &date)
{
    static constexpr std::array<qint64, 12> kDaysBefore = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const qint64 gy = date.year();
    const qint64 gm = date.month();
    const qint64 gd = date.day();

    // In January and February the year's own leap day hasn't come yet, so it is counted from March
    // on.
    const qint64 gy2 = gm > 2 ? gy + 1 : gy;
    qint64 days = 355666 + 365 * gy + floorDiv(gy2 + 3, 4) - floorDiv(gy2 + 99, 100) + floorDiv(gy2 + 399, 400) + gd
        + kDaysBefore[std::size_t(gm - 1)];
    qint64 jy = -1595 + 33 * floorDiv(days, 12053);
    days = floorMod(days, 12053);
    jy += 4 * (days / 1461);
    days %= 1461;
    // The first year of a 4-year cycle has 366 days, numbered 0 to 365, and the others 365. Taking
    // one off accounts for the extra day: 366 becomes day 0 of the second year.
    if (days > 365) {
        jy += (days - 1) / 365;
        days = (days - 1) % 365;
    }
    JalaliDate out;
    out.year = int(jy);
    // The first six months have 31 days, 186 together: day 185 is 31 of month 6 and day 186 is 1
    // of month 7.
    if (days < 186) {
        out.month = int(1 + days / 31);
        out.day = int(1 + days % 31);
    } else {
        out.month = int(7 + (days - 186) / 30);
        out.day = int(1 + (days - 186) % 30);
    }
    return out;
}

JalaliDate toJalali(const QDateTime &time)
{
    return toJalali(time.date());
}

QString formatJalaliDate(const QDate &date)
{
    const JalaliDate j = toJalali(date);
    return faDigits(j.day) + u' ' + jalaliMonthNames()[std::size_t(j.month - 1)] + u' ' + faDigits(j.year);
}

QString formatJalaliDate(const QDateTime &time)
{
    return formatJalaliDate(time.date());
}

QString jalaliDayTime(const QDateTime &time)
{
    // Converted once and used for both parts, so that near midnight the day and the time belong
    // together.
    const QDateTime local = time.toLocalTime();
    const JalaliDate j = toJalali(local.date());
    return faDigits(j.day) + u' ' + jalaliMonthNames()[std::size_t(j.month - 1)] + QStringLiteral("، ") +
           formatHm(local);
}

// Keeps the first and last three characters: "0123456789" shows as 012****789, in Persian digits.
// With another length nothing of the input is shown, its length included.
QString maskNationalId(const QString &nationalId)
{
    if (nationalId.size() != 10)
        return QStringLiteral("**********");
    return faDigits(nationalId.left(3) + QStringLiteral("****") + nationalId.right(3));
}
