#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

class QColor;
class QPainter;
class QPointF;
class QRectF;

// The rounded Material icons of the embedded icon font, by name
// ("check_circle", "sports_esports", ...).
class Icons
{
public:
    // The code point of the named icon, or 0 when the table lacks the name.
    static char32_t codePoint(QStringView name);
    // The text that draws the icon: its code point, or the name itself, which
    // the font resolves as a ligature.
    static QString glyph(QStringView name);
    // The icon font at a size in logical pixels.
    static QFont font(qreal size);

    // Draws the icon centred on a point, or centred in a rectangle.
    static void paint(QPainter &p, const QPointF &center, QStringView name, qreal size, const QColor &color);
    static void paint(QPainter &p, const QRectF &rect, QStringView name, qreal size, const QColor &color);
};
