#pragma once

// A small hall for the session panel: two tariffs (hourly, and hourly with
// controller rates up to 4), two PCs and a console, and the panel of a
// device shown in the window.
#include "features/sessions/device_session_panel.h"
#include "features/sessions/running_session_view.h"
#include "hall_screen_fixture.h"

class SessionPanelTest : public HallScreenTest
{
protected:
    void SetUp() override
    {
        HallScreenTest::SetUp();
        hourlyId = hourly(60000, {}, 15);
        BraxStore::TariffFields pads;
        pads.controllerRates = {{2, 80000}, {3, 100000}, {4, 120000}};
        padsId = store->saveTariff(u("کنسول دسته‌ای"), TariffMode::hourly, 50000, 1, pads);
        pc1 = addDevice(u("PC ۱"));
        pc2 = addDevice(u("PC ۲"));
        ps5 = addDevice(u("PS5"), DeviceKind::console);
    }

    DeviceSessionPanel *panelOf(qint64 deviceId)
    {
        if (!floor)
            openFloor();
        auto *panel = new DeviceSessionPanel(*floor, deviceId, true, &host.window);
        panel->setGeometry(0, 0, 900, 780);
        panel->show();
        QApplication::processEvents();
        return panel;
    }

    // The floor clock's next step after the clock moved.
    void advance(qint64 seconds)
    {
        clock.advanceSeconds(seconds);
        floor->tick();
        QApplication::processEvents();
    }

    // A reload of the floor and the turn of the loop that shows its rebuild.
    void reload()
    {
        floor->reload();
        QApplication::processEvents();
    }

    std::optional<SessionRow> openOn(qint64 deviceId) { return store->openSessionOfDevice(deviceId); }

    qint64 hourlyId = 0;
    qint64 padsId = 0;
    qint64 pc1 = 0;
    qint64 pc2 = 0;
    qint64 ps5 = 0;
};
