/*
 * Reduces typed text to ASCII digits and checks an id by a weighted sum modulo 11.
 */
#include "core/national_id.h"

QString onlyDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            out.append(c);
        else if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(char16_t(u'0' + (u - 0x06F0))));
        else if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(char16_t(u'0' + (u - 0x0660))));
    }
    return out;
}

bool isValidNationalId(const QString &s)
{
    if (s.size() != 10)
        return false;
    int digits[10];
    for (int i = 0; i < 10; ++i) {
        const char16_t u = s.at(i).unicode();
        if (u < u'0' || u > u'9')
            return false;
        digits[i] = u - u'0';
    }
    bool allSame = true;
    for (int i = 1; i < 10; ++i)
        allSame = allSame && digits[i] == digits[0];
    // Ten equal digits would pass the checksum, so they need their own test.
    if (allSame)
        return false;
    // Weights run from 10 down to 2. For 012345678 the sum is 156, the remainder is 2, and the
    // tenth digit must be 9.
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += digits[i] * (10 - i);
    const int r = sum % 11;
    return r < 2 ? digits[9] == r : digits[9] == 11 - r;
}
