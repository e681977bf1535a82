/*
 * Rewrites typed text into Latin digits through validators that change the edit in place instead
 * of refusing it. In both classes apply() holds the rule, and validate() copies its text and caret
 * back.
 */
#include "ui/fields/digit_filters.h"

#include "core/digits.h"

Digits::Digits(QObject *parent) : QValidator(parent) {}

FilteredText Digits::apply(const QString &typed)
{
    FilteredText out{toLatinDigits(typed), 0};
    out.cursor = int(out.text.size());
    return out;
}

QValidator::State Digits::validate(QString &input, int &pos) const
{
    const FilteredText filtered = apply(input);
    input = filtered.text;
    pos = filtered.cursor;
    return Acceptable;
}

LatinDigitsFormatter::LatinDigitsFormatter(int maxLength, QObject *parent)
    : QValidator(parent), m_maxLength(maxLength)
{
}

FilteredText LatinDigitsFormatter::apply(const QString &typed) const
{
    // Converting before filtering matters: the range check below would otherwise drop digits of
    // other scripts.
    const QString latin = toLatinDigits(typed);
    QString digits;
    digits.reserve(latin.size());
    for (const QChar ch : latin) {
        if (ch >= u'0' && ch <= u'9')
            digits.append(ch);
    }
    // A negative limit means no limit; with a limit of 4, "12a345" becomes "1234".
    if (m_maxLength >= 0 && digits.size() > m_maxLength)
        digits.truncate(m_maxLength);
    const int cursor = int(digits.size());
    return FilteredText{digits, cursor};
}

QValidator::State LatinDigitsFormatter::validate(QString &input, int &pos) const
{
    const FilteredText filtered = apply(input);
    input = filtered.text;
    pos = filtered.cursor;
    return Acceptable;
}
