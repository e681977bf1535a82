/*
 * Checks the functions that turn numbers, times and dates into Persian text, and the filters that
 * turn typed digits into ASCII. Most tests walk a table of inputs and expected texts picked around
 * the edges: zero, negatives, the smallest 64-bit number, the turn of a minute, hour or year. The
 * Jalali conversion is also compared day by day with Qt's own calendar, and the filters are tried
 * both alone and inside a line edit.
 */
#include "features/common/text_format.h"
#include "ui/fields/digit_filters.h"

#include <QCalendar>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct TextCase
{
    QString input;
    QString expected;
};

struct NumberCase
{
    qint64 input;
    QString expected;
};

// Takes a plain function pointer, so an overloaded formatter is resolved to its qint64 form. The
// input is traced, so a failure names the row it came from.
void expectAll(const std::vector<NumberCase> &cases, QString (*fn)(qint64))
{
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(fn(c.input), c.expected);
    }
}

} // namespace

TEST(TextFormat, FaDigitsReplacesOnlyAsciiDigits)
{
    // Text that already holds Persian digits passes through unchanged, so converting twice does no
    // harm.
    const std::vector<TextCase> cases = {
        {QStringLiteral("12:05"), QStringLiteral("۱۲:۰۵")},
        {QStringLiteral("A-7"), QStringLiteral("A-۷")},
        {QStringLiteral("۱۲۳ و 4"), QStringLiteral("۱۲۳ و ۴")},
        {QStringLiteral("0123456789"), QStringLiteral("۰۱۲۳۴۵۶۷۸۹")},
        {QString(), QString()},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(faDigits(c.input), c.expected);
    }
    // The number overloads keep the ASCII minus in front and convert only the digits.
    EXPECT_EQ(faDigits(-42), QStringLiteral("-۴۲"));
    EXPECT_EQ(faDigits(qint64(1405)), QStringLiteral("۱۴۰۵"));
}

TEST(TextFormat, ToLatinDigitsReadsPersianAndArabicIndicDigits)
{
    // Persian and Arabic-Indic digits are separate ranges in Unicode, so both must be mapped. The
    // last row runs through each set from 0 to 9.
    const std::vector<TextCase> cases = {
        {QStringLiteral("۱۲٣"), QStringLiteral("123")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("۰۹۱۲ ٤٥٦-x"), QStringLiteral("0912 456-x")},
        {QStringLiteral(" ۷ "), QStringLiteral(" 7 ")}, // nothing trimmed
        {QStringLiteral("۰۱۲۳۴۵۶۷۸۹٠١٢٣٤٥٦٧٨٩"), QStringLiteral("01234567890123456789")},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(toLatinDigits(c.input), c.expected);
    }
}

TEST(TextFormat, FormatTomanGroupsByThousands)
{
    // The minus stays in front of the groups, so -2500 becomes -۲٬۵۰۰. The smallest qint64 has no
    // positive counterpart in the type, so simply negating it would overflow; its row guards that
    // edge.
    expectAll(
        {
            {0, QStringLiteral("۰ تومان")},
            {999, QStringLiteral("۹۹۹ تومان")},
            {1000, QStringLiteral("۱٬۰۰۰ تومان")},
            {100000, QStringLiteral("۱۰۰٬۰۰۰ تومان")},
            {1234567, QStringLiteral("۱٬۲۳۴٬۵۶۷ تومان")},
            {-1, QStringLiteral("-۱ تومان")},
            {-2500, QStringLiteral("-۲٬۵۰۰ تومان")},
            {std::numeric_limits<qint64>::min(), QStringLiteral("-۹٬۲۲۳٬۳۷۲٬۰۳۶٬۸۵۴٬۷۷۵٬۸۰۸ تومان")},
        },
        formatToman);
}

TEST(TextFormat, BalanceLabelNamesDebtAndCredit)
{
    // Debt is told by the word, so the figure loses its minus. That holds for the smallest qint64
    // too, whose size is one more than the type's largest value.
    expectAll(
        {
            {-500, QStringLiteral("بدهکار ۵۰۰ تومان")},
            {0, QStringLiteral("تسویه")},
            {20000, QStringLiteral("اعتبار ۲۰٬۰۰۰ تومان")},
            {std::numeric_limits<qint64>::min(), QStringLiteral("بدهکار ۹٬۲۲۳٬۳۷۲٬۰۳۶٬۸۵۴٬۷۷۵٬۸۰۸ تومان")},
        },
        balanceLabel);
}

