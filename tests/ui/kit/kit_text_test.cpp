/*
 * Clamps Persian and Latin text to two lines and checks the pieces: an untouched beginning, an
 * ellipsis at the end, and a matching measured height.
 */
#include "ui/kit/kit_text.h"

#include "ui/kit/app_fonts.h"

#include <gtest/gtest.h>

TEST(KitTextClamp, LongTextsKeepTheirFirstLinesAndEndInAnEllipsis)
{
    const AppTextStyle style = appTextStyle(12, std::nullopt, 1.5);
    const qreal width = 180;
    const QString shortText = QStringLiteral("گیم‌نت آرنا");
    const QString longText = QStringLiteral("گیم‌نت بزرگ آرنای مرکزی شهر با نامی بسیار طولانی که در دو خط جا نمی‌شود و باید "
                                            "کوتاه شود تا کارت به هم نریزد");
    const QString latin = QStringLiteral("Arena Gaming Center of the North with a very long name indeed");

    // A text that already fits comes back unchanged, and a limit of 0 lines means no limit.
    EXPECT_EQ(KitText::clamped(shortText, style, width, 2), shortText);
    EXPECT_EQ(KitText::clamped(longText, style, width, 0), longText);
    for (const auto &[text, dir] : {std::pair{longText, Qt::RightToLeft}, std::pair{latin, Qt::LeftToRight}}) {
        const QString shown = KitText::clamped(text, style, width, 2, dir);
        ASSERT_NE(shown, text);
        // The clamped text carries its line break as a separator character, so it can be taken
        // apart here.
        const QStringList lines = shown.split(QChar(QChar::LineSeparator));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(text.startsWith(lines[0]));
        EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
        EXPECT_LE(KitText::measure(lines[1], style).width(), width);
        EXPECT_DOUBLE_EQ(KitText::measure(text, style, width, true, 2).height(), 2 * style.lineHeight());
    }
    // Without a limit the same text needs more than two lines, so the clamp really had something
    // to cut.
    EXPECT_GT(KitText::measure(longText, style, width, true).height(), 2 * style.lineHeight());
}
