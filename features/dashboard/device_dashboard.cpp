#include "features/dashboard/device_dashboard.h"

#include <QtGlobal>

// The dashboard's dialog comes with the device pages; nothing opens yet.
void showDeviceDashboard(QWidget *context, FloorController &floor, const Device &device,
                         AgentManager *agents, std::function<void()> onClosed)
{
    Q_UNUSED(context);
    Q_UNUSED(floor);
    Q_UNUSED(device);
    Q_UNUSED(agents);
    Q_UNUSED(onClosed);
}
