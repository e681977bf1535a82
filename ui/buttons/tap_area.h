#pragma once

#include "ui/buttons/tap_guard.h"

#include <QWidget>

#include <functional>

// A painted element that runs an action when clicked (press and release on
// it), with the hand cursor and a hover flag for its paint. A double click
// is one tap (TapGuard) unless repeat taps are set.
class TapArea : public QWidget
{
    Q_OBJECT

public:
    explicit TapArea(std::function<void()> onTap = {}, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // Each tap counts, also both halves of a double click (steppers); key
    // names what the element stands for, so that one built anew in its
    // place keeps counting (TapGuard).
    void setRepeatTaps(bool on, const QString &key = QString()) { m_tap.setRepeatTaps(on, key); }
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
    TapGuard m_tap;
};
