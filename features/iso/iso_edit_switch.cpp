/*
 * A chip that turns the view's edit mode over when tapped. It holds no mode of its own: refresh()
 * reads the view's state and sets selection and label from it.
 */
#include "features/iso/iso_edit_switch.h"

#include "features/iso/iso_floor_view.h"

IsoEditSwitch::IsoEditSwitch(IsoFloorView &view, QWidget *parent)
    : IsoChip(QString(), false, {}, Look::editSwitch, parent), m_view(view)
{
    setObjectName(QStringLiteral("isoEditSwitch"));
    IsoFloorView *v = &view;
    setOnTap([v] { v->setEdit(!v->state().edit); });
    setIcon(QStringLiteral("edit"));
    refresh();
}

void IsoEditSwitch::refresh()
{
    const bool edit = m_view.state().edit;
    setSelected(edit);
    setLabel(edit ? QStringLiteral("پایان ویرایش") : QStringLiteral("ویرایش سالن"));
}
