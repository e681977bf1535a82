#pragma once

// The folders from a trusted root down to the update's work folder, and
// whether anybody but this user, SYSTEM and Administrators could move one of
// them. Portable: the Windows layer fills in what it finds of each folder.
#include <string>
#include <vector>

// Who owns a folder, as far as the work folder is concerned.
enum class FolderOwner { thisUser, system, administrators, other };

// One folder of the chain and what was found of it.
struct ChainFolder
{
    std::wstring path;
    FolderOwner owner = FolderOwner::other;
    // A junction or symbolic link (a reparse point), not a folder of its own.
    bool link = false;
};

// What preparing the work folder came to: a folder private to this user;
// none to be had (missing, not a folder, access refused); or one in a chain
// that somebody else could move, which is not used.
enum class PrivateFolder { ready, unavailable, untrusted };

// The folders from the root that holds `path` down to `path`, root first,
// with single backslashes: the longest of `roots` that `path` is or lies in
// (compared without regard to ASCII case; '/' reads as '\'). Empty when it
// lies in none of them or names "." or "..".
std::vector<std::wstring> folderChain(const std::vector<std::wstring> &roots, const std::wstring &path);

// Whether every folder of the chain is a real folder owned by this user,
// SYSTEM or Administrators. An empty chain is refused.
bool trustedChain(const std::vector<ChainFolder> &chain);
