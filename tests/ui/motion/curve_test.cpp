/*
 * Samples the easing curves at known points, at their ends and outside their range.
 */
#include "ui/motion/curve.h"

#include <gtest/gtest.h>

TEST(Curve, NamedCurvesKeepTheirEndsAndShapes)
{
    struct Case
    {
        const char *name;
        Curve curve;
        double at;
        double expected;
    };
    // Values of the cubic Bézier curves at a few points.
    const Case cases[] = {
        {"linear", Curve::linear(), 0.3, 0.3},
        {"easeOutCubic", Curve::easeOutCubic(), 0.5, 0.8751},
        {"easeInOutCubic", Curve::easeInOutCubic(), 0.25, 0.0872},
        {"easeInOutCubic", Curve::easeInOutCubic(), 0.5, 0.5169},
        {"easeOut", Curve::easeOut(), 0.5, 0.6846},
        {"easeIn", Curve::easeIn(), 0.5, 0.3154},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.transform(c.at), c.expected, 0.002);
        EXPECT_DOUBLE_EQ(c.curve.transform(0), 0);
        EXPECT_DOUBLE_EQ(c.curve.transform(1), 1);
        // Input outside 0 to 1 is clamped, so -1 gives the start and 2 the end.
        EXPECT_DOUBLE_EQ(c.curve.transform(-1), 0);
        EXPECT_DOUBLE_EQ(c.curve.transform(2), 1);
    }
    // The back curve overshoots before it settles.
    double peak = 0;
    // Steps of 0.01 come close enough to the top for the wide bounds below.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, Curve::easeOutBack().transform(i / 100.0));
    EXPECT_GT(peak, 1.05);
    EXPECT_LT(peak, 1.15);
}