TEST(TextFormat, FormatHmsPadsAndNeverWrapsHours)
{
    // Below zero the clock stays at 00:00:00. 3725 is 3600 + 2 × 60 + 5, so 01:02:05. Hours run on
    // past a day: 86400 gives 24 and 360000 gives three digits.
    expectAll(
        {
            {-10, QStringLiteral("۰۰:۰۰:۰۰")},
            {0, QStringLiteral("۰۰:۰۰:۰۰")},
            {3725, QStringLiteral("۰۱:۰۲:۰۵")},
            {86400, QStringLiteral("۲۴:۰۰:۰۰")},
            {360000, QStringLiteral("۱۰۰:۰۰:۰۰")},
        },
        formatHms);
}

TEST(TextFormat, FormatDurationSpeaksHoursAndMinutes)
{
    // Seconds are shown only below a minute and otherwise dropped, not rounded: 125 gives 2
    // minutes and 3659 gives 1 hour. A zero minutes part is left out, while 3900 gives 1 hour and
    // 5 minutes. Negative input stays in seconds and keeps its sign.
    expectAll(
        {
            {-5, QStringLiteral("-۵ ثانیه")},
            {45, QStringLiteral("۴۵ ثانیه")},
            {59, QStringLiteral("۵۹ ثانیه")},
            {60, QStringLiteral("۱ دقیقه")},
            {125, QStringLiteral("۲ دقیقه")},
            {3600, QStringLiteral("۱ ساعت")},
            {3659, QStringLiteral("۱ ساعت")},
            {3900, QStringLiteral("۱ ساعت و ۵ دقیقه")},
            {7200, QStringLiteral("۲ ساعت")},
        },
        formatDuration);
}

TEST(TextFormat, FormatHmUsesTheTimesOwnFields)
{
    // The 59 seconds are cut off, not rounded up to 09:06.
    EXPECT_EQ(formatHm(QDateTime(QDate(2026, 11, 16), QTime(9, 5, 59))), QStringLiteral("۰۹:۰۵"));
    EXPECT_EQ(formatHm(QDateTime(QDate(2026, 11, 16), QTime(23, 59))), QStringLiteral("۲۳:۵۹"));
    // A UTC time is shown by its own fields, not converted.
    EXPECT_EQ(formatHm(QDateTime(QDate(2026, 11, 16), QTime(0, 7), Qt::UTC)), QStringLiteral("۰۰:۰۷"));
}

