/*
 * Defines the text styles as plain number triples (size, weight, line height) passed through one
 * helper. They are built anew on each call and keep no state, so a changed number shows up
 * wherever a style is fetched afterwards.
 */
#include "ui/kit/text_roles.h"

namespace TextRole {

namespace {

// Sets nothing beyond these three values, which leaves the colour open for the view to choose.
AppTextStyle role(qreal size, int weight, qreal height)
{
    return appTextStyle(size).withWeight(weight).withHeight(height);
}

} // namespace

AppTextStyle screenTitle() { return role(24, 900, 1.5); }
AppTextStyle cardTitle() { return role(16, 800, 1.4); }
AppTextStyle blockTitle() { return role(15, 800, 1.4); }
AppTextStyle itemTitle() { return role(14, 800, 1.3); }

AppTextStyle bigFigure() { return role(24, 900, 1.2); }
AppTextStyle figure() { return role(14, 800, 1.55); }
AppTextStyle lineValue() { return role(13.5, 800, 1.55); }

// The same numbers as figure(), kept separately: changing one does not move the other.
AppTextStyle buttonLabel() { return role(14, 800, 1.55); }
AppTextStyle tabLabel() { return role(13.5, 800, 1.55); }
AppTextStyle label() { return role(13.5, 600, 1.55); }
// Differs from fieldLabel() only in its tighter line height.
AppTextStyle chipLabel() { return role(12.5, 700, 1.3); }
AppTextStyle fieldLabel() { return role(12.5, 700, 1.55); }
AppTextStyle smallLabel() { return role(12, 600, 1.55); }
AppTextStyle badge() { return role(11, 800, 1.2); }

AppTextStyle strong() { return role(14, 700, 1.55); }
AppTextStyle lineTitle() { return role(13.5, 700, 1.55); }
AppTextStyle bodyLarge() { return role(13.5, 500, 1.55); }
AppTextStyle body() { return role(13, 500, 1.55); }
AppTextStyle bodyStrong() { return role(13, 700, 1.55); }
AppTextStyle bodySmall() { return role(12.5, 500, 1.55); }
AppTextStyle formError() { return role(12.5, 600, 1.6); }
AppTextStyle caption() { return role(12, 500, 1.55); }
AppTextStyle captionSmall() { return role(11.5, 500, 1.55); }

} // namespace TextRole
