#pragma once

#include <QString>

// Hands pages and folders to the desktop: web pages to the user's browser,
// folders to the file manager (explorer on Windows). Failures are not
// reported; the answer only tells whether the hand-over was accepted.
namespace DesktopOpen {

// Opens an http(s) address in the browser; any other address is refused.
bool openExternalUrl(const QString &url);
// Opens a folder of this machine in the file manager.
bool openFolder(const QString &path);

} // namespace DesktopOpen
