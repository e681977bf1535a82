/*
 * Paints a scrolling list of games with a visibility switch in each row. setEntries() replaces the
 * data and adjusts the height, paintRow() draws a row straight from its Entry, and tapRow() passes
 * the wanted state to the callback. The list does not flip an entry itself; the switch moves when
 * setEntries() brings the new state.
 */
#include "features/agents/game_list_view.h"

#include "features/agents/capsule_loader.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr int kRowHeight = 47;
constexpr qreal kPad = 6;
constexpr qreal kGap = 12;
constexpr QSizeF kSwitch(46, 26);
constexpr qreal kStateWidth = 78;

} // namespace

GameListView::GameListView(Kind kind, CapsuleLoader *capsules,
                           std::function<void(const Entry &, bool visible)> onToggle, QWidget *parent)
    : RowListView(kRowHeight, parent), m_kind(kind), m_capsules(capsules), m_onToggle(std::move(onToggle))
{
    setObjectName(kind == Kind::steam ? QStringLiteral("steamList") : QStringLiteral("localList"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without entries the list takes no height; setEntries() sets the real one.
    setFixedHeight(0);
    styleKitScrollBar(verticalScrollBar());
    // An arrival repaints the viewport without looking up the row; paintRow() then asks the loader
    // again and finds the result.
    if (m_capsules)
        connect(m_capsules, &CapsuleLoader::arrived, viewport(), [this] { viewport()->update(); });
}

void GameListView::setEntries(const QList<Entry> &entries)
{
    if (entries == m_entries)
        return;
    const bool sameCount = entries.size() == m_entries.size();
    m_entries = entries;
    // With the same number of rows neither the scroll range nor the height changes, so a repaint
    // is enough and the row bookkeeping is left alone.
    if (sameCount) {
        viewport()->update();
        return;
    }
    rowsChanged();
    setFixedHeight(sizeHint().height());
}

QSize GameListView::sizeHint() const
{
    // Five entries give 5 × 47 = 235 px; eight would need 376 and are held at 360, so the list
    // scrolls.
    return QSize(400, std::min<int>(maxHeight, int(m_entries.size()) * kRowHeight));
}

QSize GameListView::minimumSizeHint() const
{
    return QSize(200, std::min<int>(maxHeight, int(m_entries.size()) * kRowHeight));
}

QRect GameListView::switchRect(int index) const
{
    const QRect row = rowRect(index);
    if (row.isEmpty())
        return {};
    // The switch stands at the row's end: the left in a right-to-left list.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The same placement as the track in paintRow(), in whole pixels; a change to the padding or
    // side has to be made in both.
    const int x = rtl ? row.left() + int(kPad) : row.right() - int(kPad) - int(kSwitch.width());
    return QRect(x, row.top() + (row.height() - int(kSwitch.height())) / 2, int(kSwitch.width()),
                 int(kSwitch.height()));
}

void GameListView::paintRow(QPainter &p, int index, const QRectF &row)
{
    const PalettePtr pal = PaletteScope::of(this);
    const Entry &e = m_entries[index];
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal w = row.width();
    // x of a box `width` wide that starts `from` the leading edge.
    const auto lead = [&](qreal from, qreal width) { return rtl ? row.right() - from - width : row.left() + from; };

    if (index == hoveredRow())
        p.fillRect(row, PaletteColor::withOpacity(pal->text, 0.04));

    // The space used so far, measured from the leading edge whatever the direction. In a row 400
    // wide starting at 0, a capsule at 6 has its left at x = 6, or at 400 - 6 - 92 = 302 right to
    // left. The name then starts at 6 + 92 + 12 = 110, or at 80 after a badge.
    qreal from = kPad;
    if (m_kind == Kind::steam) {
        const QRectF box(lead(from, capsuleWidth), row.top() + (row.height() - capsuleHeight) / 2, capsuleWidth,
                         capsuleHeight);
        QPainterPath clip;
        clip.addRoundedRect(box, 8, 8);
        // Painting is what asks for the picture, so rows never scrolled into view cost no request.
        // A picture still on its way and a failed one both end in the plain box.
        const std::optional<QImage> picture = m_capsules ? m_capsules->capsule(e.appId) : std::optional<QImage>();
        if (picture && !picture->isNull()) {
            p.save();
            p.setClipPath(clip);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(box, *picture);
            p.restore();
        } else {
            p.fillPath(clip, pal->panel);
        }
        from += capsuleWidth + kGap;
    } else {
        const QRectF box(lead(from, badgeWidth), row.top() + (row.height() - 24) / 2, badgeWidth, 24);
        const QColor ink = e.isGame ? pal->accent : pal->textMuted;
        p.setBrush(e.isGame ? PaletteColor::withOpacity(pal->accent, 0.18) : PaletteColor::withOpacity(pal->panel, 0.18));
        p.setPen(QPen(pal->border, 1));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        KitText::Options center;
        center.align = Qt::AlignCenter;
        KitText::paint(p, box, e.badge, TextRole::captionSmall().withWeight(800), ink, center);
        from += badgeWidth + kGap;
    }

    // The switch at the far end, the state word before it, the name between.
    const qreal switchX = rtl ? row.left() + kPad : row.right() - kPad - kSwitch.width();
    const QRectF track(switchX, row.top() + (row.height() - kSwitch.height()) / 2, kSwitch.width(),
                       kSwitch.height());
    const qreal t = e.visible ? 1 : 0;
    p.save();
    // Only the switch is dimmed; restore() brings back full opacity before the texts are drawn.
    if (!e.enabled)
        p.setOpacity(0.45);
    const qreal r = track.height() / 2;
    p.setPen(QPen(PaletteColor::lerp(pal->border, pal->accent, t), 1));
    p.setBrush(PaletteColor::lerp(pal->panelStrong, pal->accent, t));
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), r, r);
    const qreal d = track.height() - 8;
    // The knob's way is mirrored too. Its diameter is 26 - 8 = 18, so it sits 4 or 24 px from the
    // track's left; a visible entry has it at 24 left to right and at 4 right to left.
    const qreal along = rtl ? 1 - t : t;
    const qreal startX = track.left() + 4;
    const qreal endX = track.right() - 4 - d;
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColor::lerp(pal->textMuted, pal->onAccent, t));
    p.drawEllipse(QRectF(startX + (endX - startX) * along, track.top() + 4, d, d));
    p.restore();

    // Counted back from the far end: in a row 400 wide, 400 - 6 - 46 - 12 - 78 = 258.
    const qreal stateFrom = w - kPad - kSwitch.width() - kGap - kStateWidth;
    KitText::Options opt;
    opt.direction = layoutDirection();
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, QRectF(lead(stateFrom, kStateWidth), row.top(), kStateWidth, row.height()),
                   e.visible ? QStringLiteral("دیده میشود") : QStringLiteral("مخفی"), TextRole::bodySmall(),
                   e.visible ? pal->success : pal->textMuted, opt);
    // The name gets what is left, 258 - 12 - 110 = 136 px beside a capsule. In a very narrow row
    // this would turn negative, hence the floor of zero.
    const qreal nameW = std::max<qreal>(0, stateFrom - kGap - from);
    KitText::Options nameOpt = opt;
    // Latin names read left to right, still from the row's start.
    nameOpt.direction = e.name.isRightToLeft() || !rtl ? layoutDirection() : Qt::LeftToRight;
    // AlignAbsolute keeps a Latin name at the right of a right-to-left row, although its text
    // direction is left to right.
    nameOpt.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    KitText::paint(p, QRectF(lead(from, nameW), row.top(), nameW, row.height()), e.name, TextRole::label(),
                   e.visible ? pal->text : pal->textMuted, nameOpt);
}

void GameListView::tapRow(int index, const QPoint &)
{
    if (index < 0 || index >= m_entries.size())
        return;
    // The entry and the callback are copied first, because the callback may lead to setEntries()
    // and replace the list while it is still running.
    const Entry entry = m_entries[index];
    if (!entry.enabled || !m_onToggle)
        return;
    const auto onToggle = m_onToggle;
    onToggle(entry, !entry.visible);
}
