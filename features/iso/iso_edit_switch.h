#pragma once

#include "features/iso/iso_chip.h"

class IsoFloorView;

// The floor view's edit switch: "ویرایش سالن" outside edit mode, "پایان ویرایش"
// (filled with the accent) in it; a tap turns edit mode over.
class IsoEditSwitch : public IsoChip
{
    Q_OBJECT

public:
    explicit IsoEditSwitch(IsoFloorView &view, QWidget *parent = nullptr);

    void refresh();

private:
    IsoFloorView &m_view;
};
