/*
 * Measures and paints text in a style, with the style's own line height, eliding and shadows.
 * paint settles colour and direction, shortens the text if asked, fetches a layout and draws it
 * line by line, shadows beneath the text; measure fetches a layout in the same way and derives a
 * size from it. Both share one cache looked up by text and style fields, while blurred shadows
 * have caches of their own. The helpers' font argument must be the one made from the style passed
 * with it, because the keys record the style and not the font.
 */
#include "ui/kit/kit_text.h"

#include "ui/glass/blur.h"

#include <QCache>
#include <QHash>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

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
    // Absolute left keeps right-to-left text from being pushed to the far end of the line, which
    // is a million units wide when not wrapping; paint does the aligning itself.
    opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(opt);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrap ? width : 1e6);
        // All lines sit at the origin, since paint spaces them by the style's line height and not
        // by the font's.
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

// A text in a style (the style's font follows from its size, weight and
// letter spacing), with what else a kept result depends on.
struct TextKey
{
    QString text;
    qreal size = 0;
    int weight = 0;
    qreal spacing = 0;
    // Tells a letter spacing that is unset from one set to 0, as spacing holds 0 for both.
    bool spaced = false;
    qreal width = 0;
    // Its meaning depends on the cache: laidOut packs wrap and direction into it, measure packs
    // wrap and line height.
    int flags = 0;

    TextKey(const QString &t, const AppTextStyle &style, qreal w = 0, int f = 0)
        : text(t), size(style.size), weight(style.weight), spacing(style.letterSpacing.value_or(0)),
          spaced(style.letterSpacing.has_value()), width(w), flags(f)
    {
    }
    friend bool operator==(const TextKey &, const TextKey &) = default;
};

size_t qHash(const TextKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.size, k.weight, k.spacing, k.spaced, k.width, k.flags);
}

// Laid-out texts and measures kept for reuse: shaping is the dear part of
// setting a text, and the kit sets the same few texts on every repaint. Used
// on the GUI thread only.
struct Cache
{
    // Shared pointers, because a layout in use must outlive its entry: paint holds one while
    // baselineOf may call keepSmall and clear this table.
    QHash<TextKey, std::shared_ptr<QTextLayout>> layouts;
    QHash<TextKey, qreal> advances;
    QHash<TextKey, QString> elided;
    QHash<TextKey, QSizeF> sizes;
    QHash<TextKey, qreal> baselines;

    // Runs after a miss and before the insert. A table past the limit is emptied whole, so each
    // holds at most 2049 entries.
    void keepSmall()
    {
        constexpr qsizetype limit = 2048;
        for (auto *h : {&advances, &baselines})
            if (h->size() > limit)
                h->clear();
        if (layouts.size() > limit)
            layouts.clear();
        if (elided.size() > limit)
            elided.clear();
        if (sizes.size() > limit)
            sizes.clear();
    }
};

Cache &cache()
{
    static Cache c;
    return c;
}

// The text laid out as layoutText() does, kept for the same text, style,
// width (when wrapping) and direction.
std::shared_ptr<QTextLayout> laidOut(const QString &text, const AppTextStyle &style, const QFont &font, qreal width,
                                     bool wrap, Qt::LayoutDirection dir)
{
    Cache &c = cache();
    // Without wrapping the width has no effect on the layout, so one entry serves all widths. Bit
    // 0 of the flags is wrap and the direction sits above it: wrapped right-to-left text gives 1 |
    // 1 << 1 = 3.
    const TextKey k(text, style, wrap ? width : 0, int(wrap) | int(dir) << 1);
    if (auto it = c.layouts.constFind(k); it != c.layouts.constEnd())
        return *it;
    c.keepSmall();
    auto layout = std::make_shared<QTextLayout>();
    layoutText(*layout, text, font, width, wrap, dir);
    c.layouts.insert(k, layout);
    return layout;
}

qreal advanceOf(const QString &text, const AppTextStyle &style, const QFont &font)
{
    Cache &c = cache();
    const TextKey k(text, style);
    if (auto it = c.advances.constFind(k); it != c.advances.constEnd())
        return *it;
    c.keepSmall();
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    c.advances.insert(k, advance);
    return advance;
}

