#include "ui/kit/palette_scope.h"

#include "core/preferences.h"
#include "core/theme_controller.h"
#include "support/kit_host.h"
#include "ui/buttons/ghost_button.h"
#include "ui/kit/text_view.h"
#include "ui/motion/curve.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class PaletteScopeTest : public ::testing::Test
{
protected:
    void SetUp() override { prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini"))); }
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
};

PalettePtr dark()
{
    return LauncherPalette::forTheme(ThemeId::braxDark);
}

PalettePtr light()
{
    return LauncherPalette::forTheme(ThemeId::braxLight);
}

} // namespace

TEST_F(PaletteScopeTest, StoredLightThemeShowsFromTheFirstFrameWithoutBlend)
{
    prefs->setString(ThemeController::preferenceKey, QStringLiteral("braxLight"));
    ThemeController controller(prefs.get());
    PaletteScope scope(&controller);
    EXPECT_EQ(scope.palette(), light());
    EXPECT_NE(scope.blendAnimation()->state(), QAbstractAnimation::Running);
}

TEST_F(PaletteScopeTest, SwitchBlendsOver600MsAlongTheCurve)
{
    ThemeController controller(prefs.get());
    PaletteScope scope(&controller);
    QSignalSpy spy(&scope, &PaletteScope::paletteChanged);

    controller.setTheme(ThemeId::braxLight);
    QVariantAnimation *anim = scope.blendAnimation();
    ASSERT_EQ(anim->state(), QAbstractAnimation::Running);
    EXPECT_EQ(anim->duration(), 600);

    // Half the time is past the curve's midpoint: the target's names and
    // brightness are published, the colours are about half way.
    anim->setCurrentTime(300);
    PalettePtr mid = scope.palette();
    EXPECT_EQ(mid->id, ThemeId::braxLight);
    EXPECT_FALSE(mid->isDark);
    const double eased = Curve::easeInOutCubic().transform(0.5);
    EXPECT_GT(eased, 0.5);
    EXPECT_LT(eased, 0.53);
    EXPECT_NEAR(mid->background.red(), 0x09 + (0xF6 - 0x09) * eased, 1.0);

    // Early in the blend the curve is slow: less than the linear share.
    anim->setCurrentTime(120);
    const PalettePtr early = scope.palette();
    EXPECT_EQ(early->id, ThemeId::braxDark);
    const double linearShare = 0x09 + (0xF6 - 0x09) * 0.2;
    EXPECT_LT(early->background.red(), linearShare);
    EXPECT_NE(early, mid);   // every step publishes a new object

    anim->setCurrentTime(600);
    EXPECT_EQ(scope.palette()->background, light()->background);
    EXPECT_EQ(scope.palette()->panel, light()->panel);
    EXPECT_GE(spy.count(), 3);
}

TEST_F(PaletteScopeTest, SecondSwitchStartsFromTheColoursOnScreen)
{
    ThemeController controller(prefs.get());
    PaletteScope scope(&controller);
    controller.setTheme(ThemeId::braxLight);
    scope.blendAnimation()->setCurrentTime(200);
    const PalettePtr onScreen = scope.palette();
    ASSERT_NE(onScreen->background, dark()->background);
    ASSERT_NE(onScreen->background, light()->background);

    controller.setTheme(ThemeId::braxDark);
    QVariantAnimation *anim = scope.blendAnimation();
    ASSERT_EQ(anim->state(), QAbstractAnimation::Running);
    EXPECT_LE(anim->currentTime(), 20);
    // The restarted blend begins at the blended colours, not at a built-in palette.
    EXPECT_EQ(scope.palette()->background, onScreen->background);
    EXPECT_EQ(scope.palette()->accent, onScreen->accent);

    anim->setCurrentTime(600);
    EXPECT_EQ(scope.palette()->background, dark()->background);
    EXPECT_TRUE(scope.palette()->isDark);
}

TEST_F(PaletteScopeTest, ElementsFindTheNearestScopeAndFollowItsQtPalette)
{
    ThemeController controller(prefs.get());
    PaletteScope scope(&controller);
    QWidget root;
    auto *child = new QWidget(&root);
    auto *grandChild = new QWidget(child);
    scope.attach(&root);

    EXPECT_EQ(PaletteScope::scopeOf(grandChild), &scope);
    EXPECT_EQ(PaletteScope::controllerOf(grandChild), &controller);
    EXPECT_EQ(PaletteScope::of(grandChild), scope.palette());
    EXPECT_EQ(grandChild->palette().color(QPalette::Text), dark()->text);

    controller.setTheme(ThemeId::braxLight);
    scope.blendAnimation()->setCurrentTime(600);
    EXPECT_EQ(PaletteScope::of(grandChild), scope.palette());
    EXPECT_EQ(grandChild->palette().color(QPalette::Text), light()->text);
    EXPECT_EQ(grandChild->palette().color(QPalette::Window), light()->background);

    // An inner scope wins over the outer one.
    ThemeController innerController(nullptr);
    PaletteScope inner(&innerController);
    inner.attach(child);
    EXPECT_EQ(PaletteScope::of(grandChild)->id, ThemeId::braxDark);
    EXPECT_EQ(PaletteScope::of(&root)->id, ThemeId::braxLight);
}

TEST_F(PaletteScopeTest, EveryElementIsRepaintedInTheBlendedColours)
{
    // Two elements of the kit painted from the scope: after the blend both
    // show the light palette without being told anything themselves.
    KitHost host(ThemeId::braxDark, QSize(300, 120));
    auto *ghost = new GhostButton(QStringLiteral("انصراف"), [] {}, 46, &host.window);
    ghost->setGeometry(20, 20, 120, 46);
    auto *text = new TextView(QStringLiteral("متن"), appTextStyle(14), &LauncherPalette::text, &host.window);
    text->setGeometry(160, 20, 100, 30);
    host.show();
    const QImage before = host.window.grab().toImage();
    EXPECT_EQ(before.pixelColor(5, 100), dark()->background);

    host.controller.setTheme(ThemeId::braxLight);
    host.scope->blendAnimation()->setCurrentTime(300);
    QApplication::processEvents();
    const QImage mid = host.window.grab().toImage();
    const QColor midBackground = mid.pixelColor(5, 100);
    EXPECT_GT(midBackground.red(), dark()->background.red() + 60);
    EXPECT_LT(midBackground.red(), light()->background.red() - 60);

    host.scope->blendAnimation()->setCurrentTime(600);
    QApplication::processEvents();
    const QImage after = host.window.grab().toImage();
    EXPECT_EQ(after.pixelColor(5, 100), light()->background);
    // The ghost button's inside: panel over the background, now light.
    EXPECT_GT(after.pixelColor(30, 43).lightness(), 200);
    EXPECT_LT(before.pixelColor(30, 43).lightness(), 60);
}
