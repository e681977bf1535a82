/*
 * Measures and paints a notice tile at a scale s that multiplies the fonts, gaps and corners. A
 * caller gets the height from heightFor() and hands paint() a box of that size. Both take their
 * text styles, padding and column width from the helpers here, so a change to the spacing or line
 * limit in one must be made in the other, or the text no longer fits its box.
 */
#include "features/tv/notice_tile.h"

#include "core/tv_notice.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

AppTextStyle titleStyle(qreal s)
{
    return appTextStyle(16 * s, Qt::white, 1.35, std::nullopt, {}, 900);
}
AppTextStyle textStyle(qreal s)
{
    return appTextStyle(14 * s, QColor(255, 255, 255, 224), 1.6, std::nullopt, {}, 600);
}

qreal padOf(qreal s)
{
    return 10 * s;
}

// The width left for the column after the bar and the paddings.
qreal columnWidth(qreal width, qreal s)
{
    // One padding lies between bar and text, two beyond the text: at width 300 and s = 1 the
    // column is 265 wide. The minimum of 1 keeps a very narrow tile from measuring with a zero or
    // negative width.
    return std::max<qreal>(1, width - 5 * s - 3 * padOf(s));
}

} // namespace

qreal NoticeTile::heightFor(const TvNotice &notice, qreal width, qreal s)
{
    const qreal w = columnWidth(width, s);
    qreal h = 0;
    if (!notice.title.isEmpty())
        h += titleStyle(s).lineHeight();
    if (!notice.text.isEmpty()) {
        // The gap counts only between a title and a text; with neither, the tile is just its two
        // paddings high.
        if (h > 0)
            h += 2 * s;
        h += KitText::measure(notice.text, textStyle(s), w, true, 3).height();
    }
    return h + 2 * padOf(s);
}

void NoticeTile::paint(QPainter &p, const QRectF &box, const TvNotice &notice, qreal s, bool rtl)
{
    const QColor c = tvNoticeColor(notice.color);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(box, 16 * s, 16 * s);
    // The clip cuts the square-cornered bar to the rounded box, and intersecting keeps whatever
    // clip the caller had set.
    p.setClipPath(shape, Qt::IntersectClip);
    QColor fill = c;
    fill.setAlphaF(0.13);
    p.fillPath(shape, fill);
    const qreal bar = 5 * s;
    p.fillRect(QRectF(rtl ? box.right() - bar : box.left(), box.top(), bar, box.height()), c);
    QColor outline = c;
    outline.setAlphaF(0.30);
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 16 * s - 0.5, 16 * s - 0.5);

    const qreal pad = padOf(s);
    const qreal w = columnWidth(box.width(), s);
    const qreal x = rtl ? box.right() - bar - pad - w : box.left() + bar + pad;
    qreal y = box.top() + pad;
    KitText::Options line;
    // Text runs right to left whatever rtl says; that flag only mirrors the bar, the column and
    // the pin.
    line.direction = Qt::RightToLeft;
    line.align = Qt::AlignLeading | Qt::AlignVCenter;
    if (!notice.title.isEmpty()) {
        const qreal lh = titleStyle(s).lineHeight();
        QRectF titleRect(x, y, w, lh);
        if (notice.pinned) {
            const qreal icon = 15 * s;
            const QRectF iconRect(rtl ? x + w - icon : x, y, icon, lh);
            Icons::paint(p, iconRect, u"push_pin", icon, c);
            // The title gives up the pin's width and a gap, 19 px at s = 1, on the side where the
            // pin stands.
            titleRect = rtl ? titleRect.adjusted(0, 0, -(icon + 4 * s), 0) : titleRect.adjusted(icon + 4 * s, 0, 0, 0);
        }
        KitText::paint(p, titleRect, notice.title, titleStyle(s), Qt::white, line);
        y += lh + 2 * s;
    }
    if (!notice.text.isEmpty()) {
        KitText::Options wrapped = line;
        wrapped.align = Qt::AlignLeading | Qt::AlignTop;
        wrapped.wrap = true;
        wrapped.maxLines = 3;
        const qreal h = KitText::measure(notice.text, textStyle(s), w, true, 3).height();
        KitText::paint(p, QRectF(x, y, w, h), notice.text, textStyle(s), Qt::white, wrapped);
    }
    p.restore();
}
