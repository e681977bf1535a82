#pragma once

#include "core/folder_chain.h"

#include <string>

// Windows: the existing folder made private to the user of this process.
// Every folder from the known root that holds it (ProgramData, the user's
// application data or profile) down to it must be a real folder owned by
// this user, SYSTEM or Administrators: otherwise somebody else could move
// it, and it is "untrusted". Then its access list is replaced by one that
// lets only this user in (and is passed on to what the folder holds).
PrivateFolder makeFolderPrivate(const std::wstring &path);
