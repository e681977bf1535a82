/*
 * Shows a long customer list with a few row widgets: the whole vector is kept, but widgets are
 * made only for the indexes the viewport reaches. setCustomers(), a resize and a scroll all end in
 * layoutRows(), which works out the visible indexes from the scroll bar and places each row by
 * hand. Rows that leave the view move from m_rows to m_spare and are reused, so none is deleted
 * before the viewport that owns them. A tap goes through the row's choose() to the callback given
 * to the constructor.
 */
#include "features/customers/customer_rows.h"

#include "core/digits.h"
#include "features/common/balance_pill.h"
#include "ui/buttons/tap_area.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>
#include <QScrollBar>

namespace {

// One customer of the list.
class CustomerRow : public TapArea
{
public:
    CustomerRow(std::function<void(const Customer &)> onTap, QWidget *parent)
        : TapArea([this] { choose(); }, parent), m_onTap(std::move(onTap))
    {
        m_pill = new BalancePill(0, this);
    }

    void set(const Customer &customer, bool divider)
    {
        // An unnamed row has never been set, so it goes on even when the customer equals the
        // default one; otherwise it would stay without its object name.
        if (customer == m_customer && divider == m_divider && !objectName().isEmpty())
            return;
        m_customer = customer;
        m_divider = divider;
        m_pill->setBalance(customer.balance);
        setObjectName(QStringLiteral("customer-%1").arg(customer.id));
        // A new balance can change the pill's size hint while the row keeps its size, so no resize
        // event would place it again.
        placePill();
        update();
    }
    const Customer &customer() const { return m_customer; }

protected:
    void resizeEvent(QResizeEvent *) override { placePill(); }
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered())
            p.fillRect(rect(), PaletteColor::withOpacity(pal->text, 0.04));
        if (m_divider)
            p.fillRect(QRectF(0, height() - 1, width(), 1), pal->border);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal start = 8;
        const QRectF icon(rtl ? width() - start - 24 : start, 0, 24, height());
        Icons::paint(p, icon, QStringLiteral("person"), 22, pal->accent);
        const qreal textStart = start + 24 + 10;
        // The 16 covers the pill's 8 px margin and an 8 px gap. In a row 400 wide with a 90 px
        // pill the text starts at 42 and gets 400 - 42 - 106 = 252 px.
        const qreal textEnd = m_pill->width() + 16;
        const qreal textW = std::max<qreal>(0, width() - textStart - textEnd);
        const QRectF text(rtl ? width() - textStart - textW : textStart, 0, textW, height());
        const AppTextStyle nameStyle = TextRole::itemTitle().withHeight(1.35);
        const AppTextStyle phoneStyle = TextRole::bodySmall().withHeight(1.35);
        KitText::Options opt;
        opt.align = Qt::AlignLeading | Qt::AlignVCenter;
        if (!m_customer.phone) {
            KitText::paint(p, text, m_customer.name, nameStyle, pal->text, opt);
            return;
        }
        const qreal nameH = nameStyle.lineHeight();
        const qreal phoneH = phoneStyle.lineHeight();
        const qreal top = (height() - nameH - phoneH) / 2;
        KitText::paint(p, QRectF(text.left(), top, text.width(), nameH), m_customer.name, nameStyle, pal->text, opt);
        // The number reads left to right, at the start edge of the line.
        KitText::Options ltr;
        ltr.direction = Qt::LeftToRight;
        // The side is already chosen from rtl, so AlignAbsolute keeps left and right from being
        // mirrored once more.
        ltr.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        KitText::paint(p, QRectF(text.left(), top + nameH, text.width(), phoneH), faDigits(*m_customer.phone),
                       phoneStyle, pal->textMuted, ltr);
    }

private:
    // The choice may rebuild the list: report copies.
    void choose()
    {
        const auto tap = m_onTap;
        const Customer chosen = m_customer;
        if (tap)
            tap(chosen);
    }

    void placePill()
    {
        const QSize s = m_pill->sizeHint();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_pill->setGeometry(rtl ? 8 : width() - 8 - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }

    std::function<void(const Customer &)> m_onTap;
    Customer m_customer;
    BalancePill *m_pill;
    bool m_divider = false;
};

} // namespace

