#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>

#include <optional>

// A text shadow: colour, offset and blur radius.
struct TextShadow
{
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
};

// How a text is set: family "Vazirmatn" (fallback "VazirmatnLatin"), size in
// logical pixels, line height as a multiple of the size, weight 100..900.
// Colour, letter spacing and shadows are inherited unless given.
struct AppTextStyle
{
    qreal size = 14;
    std::optional<QColor> color;
    qreal height = 1.55;
    std::optional<qreal> letterSpacing;
    QList<TextShadow> shadows;
    int weight = 500;

    QFont font() const;
    // Height of one line box.
    qreal lineHeight() const { return size * height; }

    AppTextStyle withColor(const QColor &c) const;
    AppTextStyle withWeight(int w) const;
    AppTextStyle withHeight(qreal h) const;
    AppTextStyle withSize(qreal s) const;
    AppTextStyle withLetterSpacing(qreal s) const;
    AppTextStyle withShadows(const QList<TextShadow> &s) const;
};

// The one factory of the screens' text styles.
AppTextStyle appTextStyle(qreal size, std::optional<QColor> color = std::nullopt, qreal height = 1.55,
                          std::optional<qreal> letterSpacing = std::nullopt, const QList<TextShadow> &shadows = {},
                          int weight = 500);
