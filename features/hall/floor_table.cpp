#include "features/hall/floor_table.h"

#include "core/floor_controller.h"
#include "core/pricing.h"
#include "core/safe_call.h"
#include "features/common/text_format.h"
#include "features/dashboard/device_dashboard.h"
#include "features/hall/device_tile.h"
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
    // A new second: the rows on screen are read again when painted; after a
    // change every row is.
    connect(&floor, &FloorController::nowChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&floor, &FloorController::changed, this, &FloorTable::refresh);
}

void FloorTable::refresh()
{
    std::fill(m_readAt.begin(), m_readAt.end(), QDateTime());
    viewport()->update();
}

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
    m_readAt.assign(m_rows.size(), QDateTime());
    rowsChanged();
}

const std::vector<FloorTable::Row> &FloorTable::rows() const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        freshen(i);
    return m_rows;
}

void FloorTable::freshen(std::size_t i) const
{
    const QDateTime &now = m_floor.now();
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
        row.customer = noSession;
        row.time.clear();
        row.amount.clear();
    }
}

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
    if (row.hasSession) {
        KitText::paint(p, fromEnd(kAmountW), row.amount, amountStyle(), pal->text, end);
        far += kAmountW + kGap;
        KitText::Options clock;
        clock.align = Qt::AlignCenter;
        clock.direction = Qt::LeftToRight;
        KitText::paint(p, fromEnd(kTimeW), row.time, timeStyle(), pal->text, clock);
        far += kTimeW + kGap;
    }
    const qreal rest = r.width() - far - x;
    if (rest > 0)
        KitText::paint(p, at(x, rest), row.customer, plainStyle(), pal->textMuted, start);
}

void FloorTable::tapRow(int index, const QPoint &)
{
    const Device device = m_rows[std::size_t(index)].device;
    callSafely("FloorTable", [&] { showDeviceDashboard(this, m_floor, device, m_agents); });
}
