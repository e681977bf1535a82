/*
 * Shows devices as painted rows whose live texts are read only when needed. setDevices() copies
 * the devices into m_rows, and freshen() fills in state, customer, time and amount, with m_readAt
 * holding the controller time each row was last read at. A clock tick re-reads the rows on screen
 * and repaints what changed, while a controller change clears the stamps so that rows are read
 * anew. onTick() and paintRow() both take the time and amount cells from liveCells(), so the area
 * marked for repaint is the area painted.
 */
#include "features/hall/floor_table.h"

#include "core/floor_controller.h"
#include "core/pricing.h"
#include "core/safe_call.h"
#include "features/common/text_format.h"
#include "features/dashboard/device_dashboard.h"
#include "features/hall/device_tile.h"
#include "features/hall/tile_digits.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QHash>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Widths in pixels. From the start edge, padding, icon, name and state with their gaps put the
// customer at 18+20+12+130+12+140+12 = 344. From the far edge, chevron, amount and time take
// 18+20+12+130+12+110+12 = 314.
constexpr qreal kPadH = 18;
constexpr qreal kGap = 12;
constexpr qreal kIcon = 20;
constexpr qreal kNameW = 130;
constexpr qreal kStateW = 140;
constexpr qreal kTimeW = 110;
constexpr qreal kAmountW = 130;
constexpr qreal kChevron = 20;

AppTextStyle nameStyle()
{
    return TextRole::itemTitle();
}

AppTextStyle stateStyle()
{
    return TextRole::bodyStrong().withHeight(1.3);
}

AppTextStyle plainStyle()
{
    return TextRole::body().withHeight(1.3);
}

AppTextStyle timeStyle()
{
    return TextRole::strong().withHeight(1.3);
}

AppTextStyle amountStyle()
{
    return TextRole::lineTitle().withHeight(1.3);
}

} // namespace

FloorTable::FloorTable(FloorController &floor, AgentManager *agents, QWidget *parent)
    : RowListView(rowHeight, parent), m_floor(floor), m_agents(agents)
{
    styleKitScrollBar(verticalScrollBar());
    // A new second: the rows on screen are read again and what changed in
    // them is painted; after a change every row is.
    connect(&floor, &FloorController::nowChanged, this, [this] { callSafely("FloorTable", [this] { onTick(); }); });
    connect(&floor, &FloorController::changed, this, &FloorTable::refresh);
}

// Rows below the viewport are left stale; paintRow() freshens them once they scroll into view.
void FloorTable::onTick()
{
    const int first = std::max(0, rowAt(QPoint(0, 0)));
    const int height = viewport()->height();
    for (int i = first; i < rowCount(); ++i) {
        const QRect r = rowRect(i);
        if (r.isEmpty() || r.top() >= height)
            break;
        // This must be a copy: freshen() overwrites the row in place, and a reference would
        // compare it with itself.
        const Row before = m_rows[std::size_t(i)];
        const bool wasRead = m_readAt[std::size_t(i)].isValid();
        freshen(std::size_t(i));
        const Row &now = m_rows[std::size_t(i)];
        // A row unread since setDevices() or refresh() has no valid old values to compare, so it
        // is painted whole. So is one whose change reaches outside the two live cells, such as a
        // new state colour or customer.
        if (!wasRead || now.state != before.state || now.hasSession != before.hasSession ||
            now.customer != before.customer) {
            viewport()->update(r);
            continue;
        }
        const LiveCells cells = liveCells(QRectF(r));
        // toAlignedRect() rounds outwards to whole pixels, and the intersection keeps the result
        // inside the row.
        if (now.time != before.time)
            viewport()->update(cells.time.toAlignedRect() & r);
        if (now.amount != before.amount)
            viewport()->update(cells.amount.toAlignedRect() & r);
    }
}

// A null time marks a row as unread. The device copies stay as they are; only setDevices()
// replaces them.
void FloorTable::refresh()
{
    std::fill(m_readAt.begin(), m_readAt.end(), QDateTime());
    viewport()->update();
}

