#pragma once

#include <QWidget>

#include <functional>

// A painted element that runs an action when clicked (press and release on
// it), with the hand cursor and a hover flag for its paint.
class TapArea : public QWidget
{
    Q_OBJECT

public:
    explicit TapArea(std::function<void()> onTap = {}, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_down = false;
};
