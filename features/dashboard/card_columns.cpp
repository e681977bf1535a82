/*
 * Stacks cards in equal columns. One routine, place, does both the measuring and the moving, so
 * the height given by heightForWidth is the one the cards take up at that width. The number of
 * columns is worked out anew on each pass, from the fixed count or the width. The layout owns its
 * items until takeAt hands them out.
 */
#include "features/dashboard/card_columns.h"

#include <QWidget>

#include <algorithm>

CardColumns::CardColumns(QWidget *parent, std::optional<int> columns) : QLayout(parent), m_columns(columns)
{
    setContentsMargins(0, 0, 0, 0);
}

CardColumns::~CardColumns()
{
    // takeAt gives up ownership, so each item is deleted here; the widget behind a widget item is
    // not deleted with it.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int CardColumns::columnsFor(int bodyWidth)
{
    const int w = bodyWidth - 36;
    // A body of 916 px leaves 880 and gets 3 columns, 915 gets 2; 596 leaves 560 and gets 2, 595
    // gets 1.
    return w >= 880 ? 3 : w >= 560 ? 2 : 1;
}

void CardColumns::setColumns(std::optional<int> columns)
{
    if (columns != m_columns) {
        m_columns = columns;
        invalidate();
    }
}

int CardColumns::columnsAt(int width) const
{
    // A fixed count of 0 or less becomes 1, since place divides by the result.
    return std::max(1, m_columns ? *m_columns : columnsForInner(width));
}

void CardColumns::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int CardColumns::count() const
{
    return int(m_items.size());
}

QLayoutItem *CardColumns::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *CardColumns::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int CardColumns::place(const QRect &rect, bool apply) const
{
    const int n = columnsAt(rect.width());
    // The division rounds down: 1001 px in 3 columns gives 973 / 3 = 324 each, and 1 px stays free
    // at the trailing edge.
    const int colW = std::max(0, (rect.width() - gap * (n - 1)) / n);
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    QList<int> y(n, rect.top());
    QList<bool> used(n, false);
    int column = 0;
    for (QLayoutItem *item : m_items) {
        // An empty item, such as a hidden card, takes no turn, so the cards after it move up to
        // the columns before.
        if (item->isEmpty())
            continue;
        const int c = column++ % n;
        // The gap goes in front of each card but a column's first, so no column ends with one.
        if (used[c])
            y[c] += gap;
        used[c] = true;
        const int h = item->hasHeightForWidth() ? item->heightForWidth(colW) : item->sizeHint().height();
        if (apply) {
            // QRect::right() is the last pixel inside, hence the + 1. From right to left on 1000
            // px with columns of 324, the first starts at 676, the second at 338 and the third at
            // 0.
            const int x = rtl ? rect.right() + 1 - (c + 1) * colW - c * gap : rect.left() + c * (colW + gap);
            item->setGeometry(QRect(x, y[c], colW, h));
        }
        y[c] += h;
    }
    return *std::max_element(y.cbegin(), y.cend()) - rect.top();
}

int CardColumns::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return place(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize CardColumns::sizeHint() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w = std::max(w, item->sizeHint().width());
    return QSize(w, heightForWidth(w));
}

QSize CardColumns::minimumSize() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w = std::max(w, item->minimumSize().width());
    return QSize(w, 0);
}

void CardColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // contentsRect() reads the geometry stored by the base call, so that call has to come first.
    place(contentsRect(), true);
}
