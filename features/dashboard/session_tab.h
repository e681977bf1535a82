#pragma once

#include "features/dashboard/dash_tab_body.h"

class DeviceSessionPanel;

// The dashboard's session tab: the device's session panel in a card at most
// 700 px wide, centred at the top. The panel follows the floor by itself.
class SessionTab : public DashTabBody
{
    Q_OBJECT

public:
    explicit SessionTab(DeviceDashboardState &state, QWidget *parent = nullptr);

    void rebuild(const Device &device, int width) override;
    DeviceSessionPanel *panel() const { return m_panel; }

private:
    DeviceSessionPanel *m_panel;
};
