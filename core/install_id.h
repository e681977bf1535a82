#pragma once

#include <QString>

class Preferences;

// The computer's install id, sent with the live counts and usage reports:
// "launcher.deviceId", 32 lower-case hex digits from 16 secure random bytes,
// made once and read back on every later start.
QString ensureInstallId(Preferences &prefs);
