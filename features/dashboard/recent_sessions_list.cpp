/*
 * Measures and paints a small table from the rows that setRows stores. Painting, the height given
 * to the layout and rowRect all take their sizes from columns() and rowHeight(), and each starts
 * from the same header height, so a change to one of these sums has to be made in the others too.
 * Column offsets run from the start edge and are mirrored only while painting. Column indices
 * depend on m_withGames: the games sit at 3 when shown, and the amount is last either way.
 */
#include "features/dashboard/recent_sessions_list.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kColumnGap = 10;
constexpr qreal kRowPad = 8;
constexpr qreal kHeaderGap = 6;

AppTextStyle headerStyle()
{
    return appTextStyle(11.5).withWeight(700).withHeight(1.45);
}

AppTextStyle cellStyle()
{
    return appTextStyle(12.5).withWeight(500).withHeight(1.5);
}

AppTextStyle amountStyle()
{
    return appTextStyle(12.5).withWeight(800).withHeight(1.5);
}

AppTextStyle emptyStyle()
{
    return appTextStyle(13).withHeight(1.6);
}

} // namespace

RecentSessionsList::RecentSessionsList(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Names and games wrap in narrow columns, so the height depends on the width and the layout
    // has to ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RecentSessionsList::setRows(const QList<Row> &rows, bool withGames)
{
    // Equal rows cost neither a layout pass nor a repaint. Otherwise both are needed, as the
    // number of rows and their wrapped lines change the height.
    if (rows == m_rows && withGames == m_withGames)
        return;
    m_rows = rows;
    m_withGames = withGames;
    updateGeometry();
    update();
}

QStringList RecentSessionsList::headers() const
{
    QStringList h{QStringLiteral("مشتری"), QStringLiteral("شروع"), QStringLiteral("مدت")};
    if (m_withGames)
        h << QStringLiteral("بازی");
    h << QStringLiteral("مبلغ");
    return h;
}

QList<std::pair<qreal, qreal>> RecentSessionsList::columns(qreal width) const
{
    QList<qreal> weights{3, 3, 2};
    if (m_withGames)
        weights << 3;
    weights << 2;
    qreal total = 0;
    for (qreal w : weights)
        total += w;
    // The gaps come off first and the rest is shared by weight. At 480 px without games, 480 - 30
    // leaves 450 for weights summing to 10: widths 135, 135, 90 and 90, starting at 0, 145, 290
    // and 390. The floor of 0 keeps widths from going negative in a very narrow widget.
    const qreal room = std::max<qreal>(0, width - kColumnGap * (weights.size() - 1));
    QList<std::pair<qreal, qreal>> out;
    qreal x = 0;
    for (qreal w : weights) {
        const qreal cw = room * w / total;
        out.append({x, cw});
        x += cw + kColumnGap;
    }
    return out;
}

qreal RecentSessionsList::rowHeight(const Row &row, qreal width) const
{
    const QList<std::pair<qreal, qreal>> cols = columns(width);
    // One text line is the least height, so a row with empty names keeps its place. Only the
    // customer and the games can make it taller.
    qreal h = cellStyle().lineHeight();
    h = std::max(h, KitText::measure(row.customer, cellStyle(), cols[0].second, true, 2).height());
    if (m_withGames)
        h = std::max(h, KitText::measure(row.games, cellStyle(), cols[3].second, true, 2).height());
    return h + 2 * kRowPad;
}

int RecentSessionsList::heightForWidth(int width) const
{
    if (m_rows.isEmpty())
        return int(std::ceil(emptyStyle().lineHeight() + 2 * kRowPad));
    // The 1 is the divider under the header. The lines between rows are painted inside the rows'
    // top padding and add no height.
    qreal h = headerStyle().lineHeight() + kHeaderGap + 1;
    for (const Row &row : m_rows)
        h += rowHeight(row, width);
    return int(std::ceil(h));
}

QRectF RecentSessionsList::rowRect(int i) const
{
    if (i < 0 || i >= m_rows.size())
        return {};
    // Rows differ in height, so the top is found by adding up those before it; the cost grows with
    // i.
    qreal y = headerStyle().lineHeight() + kHeaderGap + 1;
    for (int j = 0; j < i; ++j)
        y += rowHeight(m_rows[j], width());
    return QRectF(0, y, width(), rowHeight(m_rows[i], width()));
}

QSize RecentSessionsList::sizeHint() const
{
    return QSize(480, heightForWidth(480));
}

QSize RecentSessionsList::minimumSizeHint() const
{
    return QSize(200, heightForWidth(200));
}

void RecentSessionsList::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    KitText::Options opt;
    opt.direction = layoutDirection();
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    if (m_rows.isEmpty()) {
        KitText::paint(p, QRectF(0, 0, w, height()), QStringLiteral("در این بازه نشستی نبوده"), emptyStyle(),
                       pal->textMuted, opt);
        return;
    }
    const QList<std::pair<qreal, qreal>> cols = columns(w);
    const auto cell = [&](int c, qreal y, qreal h) {
        const auto [x, cw] = cols[c];
        // Right-to-left counts the offset from the right edge: at 480 px without games the
        // customer column lands at 480 - 0 - 135 = 345 and the amount at 480 - 390 - 90 = 0.
        return QRectF(rtl ? w - x - cw : x, y, cw, h);
    };
    const int last = int(cols.size()) - 1;
    const QStringList heads = headers();
    const qreal headH = headerStyle().lineHeight();
    for (int c = 0; c < heads.size(); ++c) {
        KitText::Options o = opt;
        if (c == last)
            o.align = Qt::AlignTrailing | Qt::AlignVCenter;
        KitText::paint(p, cell(c, 0, headH), heads[c], headerStyle(), pal->textMuted, o);
    }
    qreal y = headH + kHeaderGap;
    p.fillRect(QRectF(0, y, w, 1), pal->border);
    y += 1;
    KitText::Options wrap = opt;
    wrap.wrap = true;
    wrap.maxLines = 2;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        const qreal h = rowHeight(row, w);
        // The first row already has the header's divider above it.
        if (i > 0)
            p.fillRect(QRectF(0, y, w, 1), PaletteColor::scaleOpacity(pal->border, 0.5));
        const qreal top = y + kRowPad;
        const qreal inner = h - 2 * kRowPad;
        const auto text = [&](int c, const QString &s, const AppTextStyle &style, const QColor &color,
                              const KitText::Options &o) {
            const QRectF r = cell(c, top, inner);
            // Each text is centred by its own measured height, so a one-line cell sits midway
            // beside a two-line one.
            const qreal th = KitText::measure(s, style, r.width(), o.wrap, o.maxLines).height();
            KitText::paint(p, QRectF(r.left(), r.top() + (inner - th) / 2, r.width(), th), s, style, color, o);
        };
        // Names and games that start with a Latin word still read from the right.
        const QChar rlm(0x200F);
        text(0, rlm + row.customer, cellStyle(), pal->text, wrap);
        text(1, row.start, cellStyle(), pal->textMuted, opt);
        text(2, row.duration, cellStyle(), pal->text, opt);
        // The games are copied first because replace() edits in place and the row is const.
        if (m_withGames)
            // A mark before each comma keeps a list of Latin names in right-to-left order.
            text(3, rlm + QString(row.games).replace(QStringLiteral("، "), QString(rlm) + QStringLiteral("، ")),
                 cellStyle(), pal->accent, wrap);
        KitText::Options end = opt;
        end.align = Qt::AlignTrailing | Qt::AlignVCenter;
        text(last, row.amount, amountStyle(), pal->text, end);
        y += h;
    }
}
