/*
 * Checks that the epoch itself converts to a QDateTime and that the greatest qint64 throws
 * std::out_of_range.
 */
#include "core/epoch_millis.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

TEST(DateFromMillis, RefusesTimesOutOfRange)
{
    EXPECT_EQ(dateFromMillis(0), QDateTime::fromMSecsSinceEpoch(0));
    EXPECT_THROW(dateFromMillis(std::numeric_limits<qint64>::max()), std::out_of_range);
}
