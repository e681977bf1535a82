#include "runner/win32_host.h"

#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

// Older SDK headers lack it.
#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace win32_host {

namespace {

// Reopens a standard stream on the console; on failure its descriptor becomes a
// copy of standard output's.
void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

void reopenStandardStreams()
{
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

} // namespace

void attachParentConsole()
{
    if (::AttachConsole(ATTACH_PARENT_PROCESS))
        reopenStandardStreams();
    else if (::IsDebuggerPresent())
        attachConsole();
}

void attachConsole()
{
    if (::AllocConsole())
        reopenStandardStreams();
}

ComApartment::ComApartment()
{
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already entered on this thread, which still needs its leave.
    m_entered = SUCCEEDED(result);
}

ComApartment::~ComApartment()
{
    if (m_entered)
        ::CoUninitialize();
}

std::vector<std::string> commandLineArguments(int, char **)
{
    std::vector<std::string> out;
    int count = 0;
    LPWSTR *wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return out;
    for (int i = 1; i < count; ++i)
        out.push_back(utf8FromUtf16(reinterpret_cast<const char16_t *>(wide[i])));
    ::LocalFree(wide);
    return out;
}

void applyDarkTitleBar(std::uintptr_t window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER,
                                          L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                          L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    // Refused on Windows 10 builds without the attribute: the frame stays as it is.
    ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window), DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof(dark));
}

bool isColorizationChange(const void *message)
{
    const MSG *msg = static_cast<const MSG *>(message);
    return msg && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace win32_host
