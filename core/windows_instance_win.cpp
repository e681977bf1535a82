#include "core/windows_instance.h"

#include <windows.h>

bool WindowsInstance::takeMutex()
{
    // Kept open, never released: the mutex lives as long as the process.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TavrinBraxSingleInstance");
    const DWORD error = GetLastError();
    return mutex == nullptr || error != ERROR_ALREADY_EXISTS;
}

void WindowsInstance::showWindowTitled(const wchar_t *title)
{
    HWND window = FindWindowW(nullptr, title);
    if (!window)
        return;
    ShowWindow(window, SW_SHOW);
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}
