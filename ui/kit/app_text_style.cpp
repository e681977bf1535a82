/*
 * Turns a text style into a QFont and derives changed copies of it. The with... methods work on a
 * copy, so calls can be chained and the original stays as it was. font() carries over family,
 * size, weight and letter spacing; colour, line height and shadows have no place in it and are
 * left to the code that lays out and paints the text.
 */
#include "ui/kit/app_text_style.h"

#include "ui/kit/app_fonts.h"

#include <algorithm>

QFont AppTextStyle::font() const
{
    QFont f;
    f.setFamilies({AppFonts::textFamily, QStringLiteral("VazirmatnLatin")});
    // Sizes are logical pixels; points are 3/4 of a pixel at 96 dpi.
    f.setPointSizeF(size * 0.75);
    // The static weight files stand in for the variable "wght" axis.
    f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    // Unset spacing leaves the font's default alone, while a given 0 is still set explicitly.
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

AppTextStyle AppTextStyle::withColor(const QColor &c) const
{
    AppTextStyle s = *this;
    s.color = c;
    return s;
}

AppTextStyle AppTextStyle::withWeight(int w) const
{
    AppTextStyle s = *this;
    s.weight = w;
    return s;
}

AppTextStyle AppTextStyle::withHeight(qreal h) const
{
    AppTextStyle s = *this;
    s.height = h;
    return s;
}

AppTextStyle AppTextStyle::withSize(qreal size) const
{
    AppTextStyle s = *this;
    s.size = size;
    return s;
}

AppTextStyle AppTextStyle::withLetterSpacing(qreal spacing) const
{
    AppTextStyle s = *this;
    s.letterSpacing = spacing;
    return s;
}

AppTextStyle AppTextStyle::withShadows(const QList<TextShadow> &shadows) const
{
    AppTextStyle s = *this;
    s.shadows = shadows;
    return s;
}

AppTextStyle appTextStyle(qreal size, std::optional<QColor> color, qreal height, std::optional<qreal> letterSpacing,
                          const QList<TextShadow> &shadows, int weight)
{
    AppTextStyle s;
    s.size = size;
    s.color = color;
    s.height = height;
    s.letterSpacing = letterSpacing;
    s.shadows = shadows;
    s.weight = weight;
    return s;
}
