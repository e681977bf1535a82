#pragma once

#include "core/iso/prim.h"
#include "features/iso/iso_floor_view_state.h"
#include "ui/buttons/tap_area.h"

// One tile of the floor view's catalogue, 100 wide: the thing's small
// drawing (88 x 62) over its label on one line. Armed (the place tool holds
// its spec), it is filled with the accent at 30 % and outlined thickly in the
// accent; otherwise it lies on the tile fill with a thin outline.
class IsoCatalogueTile : public TapArea
{
    Q_OBJECT

public:
    static constexpr int tileWidth = 100;
    static constexpr int tileHeight = 96;

    IsoCatalogueTile(const IsoFloorViewState::Spec &spec, Prims prims, Action onTap, QWidget *parent = nullptr);

    const IsoFloorViewState::Spec &spec() const { return m_spec; }
    QString label() const { return m_spec.label(); }
    void setArmed(bool armed);
    bool isArmed() const { return m_armed; }

    QSize sizeHint() const override { return QSize(tileWidth, tileHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IsoFloorViewState::Spec m_spec;
    Prims m_prims;
    bool m_armed = false;
};
