/*
 * Maps digits between scripts one UTF-16 unit at a time, by their distance from the script's zero,
 * so a text keeps its length.
 */
#include "core/digits.h"

namespace {

constexpr char16_t kPersianZero = u'\u06F0';
constexpr char16_t kArabicIndicZero = u'\u0660';

} // namespace

QString faDigits(const QString &text)
{
    QString out = text;
    for (QChar &ch : out) {
        const char16_t unit = ch.unicode();
        // '7' lies 7 above '0', so it becomes U+06F7.
        if (unit >= u'0' && unit <= u'9')
            ch = QChar(char16_t(kPersianZero + (unit - u'0')));
    }
    return out;
}

QString toLatinDigits(const QString &text)
{
    QString out = text;
    for (QChar &ch : out) {
        const char16_t unit = ch.unicode();
        // U+06F3 and U+0663 both become '3'.
        if (unit >= kPersianZero && unit <= kPersianZero + 9)
            ch = QChar(char16_t(u'0' + (unit - kPersianZero)));
        else if (unit >= kArabicIndicZero && unit <= kArabicIndicZero + 9)
            ch = QChar(char16_t(u'0' + (unit - kArabicIndicZero)));
    }
    return out;
}
