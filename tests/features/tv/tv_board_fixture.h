#pragma once

// A hall for the TV board's tests: the page fixture's store, controller and
// clock, with helpers for placed devices, sessions with controllers and live
// applications.
#include "hall_page_fixture.h"

#include "core/iso/npc_settings.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

inline QString tvText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class TvBoardTest : public HallPageTest
{
protected:
    qint64 placed(const QString &name, std::optional<DeviceModel> model, qint64 gx, qint64 gy,
                  DeviceKind kind = DeviceKind::pc)
    {
        const qint64 id = store->saveDevice(name, kind, std::nullopt);
        if (model)
            store->placeDevice(id, gx, gy, *model, 0);
        return id;
    }

    // A session with that many controllers that has played `played` seconds.
    qint64 playing(qint64 deviceId, qint64 played, std::optional<qint64> limitMinutes = std::nullopt,
                   int controllers = 1)
    {
        if (store->tariffs().empty())
            hourly(tvText("ساعتی"), 60000, 15, {{2, 90000}, {3, 110000}, {4, 130000}});
        StoreStartSessionFields f;
        f.now = clock.now().addSecs(-played);
        f.controllers = controllers;
        return store->startSession(std::nullopt, deviceId, limitMinutes, store->tariffs().front(), f);
    }

    void reload() { floor().reload(); }
};
