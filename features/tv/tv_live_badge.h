#pragma once

#include <QWidget>

class TvTime;

// The red "زنده" pill with a dot whose glow pulses with the board's time
// (about every 1.6 s).
class TvLiveBadge : public QWidget
{
    Q_OBJECT

public:
    TvLiveBadge(TvTime *time, qreal s, QWidget *parent = nullptr);

    // 0.5 + 0.5 sin(4t): the glow's opacity is 0.4 + 0.5 k, its blur (4 + 8 k) s.
    static double pulseOf(double t);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TvTime *m_time;
    qreal m_s;
};
