// A folder made private to the user of this process, with Win32's security
// API, once the chain of folders above it is found safe.
#include "core/private_folder.h"

#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <vector>

namespace {

// The user of this process as a security id, in a buffer of its own.
std::vector<unsigned char> currentUser()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // Called without a buffer just to learn the size; this call is expected to fail, so its result
    // is not looked at.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    // Closed before the result is tested, so both ways out release the token.
    CloseHandle(token);
    if (!ok)
        return {};
    // The Sid in TOKEN_USER points into the local buffer, so it is copied into a vector that can
    // outlive this function.
    const auto *user = reinterpret_cast<const TOKEN_USER *>(buffer.data());
    const DWORD length = GetLengthSid(user->User.Sid);
    std::vector<unsigned char> sid(length);
    if (!CopySid(length, sid.data(), user->User.Sid))
        return {};
    return sid;
}

// Who owns the folder, as the chain check sees it; a folder whose owner
// cannot be read counts as somebody else's.
FolderOwner ownerOf(const std::wstring &path, std::vector<unsigned char> &user)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return FolderOwner::other;
    FolderOwner found = FolderOwner::other;
    // The owner points into the descriptor, which is therefore freed only after the comparisons.
    // An owner that matches none of the three stays `other`.
    if (owner && EqualSid(owner, user.data()))
        found = FolderOwner::thisUser;
    else if (owner && IsWellKnownSid(owner, WinLocalSystemSid))
        found = FolderOwner::system;
    else if (owner && IsWellKnownSid(owner, WinBuiltinAdministratorsSid))
        found = FolderOwner::administrators;
    LocalFree(descriptor);
    return found;
}

std::wstring environment(const wchar_t *name)
{
    // Without a buffer the call returns the size including the closing null; the second call
    // returns the length without it, and the resize below drops the spare character.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    // A length not below the size means the value grew between the two calls; it then counts as
    // unset.
    if (length == 0 || length >= size)
        return {};
    value.resize(length);
    return value;
}

// The folders the work folder may lie in, as the updater finds them.
std::vector<std::wstring> knownRoots()
{
    std::vector<std::wstring> roots;
    // A variable that is unset or empty adds no root.
    for (const wchar_t *name : {L"ProgramData", L"APPDATA", L"LOCALAPPDATA", L"USERPROFILE"})
        if (std::wstring value = environment(name); !value.empty())
            roots.push_back(std::move(value));
    return roots;
}

} // namespace

// All checks come before the one call that changes anything, so a folder that fails them keeps its
// access list as it was.
PrivateFolder makeFolderPrivate(const std::wstring &path)
{
    std::vector<unsigned char> user = currentUser();
    // Both the owner comparison and the new access list need this id, so nothing can be done
    // without it.
    if (user.empty())
        return PrivateFolder::unavailable;
    const std::vector<std::wstring> paths = folderChain(knownRoots(), path);
    if (paths.empty())
        return PrivateFolder::untrusted;
    std::vector<ChainFolder> chain;
    for (const std::wstring &folder : paths) {
        // For a link or junction these are the attributes of the link itself, not of its target,
        // which is how the reparse flag gets into the chain entry.
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return PrivateFolder::unavailable;
        chain.push_back(ChainFolder{folder, ownerOf(folder, user), (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    }
    if (!trustedChain(chain))
        return PrivateFolder::untrusted;

    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = GENERIC_ALL;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
    // With TRUSTEE_IS_SID this field carries a pointer to the id and not a name, hence the cast;
    // `user` has to live until the list is built.
    entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(user.data());
    PACL list = nullptr;
    // No old list is passed in, so the new one holds just this single entry.
    if (SetEntriesInAclW(1, &entry, nullptr, &list) != ERROR_SUCCESS)
        return PrivateFolder::unavailable;
    // The call below takes a non-const string, so it gets a copy.
    std::wstring writable = path;
    // The protected flag keeps entries of the parent folder from being inherited beside the new
    // one. The null owner and group stay unchanged because their flags are not given.
    const DWORD result = SetNamedSecurityInfoW(writable.data(), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                               nullptr, list, nullptr);
    LocalFree(list);
    return result == ERROR_SUCCESS ? PrivateFolder::ready : PrivateFolder::unavailable;
}
