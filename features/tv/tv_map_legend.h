#pragma once

#include <QWidget>

// The live map's legend: on a dark pill, a glowing dot in the status colour
// and the label of free, playing and ending soon.
class TvMapLegend : public QWidget
{
    Q_OBJECT

public:
    explicit TvMapLegend(QWidget *parent = nullptr);

    void setScale(qreal s);
    // The legend's size at scale s.
    static QSizeF sizeAt(qreal s);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_s = 1;
};
