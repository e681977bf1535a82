#pragma once

#include "core/models.h"

#include <QString>

#include <vector>

// The tabs of a device's dashboard, in their fixed order.
enum class DashTab { overview, session, games, health, history, control, settings };

// The tab's label and icon on the side list and the chip bar.
QString dashTabLabel(DashTab tab);
QString dashTabIcon(DashTab tab);
// "overview", "session", ...: the key part of the tab's entry ("tab-overview").
QString dashTabName(DashTab tab);

// The tabs a device of this kind offers: every tab, the games tab only for a
// console.
std::vector<DashTab> offeredDashTabs(DeviceKind kind);
