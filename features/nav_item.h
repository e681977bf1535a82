#pragma once

#include "features/shell_pages.h"

#include <QWidget>

#include <functional>

class AnimatedValue;

// One entry of the shell's sidebar: the page's icon and label and, above 0, a
// count badge. The selected entry is filled with the accent gradient and
// outlined; the others light up under the pointer. Fill and border changes
// take 180 ms.
class NavItem : public QWidget
{
    Q_OBJECT

public:
    NavItem(Page page, bool selected, std::function<void()> onTap, int count = 0, QWidget *parent = nullptr);

    Page page() const { return m_page; }
    bool isSelected() const { return m_selected; }
    int count() const { return m_count; }
    bool isHovered() const { return m_hovered; }

    void setSelected(bool selected);
    void setCount(int count);
    // The animated looks, 0..1, for tests.
    qreal selectedLook() const;
    qreal hoverLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Page m_page;
    bool m_selected;
    std::function<void()> m_onTap;
    int m_count;
    bool m_hovered = false;
    bool m_down = false;
    AnimatedValue *m_select;
    AnimatedValue *m_hover;
};
