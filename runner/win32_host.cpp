#include "runner/win32_host.h"

// Other systems: no console, COM or title bar to set up.
#ifndef _WIN32

namespace win32_host {

void attachParentConsole() {}

void attachConsole() {}

ComApartment::ComApartment() = default;

ComApartment::~ComApartment() = default;

std::vector<std::string> commandLineArguments(int argc, char **argv)
{
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i)
        out.emplace_back(argv[i] ? argv[i] : "");
    return out;
}

void applyDarkTitleBar(std::uintptr_t) {}

bool isColorizationChange(const void *)
{
    return false;
}

} // namespace win32_host

#endif
