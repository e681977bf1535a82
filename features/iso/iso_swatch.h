#pragma once

#include "ui/buttons/tap_area.h"

// One colour swatch of the inspector: index 0 (the kind's own colour) on the
// tile fill with a muted sparkle, 1..8 the item colours. The chosen one has
// a thick outline in the text colour, the others a thin one at 25 %.
class IsoSwatch : public TapArea
{
    Q_OBJECT

public:
    static constexpr int side = 20;

    IsoSwatch(int index, bool chosen, Action onTap, QWidget *parent = nullptr);

    int index() const { return m_index; }
    bool isChosen() const { return m_chosen; }

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index;
    bool m_chosen;
};
