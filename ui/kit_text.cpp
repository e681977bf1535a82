/*
 * Measures and paints text in lines of the style's own height instead of the font's natural
 * spacing. Both entry points lay text out through the same helper, so wrapping follows the same
 * rules in each. Painting goes line by line: it works out the left edge and the baseline, draws
 * the shadows, then the text over them. Blurred shadows come from pictures kept in static caches
 * that outlive a call, while sharp ones are drawn directly.
 */
#include "ui/kit_text.h"

#include "ui/blur.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

struct Line
{
    QTextLine line;
    qreal width = 0;
};

// Lays text out in lines of the given width (one unlimited line without wrap).
void layoutText(QTextLayout &layout, const QString &text, const QFont &font, qreal width, bool wrap,
                Qt::LayoutDirection dir)
{
    layout.setText(text);
    layout.setFont(font);
    QTextOption opt;
    opt.setTextDirection(dir);
    opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Absolute left keeps Qt from mirroring right-to-left lines, because paint() works out each
    // line's x itself.
    opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(opt);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Without wrap the width is so large that alignment or overflow never comes into play;
        // callers read the natural width instead.
        line.setLineWidth(wrap ? width : 1e6);
        // Lines are all left at the origin, as paint() adds the vertical step for each one.
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

// Splits the line height in the proportion of ascent to descent, which spreads spare room over
// both. With ascent 12, descent 4 and a line height of 24, the baseline sits at 24 * 12 / 16 = 18.
// A font with no metrics falls back to 80% of the height.
qreal baselineIn(const QFont &font, qreal lineHeight)
{
    const QFontMetricsF fm(font);
    const qreal a = fm.ascent();
    const qreal d = fm.descent();
    return a + d > 0 ? lineHeight * a / (a + d) : lineHeight * 0.8;
}

// Answers the blurred picture of one line of text. origin receives the offset from the start of
// the baseline to the picture's top left corner, so the caller adds it to the place where the text
// would be drawn.
QImage shadowImage(const QString &text, const QFont &font, const QColor &color, qreal sigma, Qt::LayoutDirection dir,
                   QPointF &origin)
{
    using Key = QString;
    static QCache<Key, QImage> cache(8 * 1024 * 1024);
    static QCache<Key, QPointF> origins(4096);
    // Everything that changes the pixels belongs in the key. The null characters keep neighbouring
    // parts from running together.
    const Key key = text + QChar(0) + font.key() + QChar(0) + QString::number(color.rgba()) + QChar(0) +
                    QString::number(sigma, 'f', 1) + QChar(0) + QString::number(int(dir));
    // The two caches evict separately, so a picture counts as a hit only while its origin is still
    // there too.
    if (QImage *hit = cache.object(key); hit && origins.object(key)) {
        origin = *origins.object(key);
        return *hit;
    }
    const QFontMetricsF fm(font);
    // A Gaussian fades to almost nothing by three sigma; this margin on each side keeps the blur
    // from being cut off.
    const int e = int(std::ceil(3 * sigma));
    const qreal w = fm.horizontalAdvance(text);
    QImage img(int(std::ceil(w)) + 2 * e + 2, int(std::ceil(fm.ascent() + fm.descent())) + 2 * e + 2,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the blur works on the image's pixels.
        QPainter p(&img);
        p.setFont(font);
        p.setPen(color);
        p.setLayoutDirection(dir);
        p.drawText(QPointF(e + 1, e + 1 + fm.ascent()), text);
    }
    Blur::gaussian(img, sigma);
    // Reverses the position used in drawText(): with sigma 2 and ascent 12, e is 6 and the origin
    // is (-7, -19).
    origin = QPointF(-(e + 1), -(e + 1 + fm.ascent()));
    // The cost is in bytes, against a limit of 8 MiB. The cache owns its copy and may drop it at
    // once when it is too big, so the local image is what gets returned.
    cache.insert(key, new QImage(img), img.sizeInBytes());
    origins.insert(key, new QPointF(origin));
    return img;
}

} // namespace

