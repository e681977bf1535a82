#include "ui/kit/app_fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>

#include <gtest/gtest.h>

TEST(AppFonts, EmbeddedFamiliesAreRegistered)
{
    ASSERT_TRUE(AppFonts::ensureLoaded());
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(AppFonts::textFamily));
    EXPECT_TRUE(families.contains(AppFonts::iconFamily));
}

TEST(AppFonts, StaticWeightsAndIconGlyphsAreThere)
{
    // Thin and Black are separate files, so the two weights must differ in width.
    QFont thin(AppFonts::textFamily, 20);
    thin.setWeight(QFont::Thin);
    QFont black(AppFonts::textFamily, 20);
    black.setWeight(QFont::Black);
    const QString text = QStringLiteral("گیم‌نت تاورین");
    EXPECT_NE(QFontMetrics(thin).horizontalAdvance(text), QFontMetrics(black).horizontalAdvance(text));

    // U+E88A is "home" in the icon font.
    const QRawFont icons = QRawFont::fromFont(QFont(AppFonts::iconFamily, 24));
    EXPECT_TRUE(icons.supportsCharacter(QChar(0xE88A)));
}
