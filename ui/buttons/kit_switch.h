#pragma once

#include "ui/buttons/tap_area.h"

#include <functional>

class AnimatedValue;

// An on/off switch: a rounded track (the accent when on, the border colour
// when off) with a round thumb at the end of its side. It shows the value
// it is given; a tap asks for the other one through the toggle action, and
// the owner sets the value it then holds. The thumb moves in 180 ms.
class KitSwitch : public TapArea
{
    Q_OBJECT

public:
    KitSwitch(bool checked, std::function<void(bool)> onToggle, QWidget *parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    // Where the thumb is drawn now, 0 (off) .. 1 (on).
    qreal position() const;

    QSize sizeHint() const override { return QSize(46, 26); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle();

    bool m_checked;
    std::function<void(bool)> m_onToggle;
    AnimatedValue *m_position;
};
