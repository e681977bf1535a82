/*
 * Pins the built-in palettes, the theme names and the values derived from them to exact results.
 * The tests fetch both palettes through forTheme and compare most colours as ARGB text, so a wrong
 * alpha fails just as a wrong hue does. The derived results (selectedFill, opaquePanel, lerp and
 * accentGradient) are computed from those same palettes, so a change to a base colour can also
 * change expected values further down.
 */
#include "core/launcher_palette.h"

#include <gtest/gtest.h>

namespace {

// QColor::name gives lower-case digits, so they are raised to match the tables. HexArgb puts alpha
// first, as in #12FFFFFF.
QString hex(const QColor &c)
{
    return c.name(QColor::HexArgb).toUpper();
}

} // namespace

TEST(LauncherPalette, BuiltInPalettesCarryTheirColours)
{
    struct Case
    {
        const char *field;
        // A pointer to member lets one loop read the same field from both palettes.
        QColor LauncherPalette::*member;
        const char *dark;
        const char *light;
    };
    const Case cases[] = {
        {"background", &LauncherPalette::background, "#FF09050F", "#FFF6F2FF"},
        {"surface", &LauncherPalette::surface, "#FF140A24", "#FFFFFFFF"},
        {"panel", &LauncherPalette::panel, "#12FFFFFF", "#B3FFFFFF"},
        {"panelStrong", &LauncherPalette::panelStrong, "#26FFFFFF", "#FFFFFFFF"},
        {"border", &LauncherPalette::border, "#2AC9A4FF", "#337C3AED"},
        {"text", &LauncherPalette::text, "#FFF5F0FF", "#FF1B1030"},
        {"textMuted", &LauncherPalette::textMuted, "#FFA99BC4", "#FF6A5A8A"},
        {"accent", &LauncherPalette::accent, "#FFB36BFF", "#FF7C3AED"},
        {"accentDeep", &LauncherPalette::accentDeep, "#FF7C3AED", "#FFA855F7"},
        {"onAccent", &LauncherPalette::onAccent, "#FFFFFFFF", "#FFFFFFFF"},
        {"glow", &LauncherPalette::glow, "#FF7C3AED", "#FFC4A5FF"},
        {"accentCyan", &LauncherPalette::accentCyan, "#FF22D3EE", "#FF8BE3F5"},
        {"danger", &LauncherPalette::danger, "#FFFF6B80", "#FFDC2646"},
        {"success", &LauncherPalette::success, "#FF34D399", "#FF0F9F6E"},
        {"warning", &LauncherPalette::warning, "#FFFFC857", "#FFB7791F"},
    };
    const PalettePtr dark = LauncherPalette::forTheme(ThemeId::braxDark);
    const PalettePtr light = LauncherPalette::forTheme(ThemeId::braxLight);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(hex((*dark).*c.member), QString::fromLatin1(c.dark));
        EXPECT_EQ(hex((*light).*c.member), QString::fromLatin1(c.light));
    }
    EXPECT_EQ(dark->id, ThemeId::braxDark);
    EXPECT_TRUE(dark->isDark);
    EXPECT_EQ(dark->label, QStringLiteral("تیره"));
    // The zero-width non-joiner is written as an escape because it cannot be seen in the source.
    EXPECT_EQ(dark->subtitle, QStringLiteral("بنفش گیمری، پیش\u200Cفرض"));
    EXPECT_EQ(light->id, ThemeId::braxLight);
    EXPECT_FALSE(light->isDark);
    EXPECT_EQ(light->label, QStringLiteral("روشن"));
    EXPECT_EQ(light->subtitle, QStringLiteral("سفید و بنفش"));
    ASSERT_EQ(LauncherPalette::builtIns().size(), 2u);
    // Pointers are compared here: forTheme hands out the very object that builtIns holds.
    EXPECT_EQ(LauncherPalette::builtIns()[0], dark);
}

