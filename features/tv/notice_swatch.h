#pragma once

#include "ui/buttons/tap_area.h"

// A small square colour swatch of the TV dialog's notice editor; the chosen
// one is outlined thickly in the text colour.
class NoticeSwatch : public TapArea
{
    Q_OBJECT

public:
    NoticeSwatch(const QColor &color, bool chosen, Action onTap, QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return QSize(30, 30); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_chosen;
};