// Rows follow the order of ids, and an id without a device is skipped. The devices are copied, so
// rows do not depend on the controller's list afterwards; the pointers in byId are used only
// within this call.
void FloorTable::setDevices(const std::vector<qint64> &ids)
{
    m_rows.clear();
    m_rows.reserve(ids.size());
    QHash<qint64, const Device *> byId;
    byId.reserve(qsizetype(m_floor.devices().size()));
    for (const Device &d : m_floor.devices())
        byId.insert(d.id, &d);
    for (const qint64 id : ids) {
        if (const Device *device = byId.value(id)) {
            Row row;
            row.device = *device;
            m_rows.push_back(std::move(row));
        }
    }
    // freshen() indexes both vectors alike, so their lengths must match before rowsChanged()
    // announces the new rows.
    m_readAt.assign(m_rows.size(), QDateTime());
    rowsChanged();
}

// Freshens rows off screen too, so the caller gets all of them as of the same now.
const std::vector<FloorTable::Row> &FloorTable::rows() const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        freshen(i);
    return m_rows;
}

void FloorTable::freshen(std::size_t i) const
{
    const QDateTime &now = m_floor.now();
    // Several reads within one tick cost a single computation. The validity test keeps a cleared
    // stamp from counting as read.
    if (m_readAt[i] == now && m_readAt[i].isValid())
        return;
    m_readAt[i] = now;
    Row &row = m_rows[i];
    const SessionRow *session = m_floor.sessionOf(row.device.id);
    row.state = deviceStateOf(row.device, session, now);
    row.hasSession = session != nullptr;
    if (session) {
        row.customer = session->customer && !session->customer->trimmed().isEmpty() ? *session->customer : guest;
        row.time = formatHms(session->playedSeconds(now));
        row.amount = formatToman(session->amountAt(now));
    } else {
        // The old time and amount are cleared so that an ended session leaves no figures behind.
        row.customer = noSession;
        row.time.clear();
        row.amount.clear();
    }
}

// In a row 720 wide starting at 0, left to right, the amount spans 540 to 670 and the time 418 to
// 528. Right to left they mirror to 50..180 and 192..302.
FloorTable::LiveCells FloorTable::liveCells(const QRectF &r) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // From the far end: chevron, amount, time.
    const auto fromEnd = [&](qreal far, qreal w) {
        const qreal x = r.width() - far - w;
        return rtl ? QRectF(r.right() - x - w, r.top(), w, r.height()) : QRectF(r.left() + x, r.top(), w, r.height());
    };
    const qreal amountFar = kPadH + kChevron + kGap;
    const qreal timeFar = amountFar + kAmountW + kGap;
    return {fromEnd(timeFar, kTimeW), fromEnd(amountFar, kAmountW)};
}

namespace {

// A line of digits (a clock, or an amount with its unit after a space) from
// kept glyphs, placed as KitText places it: vertically centred, the time in
// the middle of its cell, an amount at the cell's trailing side. Answers
// false for a text it cannot draw so.
bool paintDigits(QPainter &p, const QRectF &cell, const QString &text, const AppTextStyle &style,
                 const QColor &colour, bool centred)
{
    const QFont font = style.font();
    const TileDigits &digits = TileDigits::of(font);
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QStringView number = space < 0 ? QStringView(text) : QStringView(text).left(space);
    // The checks that can fail come before any painting, so the caller can fall back to KitText
    // without drawing over a half-painted cell.
    if (!digits.covers(number))
        return false;
    // The unit keeps its leading space, so its width already includes the gap after the number.
    const QString unit = space < 0 ? QString() : text.mid(space);
    const qreal numberW = digits.width(number);
    const qreal unitW = unit.isEmpty() ? 0 : TileDigits::lineWidth(unit, font, p.layoutDirection());
    if (numberW + unitW > cell.width() + 0.5)
        return false;
    const bool rtl = p.layoutDirection() == Qt::RightToLeft;
    const qreal total = numberW + unitW;
    // For an amount with a number 60 wide and a unit 30 wide in a cell from 50 to 180, right to
    // left puts the unit at 50 and the number at 80. Left to right, the number starts at 90 and
    // the unit at 150.
    qreal left = centred ? cell.left() + (cell.width() - total) / 2 : (rtl ? cell.left() : cell.right() - total);
    const qreal lh = style.lineHeight();
    const qreal top = cell.top() + (cell.height() - lh) / 2;
    // Right to left the number stands first, at the right, its unit after it.
    const qreal numberX = rtl && !unit.isEmpty() ? left + unitW : left;
    p.setPen(colour);
    digits.draw(p, QPointF(numberX, top + digits.baseline(lh)), number);
    if (!unit.isEmpty()) {
        KitText::Options o;
        // AlignAbsolute stops Qt from mirroring left to right in a right-to-left layout; unitX is
        // already the final position.
        o.align = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
        o.elide = false;
        const qreal unitX = rtl ? left : left + numberW;
        KitText::paint(p, QRectF(unitX, cell.top(), unitW + 1, cell.height()), unit, style, colour, o);
    }
    return true;
}

} // namespace

