#pragma once

#include "core/models.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QValidator>

#include <concepts>

// Text and number helpers of every screen: Persian digits on screen, ASCII digits
// in data, whole-toman money, clocks, durations and Jalali dates. Texts are built
// with ASCII digits and converted with faDigits at the very end.

// The text with ASCII digits replaced by Persian digits; anything else unchanged.
QString faDigits(const QString &text);
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
QString faDigits(T value)
{
    return faDigits(QString::number(value));
}

// The text with Persian and Arabic-Indic digits replaced by ASCII digits.
QString toLatinDigits(const QString &text);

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

// ---- input filters of the numeric and one-time-code fields ----

// What a filter makes of an edit: the new text and the caret position in it.
struct FilteredText
{
    QString text;
    int cursor = 0;

    bool operator==(const FilteredText &) const = default;
};

// The numeric field's digit filter: every typed digit becomes ASCII, the caret
// goes to the end. As a validator it rewrites the line edit's text in place.
class Digits : public QValidator
{
    Q_OBJECT

public:
    explicit Digits(QObject *parent = nullptr);

    static FilteredText apply(const QString &typed);
    State validate(QString &input, int &pos) const override;
};

// The one-time-code field's filter: ASCII digits only, at most maxLength of
// them, the caret at the end.
class LatinDigitsFormatter : public QValidator
{
    Q_OBJECT

public:
    explicit LatinDigitsFormatter(int maxLength, QObject *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    FilteredText apply(const QString &typed) const;
    State validate(QString &input, int &pos) const override;

private:
    int m_maxLength;
};
