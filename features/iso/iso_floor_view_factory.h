#pragma once

#include <QString>

#include <functional>

class AgentManager;
class FloorController;
class QWidget;
struct Device;

// What the floor page hands to the isometric view of the hall.
struct IsoFloorViewArgs
{
    FloorController *floor = nullptr;
    AgentManager *agents = nullptr;
    // True for the devices to draw dimmed; asked each time the view builds.
    std::function<bool(const Device &)> dim;
    // Opens another page by its key ("register", "management").
    std::function<void(const QString &)> onNavigate;
};

// The isometric view of the hall, or null where this build has none (the
// floor page then shows its flat map in its place). The page repaints the
// view after each change of its filter or search.
QWidget *makeIsoFloorView(const IsoFloorViewArgs &args, QWidget *parent);
