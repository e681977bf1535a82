#pragma once

// The Windows side of the single-instance guard, free of Qt.
namespace WindowsInstance {

// Creates the session-local mutex "TavrinBraxSingleInstance" (not owned) and
// keeps it open for the life of the process. False only when the mutex
// already existed: another main application runs. A failure to create it
// counts as the first instance.
bool takeMutex();

// Shows, restores and brings to the front the top-level window with exactly
// this title, when there is one.
void showWindowTitled(const wchar_t *title);

} // namespace WindowsInstance
