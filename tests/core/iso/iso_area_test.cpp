/*
 * Checks that a hall size defaults to 32 by 22 and that width and height are clamped separately,
 * to 12–64 and 10–44 cells.
 */
#include "core/iso/iso_area.h"

#include <gtest/gtest.h>

TEST(IsoArea, DefaultsTo32By22AndHoldsSizesToTheirRanges)
{
    EXPECT_EQ(IsoArea().w(), 32);
    EXPECT_EQ(IsoArea().h(), 22);
    struct Case
    {
        int w, h, expectedW, expectedH;
    };
    const Case cases[] = {
        {12, 10, 12, 10}, {64, 44, 64, 44}, {11, 9, 12, 10}, {65, 45, 64, 44},
        {-5, 0, 12, 10},  {40, 30, 40, 30}, {1000, 1000, 64, 44},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        const IsoArea area(c.w, c.h);
        EXPECT_EQ(area.w(), c.expectedW);
        EXPECT_EQ(area.h(), c.expectedH);
    }
    EXPECT_EQ(IsoArea(32, 22), IsoArea());
    // Equality sees the clamped sizes: 5 by 5 is already 12 by 10 when compared.
    EXPECT_EQ(IsoArea(5, 5), IsoArea(12, 10));
    EXPECT_NE(IsoArea(32, 23), IsoArea());
    EXPECT_NE(IsoArea(33, 22), IsoArea());
}