TEST(TextFormat, ToJalaliAroundNowruz)
{
    struct Case
    {
        QDate gregorian;
        JalaliDate jalali;
    };
    // The year turns on 20 March in 2024 but on 21 March in 2025, because 1403 is a leap year and
    // has a 30th of Esfand. The September pair crosses from the sixth month, which has 31 days,
    // into the seventh.
    const std::vector<Case> cases = {
        {QDate(2024, 3, 19), {1402, 12, 29}},
        {QDate(2024, 3, 20), {1403, 1, 1}},
        {QDate(2025, 3, 20), {1403, 12, 30}},
        {QDate(2025, 3, 21), {1404, 1, 1}},
        {QDate(2026, 11, 16), {1405, 8, 25}},
        {QDate(2026, 12, 17), {1405, 9, 26}},
        {QDate(2025, 9, 22), {1404, 6, 31}},
        {QDate(2025, 9, 23), {1404, 7, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gregorian.toString(Qt::ISODate).toStdString());
        // The last second of the day, so a conversion that rounded or shifted the time would land
        // on the next date.
        const JalaliDate j = toJalali(QDateTime(c.gregorian, QTime(23, 59, 59)));
        EXPECT_EQ(j.year, c.jalali.year);
        EXPECT_EQ(j.month, c.jalali.month);
        EXPECT_EQ(j.day, c.jalali.day);
    }
}

TEST(TextFormat, ToJalaliAgreesWithQtsJalaliCalendar)
{
    // Every day of Jalali years 1278..1434, where the arithmetic calendar and
    // the official one coincide.
    const QCalendar jalali(QCalendar::System::Jalali);
    const QDate first = QDate(1278, 1, 1, jalali);
    // The twelfth month has 29 or 30 days depending on the year, so its length is asked for and
    // not assumed.
    const QDate last = QDate(1434, 12, jalali.daysInMonth(12, 1434), jalali);
    ASSERT_TRUE(first.isValid());
    ASSERT_TRUE(last.isValid());
    int mismatches = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QCalendar::YearMonthDay expected = jalali.partsFromDate(d);
        const JalaliDate got = toJalali(d);
        if (got.year != expected.year || got.month != expected.month || got.day != expected.day) {
            // Reports only the first five differences in full, as one wrong leap year could shift
            // a long run of days; the total is still checked at the end.
            if (++mismatches <= 5)
                ADD_FAILURE() << d.toString(Qt::ISODate).toStdString() << " gives " << got.year << '-'
                              << got.month << '-' << got.day << ", Qt says " << expected.year << '-'
                              << expected.month << '-' << expected.day;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(TextFormat, FormatJalaliDateWritesDayMonthNameAndYear)
{
    EXPECT_EQ(formatJalaliDate(QDateTime(QDate(2026, 11, 16), QTime(12, 0))), QStringLiteral("۲۵ آبان ۱۴۰۵"));
    EXPECT_EQ(formatJalaliDate(QDateTime(QDate(2024, 3, 20), QTime(0, 0))), QStringLiteral("۱ فروردین ۱۴۰۳"));
    // The overload taking a bare date, on the extra day of a leap year.
    EXPECT_EQ(formatJalaliDate(QDate(2025, 3, 20)), QStringLiteral("۳۰ اسفند ۱۴۰۳"));
}

TEST(TextFormat, DigitsFilterTurnsTypedDigitsAsciiWithTheCaretAtTheEnd)
{
    // The number beside the text is the caret position, which lands after the last digit.
    EXPECT_EQ(Digits::apply(QStringLiteral("۱۲۳")), (FilteredText{QStringLiteral("123"), 3}));
    EXPECT_EQ(Digits::apply(QStringLiteral("٤٥")), (FilteredText{QStringLiteral("45"), 2}));
    EXPECT_EQ(Digits::apply(QString()), (FilteredText{QString(), 0}));
}

TEST(TextFormat, LatinDigitsFormatterKeepsAtMostItsLengthOfDigits)
{
    const LatinDigitsFormatter otp(5);
    // The limit counts digits kept, not characters typed: the first row has six digits among
    // separators and keeps five. Text without digits gives an empty result with the caret at 0.
    const std::vector<std::pair<QString, FilteredText>> cases = {
        {QStringLiteral("۱۲-۳۴ ۵۶"), {QStringLiteral("12345"), 5}},
        {QStringLiteral("ab٣c"), {QStringLiteral("3"), 1}},
        {QStringLiteral("12"), {QStringLiteral("12"), 2}},
        {QStringLiteral("code: "), {QString(), 0}},
    };
    for (const auto &[typed, expected] : cases) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(otp.apply(typed), expected);
    }
}

TEST(TextFormat, FiltersRewriteALineEditsText)
{
    QLineEdit number;
    // QLineEdit runs its validator on each edit, and a validator may rewrite the text and caret it
    // is given; that is how the filter works here. The second insert lands after the first only if
    // the caret was left at the end. The line edit is the validator's parent and deletes it.
    number.setValidator(new Digits(&number));
    number.insert(QStringLiteral("۱۲"));
    number.insert(QStringLiteral("٣"));
    EXPECT_EQ(number.text(), QStringLiteral("123"));
    EXPECT_EQ(number.cursorPosition(), 3);

    QLineEdit code;
    code.setValidator(new LatinDigitsFormatter(5, &code));
    // Inserted in one piece, so the filter must both strip the separators and cut the sixth digit
    // in a single pass.
    code.insert(QStringLiteral("۱۲-۳۴ ۵۶"));
    EXPECT_EQ(code.text(), QStringLiteral("12345"));
    EXPECT_EQ(code.cursorPosition(), 5);
}

TEST(TextFormat, JalaliDayTimeAndMaskedNationalIds)
{
    struct DayTime
    {
        QDateTime time;
        QString expected;
    };
    // The year is left out of the text. The last two rows are the first and last day of one Jalali
    // year, 1405, which ends on the 29th of Esfand.
    const DayTime times[] = {
        {QDateTime(QDate(2026, 12, 17), QTime(9, 5)), QStringLiteral("۲۶ آذر، ۰۹:۰۵")},
        {QDateTime(QDate(2026, 3, 21), QTime(0, 0)), QStringLiteral("۱ فروردین، ۰۰:۰۰")},
        {QDateTime(QDate(2027, 3, 20), QTime(23, 59)), QStringLiteral("۲۹ اسفند، ۲۳:۵۹")},
    };
    for (const DayTime &c : times)
        EXPECT_EQ(jalaliDayTime(c.time), c.expected) << c.time.toString(Qt::ISODate).toStdString();
    // A UTC time is shown in local time (Tehran).
    EXPECT_EQ(jalaliDayTime(QDateTime(QDate(2026, 12, 17), QTime(20, 40), Qt::UTC)),
              QStringLiteral("۲۷ آذر، ۰۰:۱۰"));

    struct Mask
    {
        QString id;
        QString expected;
    };
    // Ten digits show the first three and last three around four stars. Any other length tried
    // here gives ten stars, so the mask reveals neither digits nor how many there were.
    const Mask masks[] = {
        {QStringLiteral("0012345678"), QStringLiteral("۰۰۱****۶۷۸")},
        {QStringLiteral("123456789"), QStringLiteral("**********")},
        {QStringLiteral("12345678901"), QStringLiteral("**********")},
        {QString(), QStringLiteral("**********")},
    };
    for (const Mask &c : masks)
        EXPECT_EQ(maskNationalId(c.id), c.expected) << c.id.toStdString();
}
