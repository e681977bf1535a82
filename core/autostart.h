#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Starting the program when the user logs on, with --minimized: a scheduled
// task on Windows, an XDG autostart entry elsewhere. Both calls complete
// through their callbacks and never fail: they answer false instead.
class Autostart
{
public:
    static constexpr const char *taskName = "Tavrin Brax Autostart";

    virtual ~Autostart() = default;

    // Whether the logon start exists.
    virtual void query(QObject *context, std::function<void(bool)> done) = 0;
    // Creates (on) or deletes (off) the logon start; answers whether that worked.
    virtual void set(bool on, QObject *context, std::function<void(bool)> done) = 0;

    // The one of this platform.
    static std::unique_ptr<Autostart> create();

    // The logon command: the executable's full path in double quotes, then --minimized.
    static QString command(const QString &executable);
    // The task scheduler's arguments.
    static QStringList schtasksQueryArguments();
    static QStringList schtasksCreateArguments(const QString &executable);
    static QStringList schtasksDeleteArguments();

    // Runs a program directly (no shell) with its arguments and answers
    // whether it ended with exit code 0 within the time limit; a program
    // that cannot start or runs too long answers false (and is killed).
    static void runTool(const QString &program, const QStringList &arguments, int timeLimitMs, QObject *context,
                        std::function<void(bool)> done);
};
