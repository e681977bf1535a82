/*
 * Measures and draws runs of digits without shaping the text each time. A caller gets the kept set
 * of a font from of and should ask covers first, because width and draw pass over characters that
 * have no kept glyph. lineWidth stands apart: it lays the text out in full and keeps the result by
 * text, font and direction.
 */
#include "features/hall/tile_digits.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <map>
#include <memory>

namespace {

// Persian and Latin digits, the time and the thousands separators, the sign.
QString shapedCharacters()
{
    QString s = QStringLiteral("0123456789:,.-");
    for (char16_t c = 0x06F0; c <= 0x06F9; ++c)
        s.append(QChar(c));
    s.append(QChar(0x066B));
    s.append(QChar(0x066C));
    return s;
}

} // namespace

const TileDigits &TileDigits::of(const QFont &font)
{
    // Entries are never removed, so a returned reference stays good while the program runs.
    static std::map<QString, std::unique_ptr<TileDigits>> kept;
    std::unique_ptr<TileDigits> &slot = kept[font.key()];
    if (!slot)
        slot.reset(new TileDigits(font));
    return *slot;
}

TileDigits::TileDigits(const QFont &font) : m_raw(QRawFont::fromFont(font))
{
    const QFontMetricsF fm(font);
    m_ascent = fm.ascent();
    m_descent = fm.descent();
    // The ascent and descent are already set, so baseline works even when the glyph table stays
    // empty and covers answers false.
    if (!m_raw.isValid())
        return;
    const QString chars = shapedCharacters();
    const QList<quint32> indexes = m_raw.glyphIndexesForString(chars);
    // The loop pairs characters and glyphs by position, so the counts must agree; otherwise no
    // glyph is kept.
    if (indexes.size() != chars.size())
        return;
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(indexes);
    for (qsizetype i = 0; i < chars.size(); ++i) {
        // Index 0 is the font's missing glyph; leaving it out makes covers refuse text with that
        // character.
        if (indexes[i] != 0 && i < advances.size())
            m_glyphs.insert(chars[i].unicode(), Glyph{indexes[i], advances[i].x()});
    }
}

bool TileDigits::covers(QStringView text) const
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!m_glyphs.contains(c.unicode()))
            return false;
    }
    return true;
}

qreal TileDigits::width(QStringView text) const
{
    qreal w = 0;
    for (const QChar c : text)
        w += m_glyphs.value(c.unicode()).advance;
    return w;
}

qreal TileDigits::lineWidth(const QString &text, const QFont &font, Qt::LayoutDirection dir)
{
    static QHash<QString, qreal> kept;
    // The separators keep the end of the text from running into the font's key.
    const QString key = text + QChar(0x1f) + font.key() + QChar(0x1f) + QString::number(int(dir));
    if (const auto it = kept.constFind(key); it != kept.constEnd())
        return *it;
    // Bounds the memory: with 257 widths kept, the next new one empties the table and starts over.
    if (kept.size() > 256)
        kept.clear();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(dir);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal width = 0;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    kept.insert(key, width);
    return width;
}

qreal TileDigits::baseline(qreal lineHeight) const
{
    const qreal sum = m_ascent + m_descent;
    // An ascent of 12 and a descent of 3 in a line of 30 put the baseline at 24.
    return sum > 0 ? lineHeight * m_ascent / sum : lineHeight * 0.8;
}

void TileDigits::draw(QPainter &p, const QPointF &start, QStringView text) const
{
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    for (const QChar c : text) {
        const auto it = m_glyphs.constFind(c.unicode());
        if (it == m_glyphs.constEnd())
            continue;
        indexes.append(it->index);
        positions.append(QPointF(x, 0));
        x += it->advance;
    }
    if (indexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    p.drawGlyphRun(start, run);
}
