/*
 * Supplies customers to RowListView, which asks for a row count, has single rows painted and
 * reports taps by index. Hover and press state is read from the base class, while the customers,
 * the tap action and the pill pictures are kept here. Painting a row first obtains its balance
 * pill, since the pill's width decides how much room the note gets. The pills are rendered by one
 * hidden widget and cached by balance.
 */
#include "features/customers/customer_list_view.h"

#include "features/common/balance_pill.h"
#include "features/common/text_format.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/widget_picture.h"

#include <QPainter>
#include <QPainterPath>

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

// The note is the flexible column: it fills the gap between the right-hand columns and the pill.
// For a row 800 wide with a 90 wide pill, the national id spans 276 to 386 and the pill 42 to 132,
// which leaves the note 144 to 264.
RowColumns columnsOf(const QRectF &row, qreal pillWidth)
{
    RowColumns c;
    qreal right = row.right() - kPadding;
    // Each call moves right past the box it returns and one gap, so swapping two calls swaps their
    // columns.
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
    // At a row width of 600 the same pill would give 64 - 144 = -80; the limit makes that 0 and
    // paintRow skips the note.
    c.note = QRectF(noteLeft, row.top(), std::max<qreal>(0, right - noteLeft), row.height());
    return c;
}

} // namespace

CustomerListView::CustomerListView(QWidget *parent) : RowListView(kRowHeight, parent), m_pill(new BalancePill(0, this))
{
    // Hidden explicitly, or it would be shown along with the list as its child.
    m_pill->hide();
}

void CustomerListView::setCustomers(std::vector<Customer> customers)
{
    // Must come before rowsChanged, so that a rowCount call made from there sees the new list.
    m_customers = std::move(customers);
    rowsChanged();
}

void CustomerListView::setOnTap(std::function<void(const Customer &)> onTap)
{
    m_onTap = std::move(onTap);
}

// The index is used unchecked, so it must be below rowCount.
void CustomerListView::paintRow(QPainter &p, int i, const QRectF &row)
{
    const PalettePtr palette = PaletteScope::of(this);
    const AppTextStyle nameStyle = TextRole::strong();
    const AppTextStyle plain = TextRole::bodyLarge();
    const AppTextStyle muted = TextRole::body();
    KitText::Options rtl;
    rtl.direction = Qt::RightToLeft;
    KitText::Options ltrEnd;
    ltrEnd.direction = Qt::LeftToRight;
    ltrEnd.align = Qt::AlignLeft | Qt::AlignVCenter;
    KitText::Options ltrStart;
    ltrStart.direction = Qt::LeftToRight;
    ltrStart.align = Qt::AlignRight | Qt::AlignVCenter;

    const Customer &c = m_customers[std::size_t(i)];
    // The press tint is nested in the hover test: a pressed row that the pointer has left shows no
    // tint.
    if (i == hoveredRow()) {
        QPainterPath path;
        path.addRoundedRect(row.adjusted(2, 3, -2, -3), 16, 16);
        p.fillPath(path, PaletteColor::withOpacity(palette->accent, i == pressedRow() ? 0.14 : 0.08));
    }
    // The reference leads into the cache and holds until the next pillPicture call, which may
    // clear it.
    const QPixmap &pill = pillPicture(c.balance, palette);
    const QSizeF pillSize = pill.deviceIndependentSize();
    const RowColumns col = columnsOf(row, pillSize.width());

    Icons::paint(p, col.icon, u"person", 22, palette->textMuted);
    KitText::paint(p, col.name, c.name, nameStyle, palette->text, rtl);
    // A missing and an empty phone both show a dash, whereas a missing national id or note leaves
    // its column blank.
    const QString phone = c.phone && !c.phone->isEmpty() ? faDigits(*c.phone) : QStringLiteral("—");
    KitText::paint(p, col.phone, phone, plain, palette->text, ltrEnd);
    if (c.nationalId && !c.nationalId->isEmpty())
        KitText::paint(p, col.nationalId, maskNationalId(*c.nationalId), plain, palette->text, ltrStart);
    // simplified() turns line breaks and runs of spaces into single spaces, so a note of several
    // lines fits the row.
    if (c.note && !c.note->isEmpty() && col.note.width() > 8)
        KitText::paint(p, col.note, c.note->simplified(), muted, palette->textMuted, rtl);
    // A whole-number top keeps the picture sharp: centre 29 and height 24 give 17, height 25 gives
    // 16.5 and is rounded to 17.
    p.drawPixmap(QPointF(col.pill.left(), std::round(row.center().y() - pillSize.height() / 2.0)), pill);
    Icons::paint(p, col.chevron, u"chevron_left", 20, palette->textMuted);
    if (i + 1 < int(m_customers.size()))
        p.fillRect(QRectF(row.left(), row.bottom() - 0.5, row.width(), 1), palette->border);
}

const QPixmap &CustomerListView::pillPicture(qint64 balance, const PalettePtr &palette)
{
    const qreal ratio = devicePixelRatioF();
    // A picture is valid for one palette and one pixel ratio, for instance until the window moves
    // to a screen with another scale.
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
    // The shared widget is set to the balance first and then rendered. The result is returned from
    // inside the hash, not as a copy.
    m_pill->setBalance(balance);
    return *m_pills.insert(balance, widgetPicture(m_pill, ratio));
}

// The position is ignored, so a tap on the pill or the chevron counts like one elsewhere in the
// row.
void CustomerListView::tapRow(int index, const QPoint &)
{
    if (!m_onTap)
        return;
    // The action may replace the list (a dialog's result): hand it a copy.
    const Customer customer = m_customers[std::size_t(index)];
    m_onTap(customer);
}
