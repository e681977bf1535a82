#pragma once

#include <QWidget>

// A thin line in the palette's border colour: 1 px high across its width
// (or 1 px wide down its height when vertical).
class Divider : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
