#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

class Preferences;

// The application's entry, called by the host program once its QApplication
// exists. Answers kRunEventLoop when the host should run its event loop, or
// the exit code when this process is done (a second instance, say).
inline constexpr int kRunEventLoop = -1;

int braxMain(const QStringList &arguments);

// The flags of the application's command line; each is recognised when one
// argument equals it exactly, in any order; other arguments are ignored.
struct CommandLine
{
    bool afterUpdate = false; // --after-update: wait 2 s before anything else
    bool tv = false;          // --tv: run the TV wall instead
    bool minimized = false;   // --minimized: a start by the logon task

    static CommandLine parse(const QStringList &arguments);
};

// Whether the window stays hidden at start: only for a start by the logon
// task while "brax.startMinimized" is true or absent.
bool startsMinimized(const CommandLine &commandLine, const Preferences &prefs);

// On Linux, what TZ is set to at start when it is not set at all: the
// system's zone file by name (":/etc/localtime"), so that the C library reads
// the zone once instead of looking at the file again at every local-time
// conversion. None when TZ is set (even empty), when there is no zone file,
// and on other systems.
std::optional<QByteArray> localZoneSetting(const std::optional<QByteArray> &tz, bool zoneFileExists);
// Sets TZ by localZoneSetting for this process; braxMain does it first.
void pinLocalTimeZone();
