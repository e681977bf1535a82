#pragma once

#include "ui/buttons/tap_guard.h"

#include <QAbstractScrollArea>

// A scrolling list of painted rows of one height: thousands of rows cost no
// widgets. It keeps the scroll range, the hovered and pressed rows (with the
// hand cursor) and turns a press and release on the same row into a tap.
// Subclasses paint a row and act on a tap.
class RowListView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit RowListView(int rowHeight, QWidget *parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    // The row's rectangle in the viewport; empty when out of range.
    QRect rowRect(int index) const;
    // The row under a viewport point, or -1.
    int rowAt(const QPoint &point) const;

protected:
    virtual int rowCount() const = 0;
    // Paints one row into its rectangle of the viewport.
    virtual void paintRow(QPainter &painter, int index, const QRectF &row) = 0;
    // A press and release on one row; at is where it was released.
    virtual void tapRow(int index, const QPoint &at) = 0;
    // The rows changed: the range, hover and press start again.
    void rowsChanged();
    int hoveredRow() const { return m_hovered; }
    int pressedRow() const { return m_pressed; }
    // Where the press of the current tap began.
    QPoint pressPoint() const { return m_pressPoint; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateScrollRange();
    void setHovered(int row);

    int m_rowHeight;
    int m_hovered = -1;
    int m_pressed = -1;
    QPoint m_pressPoint;
    TapGuard m_tap;
};
