#pragma once

#include <functional>

class AgentManager;
class FloorController;
class QWidget;
struct Device;

// Opens a device's dashboard as a modal dialog over the window of context.
// onClosed, when given, runs once the dialog has closed; callers never wait
// for it. Failures are not reported to the caller.
void showDeviceDashboard(QWidget *context, FloorController &floor, const Device &device,
                         AgentManager *agents = nullptr, std::function<void()> onClosed = {});
