#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

// The part of the title bar that moves the window: a press starts a system
// move (or, where the platform has none, follows the pointer); a double-click
// calls onDoubleClick. Shows the accent dot and the product name 16 px from
// the start edge.
class TitleBarDragArea : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBarDragArea(QString name, std::function<void()> onDoubleClick, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QString m_name;
    std::function<void()> m_onDoubleClick;
    bool m_following = false;
    QPoint m_pressGlobal;
    QPoint m_windowAtPress;
};
