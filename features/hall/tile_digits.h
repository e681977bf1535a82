#pragma once

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QStringView>

class QPainter;
class QPointF;

// The glyphs of digits and their separators in one font, shaped once: a clock
// or an amount changes every second, the glyphs it is made of do not. Digits
// never join, so a line of them is drawn glyph after glyph from the kept
// glyphs and advances, without shaping it again.
class TileDigits
{
public:
    // The glyphs of font, made on first use and kept.
    static const TileDigits &of(const QFont &font);

    // Whether every character of text has a kept glyph.
    bool covers(QStringView text) const;
    qreal width(QStringView text) const;
    // The baseline from the top of a line box of lineHeight, as the kit
    // places a line of this font.
    qreal baseline(qreal lineHeight) const;
    // The natural width of text laid out as one line of font in direction
    // dir, as the kit lays it out (kept per text and font).
    static qreal lineWidth(const QString &text, const QFont &font, Qt::LayoutDirection dir);
    // Draws text left to right from start (on its baseline) in the pen's colour.
    void draw(QPainter &p, const QPointF &start, QStringView text) const;

private:
    explicit TileDigits(const QFont &font);

    struct Glyph
    {
        quint32 index = 0;
        qreal advance = 0;
    };
    QRawFont m_raw;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    QHash<char16_t, Glyph> m_glyphs;
};
