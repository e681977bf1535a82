#pragma once

#include "ui/kit/app_text_style.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// Sets texts in an AppTextStyle: line boxes of size × height with the glyphs
// placed in them in proportion to ascent and descent, right to left unless
// told otherwise, one elided line or wrapped lines.
class KitText
{
public:
    struct Options
    {
        // Qt::AlignLeading/Trailing follow the paragraph direction.
        Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
        // Paragraph direction; Auto takes the painter's layout direction.
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
        // Wrap at word boundaries over as many lines as needed; otherwise one
        // line, cut with an ellipsis when it does not fit.
        bool wrap = false;
        // Without wrap: whether a line too long is cut with an ellipsis.
        bool elide = true;
        // With wrap: at most this many lines, the last one cut with an
        // ellipsis when the text goes on; 0 for no limit.
        int maxLines = 0;
    };

    // The size the text needs: the widest line and the line boxes' height.
    static QSizeF measure(const QString &text, const AppTextStyle &style, qreal maxWidth = 1e6, bool wrap = false,
                          int maxLines = 0);
    // The text as shown wrapped in width within maxLines lines: itself when it
    // fits, else its first lines with the rest cut to one elided line.
    static QString clamped(const QString &text, const AppTextStyle &style, qreal width, int maxLines,
                           Qt::LayoutDirection direction = Qt::RightToLeft);

    // Paints the text into rect. The colour is the style's, else fallback.
    static void paint(QPainter &p, const QRectF &rect, const QString &text, const AppTextStyle &style,
                      const QColor &fallback, const Options &options);
    static void paint(QPainter &p, const QRectF &rect, const QString &text, const AppTextStyle &style,
                      const QColor &fallback = Qt::black)
    {
        paint(p, rect, text, style, fallback, Options());
    }
};
