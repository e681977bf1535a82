/*
 * Draws customers as fixed-height rows straight onto a scroll area's viewport and maps mouse
 * positions back to row indexes. The vertical scroll bar's value is the offset shared by painting,
 * rowRect and rowAt, so the three must convert with it in the same way. The mouse handlers record
 * the hovered and pressed row and repaint the rows affected; a left press and release on one row
 * ends in the tap action. Balance pills come from a hidden child widget, rendered into cached
 * pixmaps that paintEvent reuses.
 */
#include "features/customer_list_view.h"

#include "features/balance_pill.h"
#include "features/text_format.h"
#include "ui/icons.h"
#include "ui/kit_text.h"
#include "ui/palette_scope.h"
#include "ui/widget_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

constexpr int kPadding = 14;
constexpr int kGap = 12;
constexpr int kIconWidth = 24;
constexpr int kNameWidth = 200;
constexpr int kPhoneWidth = 140;
constexpr int kNationalIdWidth = 110;
constexpr int kChevronWidth = 20;

// Columns from the reading start (the right edge) towards the end.
struct RowColumns
{
    QRectF icon, name, phone, nationalId, note, pill, chevron;
};

// Fixed columns are cut from the right edge, the chevron and pill are placed from the left, and
// the note gets what is left between them. For a row 1000 wide with a 100 wide pill, the icon
// spans 962 to 986, the name 750 to 950, the phone 598 to 738 and the national id 476 to 586; the
// pill spans 42 to 142, so the note runs from 154 to 464.
RowColumns columnsOf(const QRectF &row, qreal pillWidth)
{
    RowColumns c;
    qreal right = row.right() - kPadding;
    // Cuts a box ending at right, then moves right past it and one gap, so the order of the calls
    // below is the order of the columns.
    const auto take = [&](qreal width) {
        const QRectF r(right - width, row.top(), width, row.height());
        right -= width + kGap;
        return r;
    };
    c.icon = take(kIconWidth);
    c.name = take(kNameWidth);
    c.phone = take(kPhoneWidth);
    c.nationalId = take(kNationalIdWidth);
    const qreal left = row.left() + kPadding;
    c.chevron = QRectF(left, row.top(), kChevronWidth, row.height());
    c.pill = QRectF(c.chevron.right() + 8, row.top(), pillWidth, row.height());
    const qreal noteLeft = c.pill.right() + kGap;
    // In a narrow row the right-hand columns can pass noteLeft; the width then stops at 0, and
    // paintEvent leaves the note out.
    c.note = QRectF(noteLeft, row.top(), std::max<qreal>(0, right - noteLeft), row.height());
    return c;
}

} // namespace

CustomerListView::CustomerListView(QWidget *parent) : QAbstractScrollArea(parent), m_pill(new BalancePill(0, this))
{
    // A child that is not hidden explicitly would appear together with its parent.
    m_pill->hide();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Without tracking, move events arrive only while a button is held, and the hover tint would
    // not follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
}

void CustomerListView::setCustomers(std::vector<Customer> customers)
{
    m_customers = std::move(customers);
    // Both indexes refer to the old list. Clearing them keeps a press begun before the replacement
    // from ending as a tap on a different customer.
    m_hovered = -1;
    m_pressed = -1;
    // Reads the size of m_customers, so it has to follow the assignment.
    updateScrollRange();
    viewport()->update();
}

void CustomerListView::setOnTap(std::function<void(const Customer &)> onTap)
{
    m_onTap = std::move(onTap);
}

QRect CustomerListView::rowRect(int index) const
{
    if (index < 0 || index >= int(m_customers.size()))
        return {};
    // Content position minus scroll offset: row 3 at scroll 100 starts at 174 - 100 = 74.
    return QRect(0, index * rowHeight - verticalScrollBar()->value(), viewport()->width(), rowHeight);
}

int CustomerListView::rowAt(const QPoint &point) const
{
    // Besides ignoring points off the view, this keeps negative y away from the division, which
    // truncates towards zero: -10 / 58 would give row 0.
    if (!viewport()->rect().contains(point))
        return -1;
    // The inverse of rowRect: y 30 at scroll 100 gives 130 / 58, row 2. The check below turns the
    // blank space under the last row into -1.
    const int row = (point.y() + verticalScrollBar()->value()) / rowHeight;
    return row >= 0 && row < int(m_customers.size()) ? row : -1;
}

