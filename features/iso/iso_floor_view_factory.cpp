#include "features/iso/iso_floor_view_factory.h"

QWidget *makeIsoFloorView(const IsoFloorViewArgs &, QWidget *)
{
    return nullptr;
}
