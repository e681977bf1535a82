#pragma once

// A signed-in run of the program for the shell's shots: the cloud stand-in
// in-process on loopback, temporary preferences and APPDATA, the program's
// clock held at a fixed evening, and one gamenet open.

#include <QObject>

#include <memory>

class BraxApp;
class BraxShell;
class QWidget;

namespace gallery {

class ShellRun : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The gamenet list could not be loaded: the gate runs on the saved one.
        bool offline = false;
        // Devices, open sessions in every state and the day's closed ones.
        bool busyHall = true;
        // Gamenets of the account (two or more offer the switch).
        int gamenets = 2;
    };

    // Runs the program for host (which owns the run) and puts a shell over the
    // whole host.
    static BraxShell *shellIn(QWidget *host, const Options &options);
    static BraxShell *shellIn(QWidget *host) { return shellIn(host, Options()); }

    BraxApp &app() const { return *m_app; }
    ~ShellRun() override;

    // 2026-03-10 21:30 in Tehran.
    static constexpr qint64 now = 1773165600000;

private:
    explicit ShellRun(QObject *parent);
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    BraxApp *m_app = nullptr;
};

// Fills the open hall: 14 PCs and 4 consoles, sessions near their end, over it,
// paused, unlimited and with customers, and closed ones earlier in the day.
void seedBusyHall(BraxApp &app);

} // namespace gallery
