#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QKeyEvent;

// Which physical key a key event came from, as a USB HID usage of the
// keyboard page (0x07 in the upper 16 bits, the usage id in the lower), read
// from the event's native scan code: a Windows set-1 scan code (0x100 set
// for the extended keys) on Windows, an X11 key code elsewhere. The letter
// keys are thus the same on every keyboard layout. None for a key the tables
// do not know.
namespace PhysicalKey {

inline constexpr quint32 keyboardPage = 0x07u << 16;

std::optional<quint32> fromWindowsScanCode(quint32 scanCode);
std::optional<quint32> fromX11KeyCode(quint32 keyCode);
// The event's key by the platform this program runs on.
std::optional<quint32> usageOf(const QKeyEvent &event);
// A modifier key (Control, Shift, Alt or the logo key, left or right).
bool isModifierUsage(quint32 usage);

} // namespace PhysicalKey

// The hot key name of a HID usage: a-z, 1-9, 0 and f1-f12; none for any
// other key.
std::optional<QString> hidUsageKeyName(quint32 usage);
