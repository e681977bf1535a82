#pragma once

#include "core/autostart.h"

// The logon start as the Windows scheduled task "Tavrin Brax Autostart",
// managed by running schtasks directly (no shell). Windows only.
class ScheduledTaskAutostart : public Autostart
{
public:
    static constexpr int queryTimeLimitMs = 15000;
    static constexpr int changeTimeLimitMs = 20000;

    void query(QObject *context, std::function<void(bool)> done) override;
    void set(bool on, QObject *context, std::function<void(bool)> done) override;
};
