/*
 * Checks reading a whole number within bounds from a JSON value, with the same results for both
 * library object types.
 */
#include "tavrin_lan/json_read.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

TEST(JsonRead, WholeInRefusesWhatNoIntegerInRangeHolds)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    struct Case
    {
        const char *json;
        qint64 lo, hi;
        std::optional<qint64> expected;
    };
    // Fractions are cut off before the bounds are tested, so 4.99 fits 0 to 4 as 4 and -0.5 fits
    // as 0. 18446744073709551615 parses as an unsigned number, and a bare cast to qint64 would
    // make it -1. Text, null and booleans are not converted.
    const Case cases[] = {
        {"42", kMin, kMax, 42},
        {"-7.9", kMin, kMax, -7},
        {"9223372036854775807", kMin, kMax, kMax},
        {"9223372036854775808", kMin, kMax, std::nullopt},
        {"18446744073709551615", kMin, kMax, std::nullopt},
        {"-9223372036854775808", kMin, kMax, kMin},
        {"-9223372036854775808.0", kMin, kMax, kMin},  // -2^63 as a real
        {"9223372036854775807.0", kMin, kMax, std::nullopt}, // 2^63 as a real
        {"1e300", kMin, kMax, std::nullopt},
        {"-1e300", kMin, kMax, std::nullopt},
        {"5", 0, 4, std::nullopt},
        {"4.99", 0, 4, 4},
        {"-0.5", 0, 4, 0},
        {"-1", 0, 4, std::nullopt},
        {"\"3\"", kMin, kMax, std::nullopt},
        {"null", kMin, kMax, std::nullopt},
        {"true", kMin, kMax, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const auto ordered = nlohmann::ordered_json::parse(c.json);
        const auto plain = nlohmann::json::parse(c.json);
        EXPECT_EQ(JsonRead::wholeIn(&ordered, c.lo, c.hi), c.expected);
        EXPECT_EQ(JsonRead::wholeIn(&plain, c.lo, c.hi), c.expected);
    }
    // A null pointer gives no value. The type is spelled out because nullptr cannot tell the
    // template which one to use.
    EXPECT_EQ(JsonRead::wholeIn<nlohmann::json>(nullptr), std::nullopt);
}
