#pragma once

#include "core/digits.h"
#include "core/models.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Text and number helpers of every screen: Persian digits on screen, ASCII digits
// in data, whole-toman money, clocks, durations and Jalali dates. Texts are built
// with ASCII digits and converted with faDigits at the very end.

// «۱٬۲۳۴٬۵۶۷ تومان», «-۲٬۵۰۰ تومان».
QString formatToman(qint64 amount);

// A customer's balance: debt below zero, settled at zero, credit above.
QString balanceLabel(qint64 balance);
QString balanceLabel(const Customer &customer);

// «۰۱:۰۲:۰۵»; hours are not wrapped; a negative input counts as 0.
QString formatHms(qint64 seconds);

// «۱ ساعت و ۵ دقیقه», «۲ دقیقه», «۴۵ ثانیه»; seconds past the minute are dropped.
QString formatDuration(qint64 seconds);

// «۰۹:۰۵» from the time's own calendar fields.
QString formatHm(const QDateTime &time);

struct JalaliDate
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31

    bool operator==(const JalaliDate &) const = default;
};

// The Jalali date of a Gregorian calendar day (33-year cycle arithmetic).
JalaliDate toJalali(const QDate &date);
JalaliDate toJalali(const QDateTime &time);

// «۲۵ آبان ۱۴۰۵».
QString formatJalaliDate(const QDateTime &time);
QString formatJalaliDate(const QDate &date);

// «۵ آذر، ۰۹:۰۵»: the Jalali day and month of the local date and the time.
QString jalaliDayTime(const QDateTime &time);

// A national id for display: «۰۰۱****۳۴۵» for ten characters, else ten stars.
QString maskNationalId(const QString &nationalId);