TEST(LauncherPalette, ThemeNamesAreExact)
{
    EXPECT_EQ(themeIdName(ThemeId::braxLight), QStringLiteral("braxLight"));
    EXPECT_EQ(themeIdFromName(QStringLiteral("braxDark")), ThemeId::braxDark);
    EXPECT_EQ(themeIdFromName(QStringLiteral("braxLight")), ThemeId::braxLight);
    // Case matters, and a null string names no theme.
    EXPECT_FALSE(themeIdFromName(QStringLiteral("BraxLight")).has_value());
    EXPECT_FALSE(themeIdFromName(QString()).has_value());
}

TEST(LauncherPalette, SelectedFillAndOpaquePanel)
{
    const PalettePtr dark = LauncherPalette::forTheme(ThemeId::braxDark);
    const PalettePtr light = LauncherPalette::forTheme(ThemeId::braxLight);
    // Dark: accent at 22 % over the surface lifted 12 % toward white; opaque.
    EXPECT_EQ(dark->selectedFill().alpha(), 255);
    EXPECT_EQ(hex(dark->selectedFill()), QStringLiteral("#FF4C3568"));
    // Light: accent at 12 % over white.
    EXPECT_EQ(hex(light->selectedFill()), QStringLiteral("#FFEFE7FC"));
    // The colour flattened over the surface is panelStrong, not panel. Dark red: 0x26 / 255 is
    // 0.149, and 20 + 0.149 * 235 gives 55, or 0x37. The light panelStrong is already opaque
    // white.
    EXPECT_EQ(hex(dark->opaquePanel()), QStringLiteral("#FF372E44"));
    EXPECT_EQ(hex(light->opaquePanel()), QStringLiteral("#FFFFFFFF"));
}

TEST(LauncherPalette, BlendTakesNamesFromTheTargetFromTheMidpoint)
{
    const PalettePtr dark = LauncherPalette::forTheme(ThemeId::braxDark);
    const PalettePtr light = LauncherPalette::forTheme(ThemeId::braxLight);

    // Just short of the midpoint, the id, the isDark flag and the label still come from the first
    // palette.
    const PalettePtr before = LauncherPalette::lerp(dark, light, 0.499);
    EXPECT_EQ(before->id, ThemeId::braxDark);
    EXPECT_TRUE(before->isDark);
    EXPECT_EQ(before->label, dark->label);

    const PalettePtr mid = LauncherPalette::lerp(dark, light, 0.5);
    EXPECT_EQ(mid->id, ThemeId::braxLight);
    EXPECT_FALSE(mid->isDark);
    EXPECT_EQ(mid->label, light->label);
    EXPECT_EQ(mid->subtitle, light->subtitle);
    // Channels, alpha included, move linearly: panel 12FFFFFF -> B3FFFFFF.
    EXPECT_EQ(mid->panel.alpha(), (0x12 + 0xB3 + 1) / 2);
    // Halves round up: red is (9 + 246) / 2 = 127.5, so 0x80, while blue is (15 + 255) / 2 = 135,
    // so 0x87.
    EXPECT_EQ(mid->background, QColor::fromRgba(qRgba(0x80, 0x7C, 0x87, 0xFF)));

    const PalettePtr end = LauncherPalette::lerp(dark, light, 1.0);
    EXPECT_NE(end, light);   // a new object, same colours
    EXPECT_EQ(end->accent, light->accent);
    EXPECT_EQ(end->warning, light->warning);
}

TEST(LauncherPalette, AccentGradientRunsFromTheRightEdgeToTheLeft)
{
    const PalettePtr dark = LauncherPalette::forTheme(ThemeId::braxDark);
    const QLinearGradient g = dark->accentGradient(QRectF(10, 20, 200, 40));
    // The rectangle spans x 10 to 210 and y 20 to 60, so the gradient line lies at mid-height, y =
    // 40.
    EXPECT_EQ(g.start(), QPointF(210, 40));
    EXPECT_EQ(g.finalStop(), QPointF(10, 40));
    ASSERT_EQ(g.stops().size(), 2);
    EXPECT_EQ(g.stops()[0].second, dark->accent);
    EXPECT_EQ(g.stops()[1].second, dark->accentDeep);
}