// Eight rows high. At 720 wide, a row with a session leaves 720-344-314 = 62 pixels for the
// customer.
QSize FloorTable::sizeHint() const
{
    return QSize(720, 8 * rowHeight);
}

void FloorTable::paintRow(QPainter &p, int index, const QRectF &r)
{
    const PalettePtr pal = PaletteScope::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    KitText::Options start;
    start.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::Options end;
    end.align = Qt::AlignTrailing | Qt::AlignVCenter;
    // A row that has just scrolled into view was not covered by onTick(), so it is read here
    // before it is painted.
    freshen(std::size_t(index));
    const Row &row = m_rows[std::size_t(index)];
    if (index == hoveredRow())
        p.fillRect(r, PaletteColor::withOpacity(pal->text, 0.04));
    if (index + 1 < rowCount())
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), pal->border);
    // x runs from the start edge of the row.
    const auto at = [&](qreal x, qreal w) {
        return rtl ? QRectF(r.right() - x - w, r.top(), w, r.height()) : QRectF(r.left() + x, r.top(), w, r.height());
    };
    const QColor color = DeviceTile::stateColor(*pal, row.state);
    qreal x = kPadH;
    Icons::paint(p, at(x, kIcon), DeviceTile::kindIcon(row.device.kind), kIcon, pal->textMuted);
    x += kIcon + kGap;
    KitText::paint(p, at(x, kNameW), row.device.name, nameStyle(), pal->text, start);
    x += kNameW + kGap;
    Icons::paint(p, at(x, 18), DeviceTile::stateIcon(row.state), 18, color);
    KitText::paint(p, at(x + 24, kStateW - 24), label(row.state), stateStyle().withColor(color), color, start);
    x += kStateW + kGap;
    // From the far end: chevron, amount, time; the customer fills the rest.
    qreal far = kPadH;
    const auto fromEnd = [&](qreal w) { return at(r.width() - far - w, w); };
    Icons::paint(p, fromEnd(kChevron), QStringLiteral("chevron_left"), kChevron, pal->textMuted);
    far += kChevron + kGap;
    // Without a session the two live cells are skipped and far stays at 50, so the customer text
    // runs on into their space.
    if (row.hasSession) {
        const LiveCells cells = liveCells(r);
        p.save();
        // paintDigits() takes its direction from the painter, so the widget's direction is set on
        // it and undone by restore().
        p.setLayoutDirection(layoutDirection());
        if (!paintDigits(p, cells.amount, row.amount, amountStyle(), pal->text, false))
            KitText::paint(p, cells.amount, row.amount, amountStyle(), pal->text, end);
        far += kAmountW + kGap;
        KitText::Options clock;
        clock.align = Qt::AlignCenter;
        // Forced so that hours stay left of minutes and seconds in a right-to-left layout.
        clock.direction = Qt::LeftToRight;
        if (!paintDigits(p, cells.time, row.time, timeStyle(), pal->text, true))
            KitText::paint(p, cells.time, row.time, timeStyle(), pal->text, clock);
        p.restore();
        far += kTimeW + kGap;
    }
    // In a narrow table the fixed columns can use up the width; the customer is then left out.
    const qreal rest = r.width() - far - x;
    if (rest > 0)
        KitText::paint(p, at(x, rest), row.customer, plainStyle(), pal->textMuted, start);
}

void FloorTable::tapRow(int index, const QPoint &)
{
    // Copied because setDevices() clears m_rows, which would leave a reference dangling if it ran
    // during the call.
    const Device device = m_rows[std::size_t(index)].device;
    callSafely("FloorTable", [&] { showDeviceDashboard(this, m_floor, device, m_agents); });
}