QString elidedOf(const QString &text, const AppTextStyle &style, const QFont &font, qreal width)
{
    Cache &c = cache();
    const TextKey k(text, style, width);
    if (auto it = c.elided.constFind(k); it != c.elided.constEnd())
        return *it;
    c.keepSmall();
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    c.elided.insert(k, shown);
    return shown;
}

qreal baselineIn(const QFont &font, qreal lineHeight)
{
    const QFontMetricsF fm(font);
    const qreal a = fm.ascent();
    const qreal d = fm.descent();
    // Shares the line height out in the ratio of ascent to descent: ascent 15 and descent 5 in a
    // height of 24 put the baseline at 18. The fixed share avoids dividing by zero for a font
    // without height.
    return a + d > 0 ? lineHeight * a / (a + d) : lineHeight * 0.8;
}

qreal baselineOf(const AppTextStyle &style, const QFont &font)
{
    Cache &c = cache();
    // The baseline does not depend on any text, so the text is empty; the line height takes the
    // width's place because TextKey has no field for it.
    const TextKey k(QString(), style, style.lineHeight());
    if (auto it = c.baselines.constFind(k); it != c.baselines.constEnd())
        return *it;
    c.keepSmall();
    const qreal baseline = baselineIn(font, style.lineHeight());
    c.baselines.insert(k, baseline);
    return baseline;
}

QImage shadowImage(const QString &text, const QFont &font, const QColor &color, qreal sigma, Qt::LayoutDirection dir,
                   QPointF &origin)
{
    using Key = QString;
    // The cost here is counted in bytes, so the limit is 8 MiB of pixels; the origins below cost 1
    // each.
    static QCache<Key, QImage> cache(8 * 1024 * 1024);
    static QCache<Key, QPointF> origins(4096);
    // The zero characters keep neighbouring fields from running together. Sigma counts to one
    // decimal, so closer values share an image.
    const Key key = text + QChar(0) + font.key() + QChar(0) + QString::number(color.rgba()) + QChar(0) +
                    QString::number(sigma, 'f', 1) + QChar(0) + QString::number(int(dir));
    // The two caches evict independently, so a hit needs both entries.
    if (QImage *hit = cache.object(key); hit && origins.object(key)) {
        origin = *origins.object(key);
        return *hit;
    }
    const QFontMetricsF fm(font);
    // A Gaussian has all but faded at three sigma. Sigma 2.5 gives a margin of 8, so text 40 wide
    // needs an image 40 + 16 + 2 = 58 wide.
    const int e = int(std::ceil(3 * sigma));
    const qreal w = fm.horizontalAdvance(text);
    QImage img(int(std::ceil(w)) + 2 * e + 2, int(std::ceil(fm.ascent() + fm.descent())) + 2 * e + 2,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the blur works on the pixels.
        QPainter p(&img);
        p.setFont(font);
        p.setPen(color);
        p.setLayoutDirection(dir);
        p.drawText(QPointF(e + 1, e + 1 + fm.ascent()), text);
    }
    Blur::gaussian(img, sigma);
    // Leads from the text's starting point on the baseline to the image's top left corner.
    origin = QPointF(-(e + 1), -(e + 1 + fm.ascent()));
    // QCache owns the copy and deletes it at once if it costs more than the whole limit, so the
    // local image is returned.
    cache.insert(key, new QImage(img), img.sizeInBytes());
    origins.insert(key, new QPointF(origin));
    return img;
}

} // namespace

QString KitText::clamped(const QString &text, const AppTextStyle &style, qreal width, int maxLines,
                         Qt::LayoutDirection direction)
{
    if (maxLines <= 0)
        return text;
    const QFont font = style.font();
    const std::shared_ptr<QTextLayout> layout = laidOut(text, style, font, width, true, direction);
    if (layout->lineCount() <= maxLines)
        return text;
    // Everything from the last allowed line on is elided into that one line. With maxLines 1 the
    // cut is at 0, the head stays empty and only the tail is returned.
    const int cut = layout->lineAt(maxLines - 1).textStart();
    QString head = text.left(cut);
    // This also drops a line break that ended the head, which would otherwise double with the
    // separator added below.
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    // simplified turns breaks in the rest into spaces, so the tail stays on one line.
    const QString tail = QFontMetricsF(font).elidedText(text.mid(cut).simplified(), Qt::ElideRight, width);
    // A forced break keeps the head's lines as they were.
    return head.isEmpty() ? tail : head + QChar(QChar::LineSeparator) + tail;
}

