/*
 * Checks how typed text becomes a whole number: readIntField gives 0 for text that is no number,
 * while parseIntText gives no value.
 */
#include "features/common/commerce_widgets.h"

#include "ui/fields/text_controller.h"

#include <gtest/gtest.h>

TEST(ReadIntField, ReadsTheThreeDigitScriptsAndFallsBackToZero)
{
    struct Case
    {
        QString typed;
        qint64 expected;
        bool parses;
    };
    // Blanks around the number are ignored but not within it, and digits of different scripts may
    // be mixed. 9223372036854775807 is the largest qint64; one more does not fit and is refused
    // instead of wrapping round.
    const Case cases[] = {
        {QStringLiteral(""), 0, false},
        {QStringLiteral("   "), 0, false},
        {QStringLiteral("120"), 120, true},
        {QStringLiteral("  ۱۲۰ "), 120, true},
        {QStringLiteral("١٢٠"), 120, true},
        {QStringLiteral("۱2٣"), 123, true},
        {QStringLiteral("-۵"), -5, true},
        {QStringLiteral("+7"), 7, true},
        {QStringLiteral("-"), 0, false},
        {QStringLiteral("12a"), 0, false},
        {QStringLiteral("1 2"), 0, false},
        {QStringLiteral("1.5"), 0, false},
        {QStringLiteral("1,000"), 0, false},
        {QStringLiteral("9223372036854775807"), 9223372036854775807LL, true},
        {QStringLiteral("9223372036854775808"), 0, false},
        {QStringLiteral("99999999999999999999999"), 0, false},
    };
    for (const Case &c : cases) {
        TextController controller(c.typed);
        EXPECT_EQ(readIntField(controller), c.expected) << c.typed.toStdString();
        // Needed beside the check above, where a refused text looks just like a typed 0.
        EXPECT_EQ(parseIntText(c.typed).has_value(), c.parses) << c.typed.toStdString();
    }
}
