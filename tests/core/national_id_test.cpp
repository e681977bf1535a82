/*
 * Checks the validation of ten-digit national ids by check digit and shape, and the extraction of
 * digits from text in several scripts.
 */
#include "core/national_id.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(NationalId, CheckDigitAndShape)
{
    // Weights 10 down to 2 apply to the first nine digits. For 1234567891 the sum is 210, and 210
    // mod 11 is 1, the last digit. From remainder 2 upwards the digit is 11 minus the remainder.
    const std::pair<const char *, bool> cases[] = {
        {"1234567891", true},  // remainder 1
        {"9876543210", true},  // remainder 0
        {"0000000019", true},  // remainder 2: check digit 9
        {"1111111111", false}, // the weighted sum passes, ten equal digits do not
        {"0000000000", false},
        {"1234567890", false}, // wrong check digit
        {"123456789", false},
        {"12345678911", false},
        {"12345a7891", false},
        {"", false},
    };
    for (const auto &[id, valid] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(isValidNationalId(QString::fromLatin1(id)), valid);
    }
}

TEST(NationalId, OnlyDigitsKeepsDigitsOfEveryScriptAsAscii)
{
    EXPECT_EQ(onlyDigits(u("۱۲۳-٤٥٦ 78a9")), QStringLiteral("123456789"));
    EXPECT_EQ(onlyDigits(u("بدون رقم")), QString());
}
