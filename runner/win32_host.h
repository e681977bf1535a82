#pragma once

// The host program's Windows start-up steps, declared without Qt or windows.h.
// win32_host_win.cpp does them on Windows; win32_host.cpp is the twin for other
// systems, which does nothing and hands argv on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win32_host {

// Attaches to the parent process's console; when there is none, creates a
// console only while a debugger is attached. Failures are ignored.
void attachParentConsole();

// Creates a console and reopens standard output and error on it.
void attachConsole();

// The thread's COM apartment (single-threaded) for the program's life; it is
// left at destruction only when entering it succeeded.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    bool entered() const { return m_entered; }

private:
    bool m_entered = false;
};

// The process's arguments as UTF-8, without the program path. On Windows they
// come from the wide command line; elsewhere from argv.
std::vector<std::string> commandLineArguments(int argc, char **argv);

// Longest wide text converted; longer texts are cut there.
inline constexpr std::size_t kMaxUtf16Units = 32767;

// UTF-8 of a UTF-16 text: empty for no text or for text that is not valid
// UTF-16 (a lone surrogate). A text longer than kMaxUtf16Units is cut there,
// before a surrogate pair the cut would split.
std::string utf8FromUtf16(const char16_t *text, std::size_t length);
std::string utf8FromUtf16(const char16_t *text); // zero-terminated

// Sets the window's dark title bar from the user's "AppsUseLightTheme"
// setting; leaves it as it is when the setting can't be read.
void applyDarkTitleBar(std::uintptr_t window);

// Whether a native message (an MSG on Windows) tells that the desktop's
// colours changed; always false elsewhere.
bool isColorizationChange(const void *message);

} // namespace win32_host