QSizeF KitText::measure(const QString &text, const AppTextStyle &style, qreal maxWidth, bool wrap, int maxLines)
{
    if (wrap && maxLines > 0) {
        const QString shown = clamped(text, style, maxWidth, maxLines);
        if (shown != text)
            return measure(shown, style, maxWidth, wrap);
    }
    Cache &c = cache();
    // The height depends on the line height, which TextKey lacks, so it goes into the flags in
    // 64ths: 18.5 with wrapping gives 1184 << 1 | 1 = 2369.
    const TextKey k(text, style, maxWidth, int(wrap) | int(qRound(style.lineHeight() * 64)) << 1);
    if (auto it = c.sizes.constFind(k); it != c.sizes.constEnd())
        return *it;
    const QFont font = style.font();
    const std::shared_ptr<QTextLayout> layout = laidOut(text, style, font, maxWidth, wrap, Qt::RightToLeft);
    qreal width = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        width = std::max(width, layout->lineAt(i).naturalTextWidth());
    if (!wrap)
        width = std::min(width, maxWidth);
    // Empty text still takes one line; three lines at 18 make 54.
    const QSizeF size(std::ceil(width), std::max(1, layout->lineCount()) * style.lineHeight());
    c.keepSmall();
    c.sizes.insert(k, size);
    return size;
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
    if (options.wrap && options.maxLines > 0)
        shown = clamped(text, style, rect.width(), options.maxLines, dir);
    if (!options.wrap && options.elide) {
        // Text up to half a pixel too wide is drawn whole, so rounding alone does not bring an
        // ellipsis.
        if (advanceOf(text, style, font) > rect.width() + 0.5)
            shown = elidedOf(text, style, font, rect.width());
    }

    const std::shared_ptr<QTextLayout> kept = laidOut(shown, style, font, rect.width(), options.wrap, dir);
    const QTextLayout &layout = *kept;
    const int lines = std::max(1, layout.lineCount());
    const qreal lh = style.lineHeight();
    const qreal blockHeight = lines * lh;

    qreal top = rect.top();
    // A block taller than the rectangle overflows upwards here, and evenly at both ends when
    // centred.
    if (options.align & Qt::AlignBottom)
        top = rect.bottom() - blockHeight;
    else if (options.align & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - blockHeight) / 2;

    // Horizontal alignment in visual terms.
    const Qt::Alignment h = options.align & Qt::AlignHorizontal_Mask;
    // Left and right swap in right-to-left text unless AlignAbsolute is set; with no horizontal
    // flag the text starts at its leading edge.
    enum { Left, Right, Center } side = Left;
    if (h & Qt::AlignHCenter)
        side = Center;
    else if (h & Qt::AlignRight)
        side = (h & Qt::AlignAbsolute) || dir == Qt::LeftToRight ? Right : Left;
    else if (h & Qt::AlignLeft)
        side = (h & Qt::AlignAbsolute) || dir == Qt::LeftToRight ? Left : Right;
    else   // leading
        side = dir == Qt::RightToLeft ? Right : Left;

    const qreal baseline = baselineOf(style, font);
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
        // draw takes the line's top, so its own ascent is subtracted to keep baselines evenly
        // spaced even if a substitute font changes it. Top 10, line height 24, baseline 18 and
        // ascent 15 put the second line at 37.
        const qreal y = top + i * lh + baseline - line.ascent();
        // QTextLine draws at its own offset inside the line: undo it.
        const QPointF at(x - line.naturalTextRect().left(), y);
        for (const TextShadow &shadow : style.shadows) {
            if (shadow.color.alpha() == 0)
                continue;
            const qreal sigma = Blur::sigmaOf(shadow.blurRadius);
            const QString part = shown.mid(line.textStart(), line.textLength());
            // A shadow without blur needs no image: the same line is drawn in its colour, shifted
            // by the offset.
            if (sigma <= 0) {
                p.setPen(shadow.color);
                line.draw(&p, at + shadow.offset);
            } else {
                QPointF origin;
                const QImage img = shadowImage(part, font, shadow.color, sigma, dir, origin);
                // Placed from x and not from at, because the image's text was drawn from its own
                // left edge and has no line offset to undo.
                p.drawImage(QPointF(x, top + i * lh + baseline) + shadow.offset + origin, img);
            }
        }
        p.setPen(color);
        line.draw(&p, at);
    }
    p.restore();
}
