/*
 * Arranges items in wrapping rows through one routine, place, which serves both as a dry run that
 * only measures and as the pass that moves the items. heightForWidth uses the first and
 * setGeometry the second, so the height promised and the rows laid out agree. The layout owns its
 * items, and takeAt hands that ownership to the caller.
 */
#include "ui/kit/flow_layout.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing) : QLayout(parent), m_h(hSpacing), m_v(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // This has to happen here, because m_items is gone by the time the QLayout destructor runs.
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    // A widget added to a shown row shows at once, not on the next turn of
    // the loop, unless it was hidden on purpose.
    if (QWidget *w = item->widget(); w && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
        w->show();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::setSpacings(int horizontal, int vertical)
{
    m_h = horizontal;
    m_v = vertical;
    invalidate();
}

int FlowLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    // One line of everything; heightForWidth gives the wrapped height.
    int w = 0;
    int h = 0;
    int n = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // The gap goes before the second and later visible items only: widths 40 and 60 with a gap
        // of 8 give 108.
        w += s.width() + (n++ ? m_h : 0);
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items) {
        // The widest and the tallest single item set the minimum, since each item can have a row
        // to itself.
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

void FlowLayout::clear()
{
    while (QLayoutItem *item = takeAt(0)) {
        // Deleted on the next turn of the loop: the tap that asked for the
        // clear may come from one of these widgets.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

int FlowLayout::place(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const bool rtl = parentWidget() ? parentWidget()->layoutDirection() == Qt::RightToLeft
                                    : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize s = item->sizeHint();
        // An item wider than the area is squeezed to fit it, but never below one pixel.
        s.setWidth(std::min(s.width(), std::max(1, area.width())));
        // The first item of a row never wraps, so no empty row arises. In an area 100 wide with
        // gap 8, items 40 wide start at 0 and 48; the third would end at 136 and moves down.
        if (x > area.x() && x + s.width() > area.x() + area.width()) {
            x = area.x();
            y += lineHeight + m_v;
            lineHeight = 0;
        }
        if (apply) {
            // Rows are computed from the left and mirrored here: in that area the item at 48 lands
            // at 100 - 48 - 40 = 12.
            const int left = rtl ? area.x() + area.width() - (x - area.x()) - s.width() : x;
            item->setGeometry(QRect(QPoint(left, y), s));
        }
        x += s.width() + m_h;
        lineHeight = std::max(lineHeight, s.height());
    }
    return y + lineHeight - rect.y() + m.bottom();
}
