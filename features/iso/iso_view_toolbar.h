#pragma once

#include "features/iso/iso_panel.h"

#include <array>

class IsoFloorView;
class IsoToolButton;

// The floor view's toolbar of ten buttons: turn left and right, zoom out and
// in, fit, wall mode, labels, walking guests, pixel style and animation.
class IsoViewToolbar : public IsoPanel
{
    Q_OBJECT

public:
    static constexpr int count = 10;

    IsoViewToolbar(IsoFloorView &view, QWidget *parent = nullptr);

    // Icons, tooltips, actions and active looks from the view's state.
    void refresh();
    IsoToolButton *button(int index) const { return m_buttons[std::size_t(index)]; }

private:
    IsoFloorView &m_view;
    std::array<IsoToolButton *, count> m_buttons{};
};
