#pragma once

#include <QColor>
#include <QSizeF>

// The look of the filled buttons of dialogs and forms: fill and text colour
// while enabled (the toolkit's disabled colours otherwise), corner radius and
// smallest size. Pressed or focused shows the foreground at 10 % over the
// fill, hovered at 8 %.
struct DialogButtonStyle
{
    QColor background;
    QColor foreground;
    qreal radius = 16;
    QSizeF minimumSize;

    static constexpr qreal pressedOverlay = 0.10;
    static constexpr qreal focusedOverlay = 0.10;
    static constexpr qreal hoveredOverlay = 0.08;
};

inline DialogButtonStyle dialogButtonStyle(const QColor &background, const QColor &foreground, qreal radius,
                                           const QSizeF &minimumSize = QSizeF())
{
    return DialogButtonStyle{background, foreground, radius, minimumSize};
}
