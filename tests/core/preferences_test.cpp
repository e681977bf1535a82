/*
 * Checks that preferences written to an ini file are found again when it is reopened, and that a
 * value which cannot be read as a boolean yields the caller's fallback.
 */
#include "core/preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Preferences, ValuesSurviveReopeningTheFile)
{
    // Declared before prefs so that it is destroyed after it: the directory is deleted with this
    // object.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // The inner scope drops this prefs before the path is opened again, so the later reads
        // depend on what reached the file.
        auto prefs = Preferences::openFile(path);
        EXPECT_FALSE(prefs->getString(QStringLiteral("brax.gamenetId")).has_value());
        EXPECT_TRUE(prefs->getBool(QStringLiteral("brax.closeToTray"), true));
        prefs->setString(QStringLiteral("brax.gamenetId"), QStringLiteral("g-42"));
        prefs->setBool(QStringLiteral("brax.closeToTray"), false);
        // Too large for 32 bits, so a narrower integer on the way would show.
        prefs->setInt(QStringLiteral("usage.minutes"), 1234567890123);
    }
    auto prefs = Preferences::openFile(path);
    EXPECT_EQ(prefs->getString(QStringLiteral("brax.gamenetId")), QStringLiteral("g-42"));
    EXPECT_FALSE(prefs->getBool(QStringLiteral("brax.closeToTray"), true));
    EXPECT_EQ(prefs->getInt(QStringLiteral("usage.minutes")), 1234567890123);
    prefs->remove(QStringLiteral("brax.gamenetId"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("brax.gamenetId")));
}

TEST(Preferences, UnreadableBooleanAnswersTheFallback)
{
    QTemporaryDir dir;
    auto prefs = Preferences::openFile(dir.filePath(QStringLiteral("p.ini")));
    prefs->setString(QStringLiteral("brax.startMinimized"), QStringLiteral("maybe"));
    // Both fallbacks are tried, because a fixed answer would pass one of the two checks.
    EXPECT_TRUE(prefs->getBool(QStringLiteral("brax.startMinimized"), true));
    EXPECT_FALSE(prefs->getBool(QStringLiteral("brax.startMinimized"), false));
}
