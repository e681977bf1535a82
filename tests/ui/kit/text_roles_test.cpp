#include "ui/kit/text_roles.h"

#include <gtest/gtest.h>

// A role fixes size, weight and line height only: a colour, letter spacing or
// shadows baked in would override what each view asks for (its palette role
// would stop colouring the text, and a theme switch would leave it behind).
TEST(TextRole, RolesLeaveColourSpacingAndShadowsToTheView)
{
    struct Case
    {
        const char *name;
        AppTextStyle (*role)();
    };
    const Case cases[] = {
        {"screenTitle", TextRole::screenTitle},   {"cardTitle", TextRole::cardTitle},
        {"blockTitle", TextRole::blockTitle},     {"itemTitle", TextRole::itemTitle},
        {"bigFigure", TextRole::bigFigure},       {"figure", TextRole::figure},
        {"lineValue", TextRole::lineValue},       {"buttonLabel", TextRole::buttonLabel},
        {"tabLabel", TextRole::tabLabel},         {"label", TextRole::label},
        {"chipLabel", TextRole::chipLabel},       {"fieldLabel", TextRole::fieldLabel},
        {"smallLabel", TextRole::smallLabel},     {"badge", TextRole::badge},
        {"strong", TextRole::strong},             {"lineTitle", TextRole::lineTitle},
        {"bodyLarge", TextRole::bodyLarge},       {"body", TextRole::body},
        {"bodyStrong", TextRole::bodyStrong},     {"bodySmall", TextRole::bodySmall},
        {"formError", TextRole::formError},       {"caption", TextRole::caption},
        {"captionSmall", TextRole::captionSmall},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AppTextStyle style = c.role();
        EXPECT_FALSE(style.color.has_value());
        EXPECT_FALSE(style.letterSpacing.has_value());
        EXPECT_TRUE(style.shadows.isEmpty());
    }
}
