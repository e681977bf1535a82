/*
 * Builds the isometric view, or returns null when the arguments carry no floor controller.
 */
#include "features/iso/iso_floor_view_factory.h"

#include "features/iso/iso_floor_view.h"

QWidget *makeIsoFloorView(const IsoFloorViewArgs &args, QWidget *parent)
{
    if (!args.floor)
        return nullptr;
    return new IsoFloorView(*args.floor, args.agents, args.dim, args.onNavigate, parent);
}