CustomerRows::CustomerRows(std::function<void(const Customer &)> onTap, QWidget *parent)
    : QAbstractScrollArea(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("customerRows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    styleKitScrollBar(verticalScrollBar());
    // The height follows sizeHint(), so updateGeometry() is enough to make the list shrink or
    // grow.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CustomerRows::setCustomers(std::vector<Customer> customers)
{
    const int oldHeight = sizeHint().height();
    m_customers = std::move(customers);
    // The cap keeps the product inside int: 1000000 * 60 is 60000000. Rows past the cap stay out
    // of the scroll range.
    const int total = int(std::min<std::size_t>(m_customers.size(), 1000000)) * rowHeight;
    // Assumes a viewport as high as sizeHint(): 8 customers give 480 - 300 = 180 to scroll, 3 give
    // 180 - 180 = 0.
    verticalScrollBar()->setRange(0, std::max(0, total - std::min(total, maxHeight)));
    verticalScrollBar()->setPageStep(maxHeight);
    // Moving the bar runs layoutRows() at once through scrollContentsBy(), so m_customers must
    // already be the new list. Rows kept there still show their old customers until the loop
    // below.
    verticalScrollBar()->setValue(0);
    // The rows in view take their new customers in place, each at its own
    // index: a row whose customer is the same is left as it is (no paint).
    std::vector<std::pair<std::size_t, QWidget *>> kept;
    for (auto &[index, row] : m_rows) {
        if (index < m_customers.size()) {
            static_cast<CustomerRow *>(row)->set(m_customers[index], index + 1 < m_customers.size());
            kept.emplace_back(index, row);
        } else {
            m_spare.push_back(row);
        }
    }
    m_rows = std::move(kept);
    if (sizeHint().height() != oldHeight)
        updateGeometry();
    layoutRows();
}

QWidget *CustomerRows::rowWidget(std::size_t index) const
{
    for (const auto &[i, row] : m_rows) {
        if (i == index)
            return row;
    }
    return nullptr;
}

QSize CustomerRows::sizeHint() const
{
    // Six rows already exceed 300 px, so counting stops there: 3 customers give 180, 5 or more
    // give 300, none gives 0.
    const qsizetype n = qsizetype(std::min<std::size_t>(m_customers.size(), maxHeight / rowHeight + 1));
    return QSize(400, std::min<int>(maxHeight, int(n) * rowHeight));
}

QSize CustomerRows::minimumSizeHint() const
{
    return QSize(100, sizeHint().height());
}

void CustomerRows::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutRows();
}

void CustomerRows::scrollContentsBy(int, int)
{
    // The deltas are not needed: positions are computed afresh from the bar's value.
    layoutRows();
}

bool CustomerRows::viewportEvent(QEvent *event)
{
    return QAbstractScrollArea::viewportEvent(event);
}

void CustomerRows::layoutRows()
{
    const int top = verticalScrollBar()->value();
    const int h = viewport()->height();
    const int w = viewport()->width();
    // With 20 customers, a scroll of 90 and a height of 300, first is 1 and last is 390 / 60 + 1 =
    // 7, so rows 1 to 6 are placed, row 1 at y = -30.
    const std::size_t first = std::size_t(std::max(0, top / rowHeight));
    const std::size_t last = std::min(m_customers.size(), std::size_t((top + h) / rowHeight + 1));
    // Rows that left the view go back to the spares.
    std::vector<std::pair<std::size_t, QWidget *>> kept;
    for (auto &[index, row] : m_rows) {
        if (index >= first && index < last)
            kept.emplace_back(index, row);
        else
            m_spare.push_back(row);
    }
    m_rows = std::move(kept);
    for (std::size_t i = first; i < last; ++i) {
        QWidget *row = rowWidget(i);
        if (!row) {
            if (m_spare.empty()) {
                row = new CustomerRow(m_onTap, viewport());
            } else {
                // A spare may have left the view in this same pass and still be visible; hiding
                // waits until the end so that it is not hidden and shown again.
                row = m_spare.back();
                m_spare.pop_back();
            }
            static_cast<CustomerRow *>(row)->set(m_customers[i], i + 1 < m_customers.size());
            m_rows.emplace_back(i, row);
        }
        row->setGeometry(0, int(i) * rowHeight - top, w, rowHeight);
        row->show();
    }
    // Spares not taken again leave the view.
    for (QWidget *spare : m_spare)
        spare->hide();
}
