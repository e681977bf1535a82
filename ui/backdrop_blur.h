#pragma once

#include <QImage>
#include <QRectF>

class BackdropSource;
class QPainter;
class QWidget;

// Blurred pictures of backdrop sources, made once per source version and
// sigma at a reduced size, and painted in slices behind glass panels.
class BackdropBlur
{
public:
    // The nearest source behind w: an ancestor, or a sibling of w or of an
    // ancestor stacked below it. Null when there is none.
    static QWidget *sourceBehind(const QWidget *w);

    // Paints the blurred part of the source behind w into w's rectangle rect
    // (w's coordinates). Answers false when there is no source.
    static bool paintBehind(QPainter &p, const QWidget *w, const QRectF &rect, qreal sigma);

    // The blurred picture of a source (cached), for tests.
    static QImage blurred(const QWidget *sourceWidget, qreal sigma);
    static int blurCount();
};
