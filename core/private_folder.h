#pragma once

#include <string>

// Windows: whether the existing folder is owned by the user of this process;
// if so, its access list is replaced by one that lets only that user in (and
// is passed on to what the folder holds). Answers whether the folder is now
// private to the user.
bool makeFolderPrivate(const std::wstring &path);
