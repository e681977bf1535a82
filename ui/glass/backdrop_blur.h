#pragma once

#include <QImage>
#include <QRectF>

#include <optional>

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

    // What lies behind w's rectangle rect (w's coordinates): the blurred
    // picture of the source and the part of it that rect covers. While the
    // source's picture is a mix of two, it is (1 - t) × image + t × second
    // (both opaque, of one size).
    struct Behind
    {
        QImage image;
        QRectF sourceRect;
        QImage second;
        qreal t = 0;
    };
    // Nothing when there is no source.
    static std::optional<Behind> behind(const QWidget *w, const QRectF &rect, qreal sigma);
    // Paints what behind() found into rect (smoothly scaled, the two mixed).
    // Touches no widget.
    static void paint(QPainter &p, const QRectF &rect, const Behind &behind);

    // Paints the blurred part of the source behind w into w's rectangle rect
    // (w's coordinates). Answers false when there is no source.
    static bool paintBehind(QPainter &p, const QWidget *w, const QRectF &rect, qreal sigma);

    // The blurred picture of a source (cached), for tests.
    static QImage blurred(const QWidget *sourceWidget, qreal sigma);
    static int blurCount();
};
