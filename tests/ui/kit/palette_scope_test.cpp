#include "ui/kit/palette_scope.h"

#include "core/preferences.h"
#include "core/theme_controller.h"
#include "support/kit_host.h"
#include "ui/buttons/ghost_button.h"
#include "ui/kit/text_view.h"
#include "ui/motion/curve.h"

#include <QPainter>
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

namespace {

// A plain element that fills itself with the palette's background and counts
// its paints.
class Probe : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), PaletteScope::of(this)->background);
    }
};

QColor shownAt(QWidget &window, QPoint at)
{
    return window.grab().toImage().pixelColor(at);
}

} // namespace

TEST_F(PaletteScopeTest, AShownWindowIsDrawnInTheNewThemeOnceForTheWholeBlend)
{
    KitHost host(ThemeId::braxDark, QSize(320, 200));
    auto *probe = new Probe(&host.window);
    probe->setGeometry(10, 10, 200, 120);
    host.show();
    // Whatever the first show left pending is painted now.
    host.window.repaint();
    QApplication::processEvents();
    ASSERT_EQ(shownAt(host.window, QPoint(50, 50)), dark()->background);
    const int before = probe->paints;

    host.controller.setTheme(ThemeId::braxLight);
    ASSERT_NE(host.scope->windowBlend(), nullptr);
    // The switch draws the window once in the new theme.
    EXPECT_EQ(probe->paints, before + 1);
    // The steps below set the time; the clock must not move it on between them.
    host.scope->blendAnimation()->pause();
    int lastRed = dark()->background.red();
    for (const int ms : {60, 150, 300, 420, 540}) {
        host.scope->blendAnimation()->setCurrentTime(ms);
        QApplication::processEvents();
        const QColor shown = shownAt(host.window, QPoint(50, 50));
        const double t = Curve::easeInOutCubic().transform(ms / 600.0);
        // The picture on screen moves along the curve from the old colour to the new.
        EXPECT_NEAR(shown.red(), dark()->background.red() + (light()->background.red() - dark()->background.red()) * t,
                    2)
            << ms;
        EXPECT_GE(shown.red(), lastRed) << ms;
        lastRed = shown.red();
    }
    // Nothing beneath the cover was painted again during the steps.
    EXPECT_EQ(probe->paints, before + 1);

    host.scope->blendAnimation()->setCurrentTime(600);
    QApplication::processEvents();
    EXPECT_EQ(host.scope->windowBlend(), nullptr);
    EXPECT_EQ(shownAt(host.window, QPoint(50, 50)), light()->background);
    EXPECT_EQ(shownAt(host.window, QPoint(300, 190)), light()->background);
}

TEST_F(PaletteScopeTest, ASecondSwitchBlendsFromThePictureOnScreen)
{
    KitHost host(ThemeId::braxDark, QSize(240, 160));
    host.show();
    host.controller.setTheme(ThemeId::braxLight);
    host.scope->blendAnimation()->setCurrentTime(300);
    QApplication::processEvents();
    const QColor midway = shownAt(host.window, QPoint(20, 20));
    ASSERT_GT(midway.red(), dark()->background.red() + 60);

    host.controller.setTheme(ThemeId::braxDark);
    ASSERT_NE(host.scope->windowBlend(), nullptr);
    QApplication::processEvents();
    const QColor restarted = shownAt(host.window, QPoint(20, 20));
    EXPECT_NEAR(restarted.red(), midway.red(), 2);
    EXPECT_NEAR(restarted.blue(), midway.blue(), 2);

    host.scope->blendAnimation()->setCurrentTime(600);
    QApplication::processEvents();
    EXPECT_EQ(shownAt(host.window, QPoint(20, 20)), dark()->background);
}

TEST_F(PaletteScopeTest, AResizeMidBlendDropsTheCoverAndTheWindowBlendsOnItself)
{
    KitHost host(ThemeId::braxDark, QSize(240, 160));
    host.show();
    host.controller.setTheme(ThemeId::braxLight);
    host.scope->blendAnimation()->setCurrentTime(200);
    ASSERT_NE(host.scope->windowBlend(), nullptr);

    host.window.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(host.scope->windowBlend(), nullptr);
    // The new part of the window shows the blend too, not a stale picture.
    host.scope->blendAnimation()->setCurrentTime(300);
    QApplication::processEvents();
    const QColor midway = shownAt(host.window, QPoint(280, 190));
    EXPECT_GT(midway.red(), dark()->background.red() + 60);
    EXPECT_LT(midway.red(), light()->background.red() - 60);

    host.scope->blendAnimation()->setCurrentTime(600);
    QApplication::processEvents();
    EXPECT_EQ(shownAt(host.window, QPoint(280, 190)), light()->background);
}
