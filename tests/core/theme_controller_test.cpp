/*
 * Checks that ThemeController takes its theme from the stored preference, falls back to braxDark
 * for names it does not know, and writes and signals only on a real change. The controller works
 * on a Preferences object owned by the test, which must outlive it.
 */
#include "core/theme_controller.h"

#include "core/preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ThemeControllerTest : public ::testing::Test
{
protected:
    // Each call opens the same file anew, so a second object shows what has reached the disk.
    std::unique_ptr<Preferences> open() { return Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini"))); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ThemeControllerTest, StoredNameChoosesTheThemeExactly)
{
    struct Case
    {
        std::optional<QString> stored;
        ThemeId expected;
    };
    const Case cases[] = {
        {std::nullopt, ThemeId::braxDark},
        {QStringLiteral("braxLight"), ThemeId::braxLight},
        {QStringLiteral("braxDark"), ThemeId::braxDark},
        {QStringLiteral("BraxLight"), ThemeId::braxDark},
        {QStringLiteral("light"), ThemeId::braxDark},
        {QString(), ThemeId::braxDark},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<absent>")).toStdString());
        auto prefs = open();
        // The cases share one file, so the value of the case before must go first.
        prefs->remove(ThemeController::preferenceKey);
        if (c.stored)
            prefs->setString(ThemeController::preferenceKey, *c.stored);
        ThemeController controller(prefs.get());
        EXPECT_EQ(controller.id(), c.expected);
        // Reading writes nothing back.
        EXPECT_EQ(prefs->getString(ThemeController::preferenceKey), c.stored);
    }
}

TEST_F(ThemeControllerTest, SwitchingStoresTheNameAndNotifiesOnce)
{
    auto prefs = open();
    ThemeController controller(prefs.get());
    QSignalSpy spy(&controller, &ThemeController::changed);

    // Choosing the default while nothing is stored leaves the key absent.
    controller.setTheme(ThemeId::braxDark);   // already in force
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(prefs->contains(ThemeController::preferenceKey));

    controller.setTheme(ThemeId::braxLight);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(controller.id(), ThemeId::braxLight);
    // Writes pending values out before the second object reads the file.
    prefs->sync();
    EXPECT_EQ(open()->getString(ThemeController::preferenceKey), QStringLiteral("braxLight"));

    // Going back to the default stores its name instead of removing the key.
    controller.setTheme(ThemeId::braxDark);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(prefs->getString(ThemeController::preferenceKey), QStringLiteral("braxDark"));
}
