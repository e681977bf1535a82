#pragma once

// A device's dashboard over a real hall file, opened the way the floor opens
// it, in a shown 1280 x 800 window.
#include "features/dashboard/dash_header.h"
#include "features/dashboard/dashboard_dialog.h"
#include "features/dashboard/device_dashboard.h"
#include "features/dashboard/device_dashboard_state.h"
#include "hall_screen_fixture.h"
#include "ui/kit/text_view.h"

#include <QPointer>

class DeviceDashTest : public HallScreenTest
{
protected:
    // Opens the dashboard of a device of the snapshot and lets it build.
    DashboardDialog *open(qint64 deviceId, AgentManager *agents = nullptr)
    {
        closes = 0;
        const Device *device = nullptr;
        for (const Device &d : floor->devices()) {
            if (d.id == deviceId)
                device = &d;
        }
        EXPECT_TRUE(device) << deviceId;
        if (!device)
            return nullptr;
        showDeviceDashboard(&host.window, *floor, *device, agents, [this] { ++closes; });
        settle();
        dialog = find<DashboardDialog>(&host.window, QStringLiteral("deviceDashboard"));
        return dialog;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    DeviceDashboard *dash() const { return dialog ? dialog->dashboard() : nullptr; }
    DashHeader *header() const { return dash()->header(); }
    // Taps a tab's entry (side list or chip bar) and lets it build.
    void goTo(DashTab tab)
    {
        tap(dialog, QStringLiteral("tab-") + dashTabName(tab));
        settle();
        ASSERT_EQ(dash()->state().tab(), tab);
    }
    // Runs one store change through the floor, as another screen does.
    std::optional<QString> change(const std::function<void()> &action)
    {
        const auto result = floor->run(action);
        settle();
        return result;
    }

    QPointer<DashboardDialog> dialog;
    int closes = 0;
};
