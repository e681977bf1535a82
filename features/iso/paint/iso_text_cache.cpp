/*
 * Breaks right-to-left text into lines, measures it once and keeps the result for reuse, then
 * draws it from ready-made images. textPainter() looks up or builds an IsoText holding lines,
 * colour and size; its draw() renders those lines to an image for the painter's scale and reuses
 * that image while the scale stays about the same. Both steps take the font from the same style
 * helper, so the drawn text fits the measured box. Neither cache has a lock, so calls must not
 * overlap on different threads.
 */
#include "features/iso/paint/iso_text_cache.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

QHash<QString, std::shared_ptr<const IsoText>> &tpCache()
{
    static QHash<QString, std::shared_ptr<const IsoText>> cache;
    return cache;
}

AppTextStyle styleOf(qreal size, const QColor &color, int weight)
{
    return appTextStyle(size, color, 1.15, std::nullopt, {}, weight);
}

// Lays the text out as one line that starts at x = 0, for the caller to place. In right-to-left
// text Qt mirrors AlignLeft; AlignAbsolute stops that, or the line would sit at the far end of the
// 1e6 width.
void layoutLine(QTextLayout &layout, const QString &text, const QFont &font)
{
    layout.setText(text);
    layout.setFont(font);
    QTextOption opt;
    opt.setTextDirection(Qt::RightToLeft);
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(opt);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

} // namespace

std::shared_ptr<const IsoText> IsoTextCache::textPainter(const QString &text, const QColor &color, qreal size,
                                                         qreal maxWidth, int maxLines, int weight)
{
    // Holds every argument, since each one changes the lines, the size or the look. The text may
    // contain the separator itself, but the five fields after it are plain numbers, so two
    // different texts can't run together into one key.
    const QString key = text + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
                        QString::number(color.rgba()) + QLatin1Char('|') + QString::number(weight) +
                        QLatin1Char('|') + QString::number(maxWidth) + QLatin1Char('|') + QString::number(maxLines);
    auto &cache = tpCache();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // Empties the whole cache instead of picking entries. Texts already handed out live on through
    // their shared pointers.
    if (cache.size() > maxEntries)
        cache.clear();
    const AppTextStyle style = styleOf(size, color, weight);
    const QFont font = style.font();
    const QFontMetricsF fm(font);
    auto out = std::make_shared<IsoText>();
    // One paragraph: line breaks in the text are spaces.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
    if (maxLines <= 1) {
        out->m_lines = {fm.elidedText(flat, Qt::ElideRight, maxWidth)};
    } else {
        const QString shown = KitText::clamped(flat, style, maxWidth, maxLines, Qt::RightToLeft);
        QTextLayout layout(shown, font);
        QTextOption opt;
        opt.setTextDirection(Qt::RightToLeft);
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before the next createLine(), which starts where this line
            // ends.
            line.setLineWidth(maxWidth);
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount() && i < maxLines; ++i) {
            const QTextLine line = layout.lineAt(i);
            out->m_lines << shown.mid(line.textStart(), line.textLength()).trimmed();
        }
        // Keeps at least one line, so empty text still takes up one line of height.
        if (out->m_lines.isEmpty())
            out->m_lines << QString();
    }
    // The widest line, held to maxWidth and then rounded up to a whole unit: 99.2 becomes 100.
    qreal w = 0;
    for (const QString &line : out->m_lines)
        w = std::max(w, std::min(fm.horizontalAdvance(line), maxWidth));
    out->m_color = color;
    out->m_fontSize = size;
    out->m_weight = weight;
    out->m_lineHeight = style.lineHeight();
    out->m_size = QSizeF(std::ceil(w), out->m_lineHeight * out->m_lines.size());
    cache.insert(key, out);
    return out;
}

int IsoTextCache::size()
{
    return static_cast<int>(tpCache().size());
}

void IsoTextCache::clear()
{
    tpCache().clear();
}

void IsoText::draw(QPainter &p, const QPointF &topLeft) const
{
    if (m_lines.isEmpty() || m_size.isEmpty())
        return;
    const QTransform dt = p.deviceTransform();
    // The root of the determinant is the mean scale of the transform, whatever its rotation. The
    // lower limit keeps the bucket at 1 or more (0.05 * 16 rounds to 1), so the divisions by s
    // below are valid.
    const qreal scale = std::max<qreal>(0.05, std::sqrt(std::abs(dt.determinant())));
    // Scales are grouped in sixteenths so that a slow zoom doesn't render at each step: 1.52 gives
    // bucket 24, an image made at 1.5.
    const int bucket = static_cast<int>(std::lround(scale * 16));
    auto it = m_images.find(bucket);
    if (it == m_images.end()) {
        // At most seven scales are held for one text; the next new one clears them first.
        if (m_images.size() > 6)
            m_images.clear();
        const qreal s = bucket / 16.0;
        const int pad = 2;
        QImage img(static_cast<int>(std::ceil(m_size.width() * s)) + 2 * pad,
                   static_cast<int>(std::ceil(m_size.height() * s)) + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The inner scope ends this painter before img is stored in m_images.
            QPainter q(&img);
            q.setRenderHint(QPainter::Antialiasing, true);
            q.setRenderHint(QPainter::TextAntialiasing, true);
            q.translate(pad, pad);
            q.scale(s, s);
            q.setPen(m_color);
            const QFont font = styleOf(m_fontSize, m_color, m_weight).font();
            const QFontMetricsF fm(font);
            for (int i = 0; i < m_lines.size(); ++i) {
                QTextLayout layout;
                layoutLine(layout, m_lines[i], font);
                if (layout.lineCount() == 0)
                    continue;
                const QTextLine line = layout.lineAt(0);
                // Right aligned; each line in its box as the kit sets it.
                const qreal x = m_size.width() - line.naturalTextWidth();
                // Centres the font's height in the line: with a line of 20 and ascent plus descent
                // of 16, the text starts 2 lower.
                const qreal y = i * m_lineHeight + (m_lineHeight - (fm.ascent() + fm.descent())) / 2;
                layout.draw(&q, QPointF(x, y));
            }
        }
        it = m_images.insert(bucket, img);
    }
    const qreal s = bucket / 16.0;
    const QImage &img = *it;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The border of 2 image pixels is 2 / s units here, so shifting by it puts the text's own
    // corner on topLeft. Smooth scaling evens out the gap between the bucket's scale and the real
    // one.
    p.drawImage(QRectF(topLeft - QPointF(2 / s, 2 / s), QSizeF(img.width() / s, img.height() / s)), img);
    p.restore();
}