void CustomerListView::updateScrollRange()
{
    const int total = int(m_customers.size()) * rowHeight;
    verticalScrollBar()->setPageStep(viewport()->height());
    // 20 rows take 1160 px, so a 500 px viewport scrolls from 0 to 660. When the rows fit, the
    // maximum is 0 and nothing scrolls.
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void CustomerListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void CustomerListView::paintEvent(QPaintEvent *event)
{
    const PalettePtr palette = PaletteScope::of(this);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(Qt::RightToLeft);

    const int scroll = verticalScrollBar()->value();
    const QRect area = event->rect();
    // Limits the loop to rows touching the exposed area: at scroll 100, an area from y 0 to 499
    // gives rows 1 to 10. With no customers last is -1 and the loop does not run.
    const int first = std::max(0, (area.top() + scroll) / rowHeight);
    const int last = std::min(int(m_customers.size()) - 1, (area.bottom() + scroll) / rowHeight);

    const AppTextStyle nameStyle = appTextStyle(14).withWeight(700);
    const AppTextStyle plain = appTextStyle(13.5);
    const AppTextStyle muted = appTextStyle(13);
    KitText::Options rtl;
    rtl.direction = Qt::RightToLeft;
    KitText::Options ltrEnd;
    ltrEnd.direction = Qt::LeftToRight;
    ltrEnd.align = Qt::AlignLeft | Qt::AlignVCenter;
    KitText::Options ltrStart;
    ltrStart.direction = Qt::LeftToRight;
    ltrStart.align = Qt::AlignRight | Qt::AlignVCenter;

    for (int i = first; i <= last; ++i) {
        const Customer &c = m_customers[std::size_t(i)];
        const QRectF row(0, i * rowHeight - scroll, viewport()->width(), rowHeight);
        // The stronger press tint needs hover too, so dragging off a pressed row removes it.
        if (i == m_hovered) {
            QPainterPath path;
            path.addRoundedRect(row.adjusted(2, 3, -2, -3), 16, 16);
            p.fillPath(path, PaletteColor::withOpacity(palette->accent, i == m_pressed ? 0.14 : 0.08));
        }
        // The reference points into m_pills, which the next call may change or clear, so it must
        // not be kept beyond this pass.
        const QPixmap &pill = pillPicture(c.balance, palette);
        // Layout works in logical pixels: a picture 200 pixels wide at ratio 2 takes 100 here.
        const QSizeF pillSize = pill.deviceIndependentSize();
        const RowColumns col = columnsOf(row, pillSize.width());

        Icons::paint(p, col.icon, u"person", 22, palette->textMuted);
        KitText::paint(p, col.name, c.name, nameStyle, palette->text, rtl);
        const QString phone = c.phone && !c.phone->isEmpty() ? faDigits(*c.phone) : QStringLiteral("—");
        KitText::paint(p, col.phone, phone, plain, palette->text, ltrEnd);
        if (c.nationalId && !c.nationalId->isEmpty())
            KitText::paint(p, col.nationalId, maskNationalId(*c.nationalId), plain, palette->text, ltrStart);
        if (c.note && !c.note->isEmpty() && col.note.width() > 8)
            KitText::paint(p, col.note, c.note->simplified(), muted, palette->textMuted, rtl);

        // Rounding avoids a half-pixel top that would blur the picture: centre 29 and height 25
        // give 16.5, drawn at 17.
        p.drawPixmap(QPointF(col.pill.left(), std::round(row.center().y() - pillSize.height() / 2.0)), pill);
        Icons::paint(p, col.chevron, u"chevron_left", 20, palette->textMuted);

        if (i + 1 < int(m_customers.size())) {
            p.fillRect(QRectF(row.left(), row.bottom() - 0.5, row.width(), 1), palette->border);
        }
    }
}

const QPixmap &CustomerListView::pillPicture(qint64 balance, const PalettePtr &palette)
{
    const qreal ratio = devicePixelRatioF();
    // The pictures have colours and pixel density baked in, so a change of either makes the whole
    // cache stale.
    if (palette != m_pillPalette || ratio != m_pillRatio) {
        m_pills.clear();
        m_pillPalette = palette;
        m_pillRatio = ratio;
    }
    auto it = m_pills.find(balance);
    if (it != m_pills.end())
        return *it;
    // A few hundred distinct balances at most are on screen; keep the cache small.
    if (m_pills.size() > 512)
        m_pills.clear();
    // One widget serves all balances: it must take the new balance before it is rendered.
    // Customers with equal balances share the stored picture.
    m_pill->setBalance(balance);
    return *m_pills.insert(balance, widgetPicture(m_pill, ratio));
}

void CustomerListView::setHovered(int row)
{
    if (row == m_hovered)
        return;
    // Just the row losing the hover and the row gaining it are repainted; for -1 rowRect is empty
    // and the update does nothing.
    const QRect old = rowRect(m_hovered);
    m_hovered = row;
    viewport()->update(old);
    viewport()->update(rowRect(row));
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CustomerListView::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(rowAt(event->position().toPoint()));
}

void CustomerListView::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    setHovered(-1);
}

bool CustomerListView::viewportEvent(QEvent *event)
{
    // Moving from the rows onto the scroll bar leaves the viewport but not this widget, so
    // leaveEvent alone would keep the hover.
    if (event->type() == QEvent::Leave)
        setHovered(-1);
    return QAbstractScrollArea::viewportEvent(event);
}

void CustomerListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press on blank space stores -1, which the release handler ignores.
    m_pressed = rowAt(event->position().toPoint());
    viewport()->update(rowRect(m_pressed));
}

void CustomerListView::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    // Cleared before the checks and the tap action, so the release of another button also cancels
    // the press.
    m_pressed = -1;
    viewport()->update(rowRect(pressed));
    if (event->button() != Qt::LeftButton || pressed < 0 || rowAt(event->position().toPoint()) != pressed)
        return;
    if (!m_onTap)
        return;
    // The action may replace the list (a dialog's result): hand it a copy.
    const Customer customer = m_customers[std::size_t(pressed)];
    m_onTap(customer);
}
