/*
 * Checks that a TestClock sets the time Clock gives and can be moved on, and that local time
 * follows Tehran.
 */
#include "base/clock.h"
#include "support/test_clock.h"

#include <gtest/gtest.h>

TEST(Clock, TestClockControlsAndRestoresTheTime)
{
    const qint64 before = Clock::nowMs();
    {
        TestClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        EXPECT_EQ(Clock::now(), QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        clock.advanceSeconds(90);
        EXPECT_EQ(Clock::now().time(), QTime(10, 1, 30));
    }
    // The TestClock ended with its block, so this reads the restored clock.
    EXPECT_GE(Clock::nowMs(), before);
}

TEST(Clock, TestsRunInTheHallsTimeZone)
{
    // 2026-12-17 00:00 UTC is 03:30 in Tehran (no daylight saving since 2022).
    const QDateTime utc(QDate(2026, 12, 17), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(utc.toLocalTime().time(), QTime(3, 30));
}
