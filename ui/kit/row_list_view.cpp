/*
 * Maps row numbers to viewport pixels and back by simple arithmetic: content y = row × height,
 * viewport y = content y - scroll value. Painting, hit testing and repaint requests share this
 * mapping, so only rows touching the dirty rectangle are drawn. Mouse events turn points into
 * rows, store them as hover or press state and repaint just the rows affected. Subclasses must
 * call rowsChanged() when rowCount() changes, because the scroll range is otherwise recomputed
 * only on resize.
 */
#include "ui/kit/row_list_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

RowListView::RowListView(int rowHeight, QWidget *parent) : QAbstractScrollArea(parent), m_rowHeight(rowHeight)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Without tracking, move events would arrive only while a button is held, and hover would not
    // work.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
}

QRect RowListView::rowRect(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    return QRect(0, index * m_rowHeight - verticalScrollBar()->value(), viewport()->width(), m_rowHeight);
}

int RowListView::rowAt(const QPoint &point) const
{
    // Also keeps the sum below from being negative: integer division rounds towards zero, so a
    // small negative y would land in row 0.
    if (!viewport()->rect().contains(point))
        return -1;
    const int row = (point.y() + verticalScrollBar()->value()) / m_rowHeight;
    return row >= 0 && row < rowCount() ? row : -1;
}

void RowListView::rowsChanged()
{
    m_hovered = -1;
    m_pressed = -1;
    updateScrollRange();
    viewport()->update();
}

void RowListView::updateScrollRange()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    // Ten rows of 48 in a viewport 300 high give 0..180; rows that all fit give 0..0.
    verticalScrollBar()->setRange(0, std::max(0, rowCount() * m_rowHeight - viewport()->height()));
}

void RowListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void RowListView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(Qt::RightToLeft);
    const int scroll = verticalScrollBar()->value();
    const int first = std::max(0, (event->rect().top() + scroll) / m_rowHeight);
    // QRect::bottom() is inclusive: with rows of 48, scroll 100 and a dirty area of y 0..299, rows
    // 2 to 8 are painted. Without rows, last is -1 and the loop is skipped.
    const int last = std::min(rowCount() - 1, (event->rect().bottom() + scroll) / m_rowHeight);
    for (int i = first; i <= last; ++i)
        paintRow(p, i, QRectF(0, i * m_rowHeight - scroll, viewport()->width(), m_rowHeight));
}

void RowListView::setHovered(int row)
{
    if (row == m_hovered)
        return;
    // Taken before m_hovered changes, so the row losing its highlight is repainted too; -1 gives
    // an empty rectangle.
    const QRect old = rowRect(m_hovered);
    m_hovered = row;
    viewport()->update(old);
    viewport()->update(rowRect(row));
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RowListView::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(rowAt(event->position().toPoint()));
}

bool RowListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHovered(-1);
    return QAbstractScrollArea::viewportEvent(event);
}

void RowListView::mousePressEvent(QMouseEvent *event)
{
    if (!m_tap.press(event))
        return;
    m_pressPoint = event->position().toPoint();
    m_pressed = rowAt(m_pressPoint);
    viewport()->update(rowRect(m_pressed));
}

void RowListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before tapRow() runs, so the subclass already sees no pressed row and may change the
    // rows.
    const int pressed = m_pressed;
    m_pressed = -1;
    viewport()->update(rowRect(pressed));
    const QPoint at = event->position().toPoint();
    if (!m_tap.release(event, pressed >= 0 && rowAt(at) == pressed))
        return;
    tapRow(pressed, at);
}
