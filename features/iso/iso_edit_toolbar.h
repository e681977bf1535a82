#pragma once

#include "features/iso/iso_panel.h"

#include <array>

class IsoFloorView;
class IsoToolButton;

// The floor view's edit toolbar: the select, wall, glass, LED and room tools,
// then undo and redo (enabled while their stacks hold something).
class IsoEditToolbar : public IsoPanel
{
    Q_OBJECT

public:
    static constexpr int count = 7;

    IsoEditToolbar(IsoFloorView &view, QWidget *parent = nullptr);

    void refresh();
    IsoToolButton *button(int index) const { return m_buttons[std::size_t(index)]; }

private:
    IsoFloorView &m_view;
    std::array<IsoToolButton *, count> m_buttons{};
};