QSizeF KitText::measure(const QString &text, const AppTextStyle &style, qreal maxWidth, bool wrap)
{
    QTextLayout layout;
    layoutText(layout, text, style.font(), maxWidth, wrap, Qt::RightToLeft);
    qreal width = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        width = std::max(width, layout.lineAt(i).naturalTextWidth());
    if (!wrap)
        width = std::min(width, maxWidth);
    // Empty text still takes the height of one line.
    return QSizeF(std::ceil(width), std::max(1, layout.lineCount()) * style.lineHeight());
}

void KitText::paint(QPainter &p, const QRectF &rect, const QString &text, const AppTextStyle &style,
                    const QColor &fallback, const Options &options)
{
    if (text.isEmpty())
        return;
    const QColor color = style.color.value_or(fallback);
    if (color.alpha() == 0)
        return;
    const Qt::LayoutDirection dir =
        options.direction == Qt::LayoutDirectionAuto ? p.layoutDirection() : options.direction;
    const QFont font = style.font();

    QString shown = text;
    if (!options.wrap && options.elide) {
        const QFontMetricsF fm(font);
        // Half a pixel of slack keeps text that was measured to fit from being elided over a
        // rounding difference.
        if (fm.horizontalAdvance(text) > rect.width() + 0.5)
            shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    }

    QTextLayout layout;
    layoutText(layout, shown, font, rect.width(), options.wrap, dir);
    const int lines = std::max(1, layout.lineCount());
    const qreal lh = style.lineHeight();
    const qreal blockHeight = lines * lh;

    qreal top = rect.top();
    if (options.align & Qt::AlignBottom)
        top = rect.bottom() - blockHeight;
    else if (options.align & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - blockHeight) / 2;

    // Horizontal alignment in visual terms.
    const Qt::Alignment h = options.align & Qt::AlignHorizontal_Mask;
    // As in Qt, left and right without AlignAbsolute mean start and end, so they swap in
    // right-to-left text. No horizontal flag means the start edge.
    enum { Left, Right, Center } side = Left;
    if (h & Qt::AlignHCenter)
        side = Center;
    else if (h & Qt::AlignRight)
        side = (h & Qt::AlignAbsolute) || dir == Qt::LeftToRight ? Right : Left;
    else if (h & Qt::AlignLeft)
        side = (h & Qt::AlignAbsolute) || dir == Qt::LeftToRight ? Left : Right;
    else   // leading
        side = dir == Qt::RightToLeft ? Right : Left;

    const qreal baseline = baselineIn(font, lh);
    p.save();
    p.setFont(font);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const qreal w = line.naturalTextWidth();
        qreal x = rect.left();
        if (side == Right)
            x = rect.right() - w;
        else if (side == Center)
            x = rect.left() + (rect.width() - w) / 2;
        // QTextLine draws from its top, so taking off its ascent puts the baseline where
        // baselineIn() wants it.
        const qreal y = top + i * lh + baseline - line.ascent();
        // QTextLine draws at its own offset inside the line: undo it.
        const QPointF at(x - line.naturalTextRect().left(), y);
        for (const TextShadow &shadow : style.shadows) {
            if (shadow.color.alpha() == 0)
                continue;
            const qreal sigma = Blur::sigmaOf(shadow.blurRadius);
            // Each line has its own picture, so the shadow follows the wrapped and elided text
            // rather than the original string.
            const QString part = shown.mid(line.textStart(), line.textLength());
            if (sigma <= 0) {
                p.setPen(shadow.color);
                line.draw(&p, at + shadow.offset);
            } else {
                QPointF origin;
                const QImage img = shadowImage(part, font, shadow.color, sigma, dir, origin);
                // The picture is placed from the baseline and x, not from at, because origin
                // already covers the ascent and the margin.
                p.drawImage(QPointF(x, top + i * lh + baseline) + shadow.offset + origin, img);
            }
        }
        p.setPen(color);
        line.draw(&p, at);
    }
    p.restore();
}
