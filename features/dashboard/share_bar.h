#pragma once

#include "ui/kit/color_ref.h"

#include <QWidget>

// A thin rounded bar on the border colour, filled from its start side by a
// share (clamped to 0.02..1) in a colour.
class ShareBar : public QWidget
{
    Q_OBJECT

public:
    ShareBar(double share, ColorRef color, int height, QWidget *parent = nullptr);

    double share() const { return m_share; }
    // share clamped as the bar draws it.
    static double clampShare(double share);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share;
    ColorRef m_color;
};
