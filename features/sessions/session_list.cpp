/*
 * Paints a table of sessions straight onto one widget, without a child widget per row. setRows
 * keeps the data and fixes the height at the row count times rowHeight, so a surrounding scroll
 * area can move over the full length. paintEvent then works out from the exposed rectangle which
 * rows to draw. Columns are laid from both edges of a row towards the middle, and the details text
 * gets whatever width is left.
 */
#include "features/sessions/session_list.h"

#include "features/common/pill.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal kPadH = 18;
constexpr qreal kGap = 12;
constexpr qreal kDeviceW = 120;
constexpr qreal kStartW = 130;
constexpr qreal kPlayedW = 110;
constexpr qreal kAmountW = 130;

} // namespace

SessionList::SessionList(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SessionList::setRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    // The height must follow the row count: paintEvent finds a row by dividing y by rowHeight.
    // Three rows give 162 px, no rows give 0.
    setFixedHeight(int(m_rows.size()) * rowHeight);
    update();
}

QSize SessionList::sizeHint() const
{
    return QSize(760, int(m_rows.size()) * rowHeight);
}

void SessionList::paintEvent(QPaintEvent *event)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::LayoutDirection dir = layoutDirection();
    // An exposed strip from y 120 to 300 gives rows 2 to 5 (120 / 54 and 300 / 54, rounded down).
    // With no rows, last is -1 and the loop does not run.
    const int first = std::max(0, event->rect().top() / rowHeight);
    const int last = std::min(int(m_rows.size()) - 1, event->rect().bottom() / rowHeight);
    const AppTextStyle bold = TextRole::lineValue().withHeight(1.3);
    const AppTextStyle plain = TextRole::body().withHeight(1.3);
    const AppTextStyle muted = TextRole::bodySmall().withHeight(1.3);
    KitText::Options start;
    start.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::Options end;
    end.align = Qt::AlignTrailing | Qt::AlignVCenter;
    for (int i = first; i <= last; ++i) {
        const Row &row = m_rows[std::size_t(i)];
        const QRectF r(0, i * rowHeight, width(), rowHeight);
        if (i + 1 < int(m_rows.size()))
            p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), pal->border);
        // x from the start edge of the row.
        const auto at = [&](qreal x, qreal w) {
            // Mirrored for right-to-left: in a 760 px row, x 18 and width 120 give a left edge of
            // 622 instead of 18.
            return rtl ? QRectF(r.right() - x - w, r.top(), w, r.height()) : QRectF(r.left() + x, r.top(), w, r.height());
        };
        qreal x = kPadH;
        KitText::paint(p, at(x, kDeviceW), row.device, bold, pal->text, start);
        x += kDeviceW + kGap;
        KitText::paint(p, at(x, kStartW), row.start, muted, pal->textMuted, start);
        x += kStartW + kGap;
        KitText::paint(p, at(x, kPlayedW), row.played, plain, pal->text, start);
        x += kPlayedW + kGap;
        // From the far end: the amount, then the pills.
        qreal far = kPadH;
        KitText::paint(p, at(r.width() - far - kAmountW, kAmountW), row.amount, bold, pal->text, end);
        far += kAmountW + kGap;
        // Moves far on only when a pill is drawn, so a missing discount leaves no hole and the
        // buffet pill takes its place.
        const auto pill = [&](const QString &text, const QColor &color) {
            if (text.isEmpty())
                return;
            const QSize s = Pill::measure(text);
            QRectF box = at(r.width() - far - s.width(), s.width());
            box = QRectF(box.left(), r.top() + (r.height() - s.height()) / 2, s.width(), s.height());
            Pill::paint(p, box, text, color, pal->onAccent, QString(), false, dir);
            far += s.width() + 8;
        };
        pill(row.discount, pal->warning);
        pill(row.buffet, pal->accentDeep);
        // At 1000 px without pills, x is 414 and far is 160, leaving 422 px. At 20 px or less the
        // details are dropped, so they never run under the pills.
        const qreal rest = r.width() - far - x - 4;
        if (rest > 20)
            KitText::paint(p, at(x, rest), row.details, muted, pal->textMuted, start);
    }
}
