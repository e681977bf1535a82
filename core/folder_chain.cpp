/*
 * Works on path text alone and asks nothing of the disk. folderChain() splits the roots and the
 * path into parts, finds the longest root that begins the path and joins ever longer prefixes back
 * into folder paths. trustedChain() is a separate step that judges what the caller has found out
 * about such folders.
 */
#include "core/folder_chain.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace {

// Paths are compared by whole parts, so the root C:\Data does not hold C:\Database.
struct Split
{
    bool unc = false; // began with two separators (\\server\share)
    std::vector<std::wstring> parts;
};

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

Split split(const std::wstring &path)
{
    Split out;
    out.unc = path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
    std::wstring part;
    for (wchar_t c : path) {
        if (isSeparator(c)) {
            // Doubled and trailing separators add no empty parts.
            if (!part.empty())
                out.parts.push_back(std::move(part));
            // A moved-from string has an unspecified value; clearing it makes it fit for the next
            // part.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        out.parts.push_back(std::move(part));
    return out;
}

wchar_t foldAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

bool sameName(const std::wstring &a, const std::wstring &b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return foldAscii(x) == foldAscii(y); });
}

// Whether the root's parts begin the path's.
bool holds(const Split &root, const Split &path)
{
    // A root without parts would match every path. The size test also keeps the loop below within
    // path.parts.
    if (root.parts.empty() || root.unc != path.unc || root.parts.size() > path.parts.size())
        return false;
    for (std::size_t i = 0; i < root.parts.size(); ++i)
        if (!sameName(root.parts[i], path.parts[i]))
            return false;
    return true;
}

std::wstring join(const Split &path, std::size_t count)
{
    std::wstring out = path.unc ? L"\\\\" : L"";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += L'\\';
        out += path.parts[i];
    }
    // "C:" alone names the drive's current folder, "C:\" its root.
    if (count == 1 && !path.unc && out.size() == 2 && out[1] == L':')
        out += L'\\';
    return out;
}

} // namespace

std::vector<std::wstring> folderChain(const std::vector<std::wstring> &roots, const std::wstring &path)
{
    const Split target = split(path);
    // Such parts would make the joined prefixes differ from the folders really passed through.
    for (const std::wstring &part : target.parts)
        if (part == L"." || part == L"..")
            return {};
    std::optional<std::size_t> depth;
    for (const std::wstring &root : roots) {
        const Split r = split(root);
        // With roots C:\A and C:\A\B, the path C:\A\B\c gets depth 2, and the chain is C:\A\B,
        // then C:\A\B\c.
        if (holds(r, target) && (!depth || r.parts.size() > *depth))
            depth = r.parts.size();
    }
    if (!depth)
        return {};
    std::vector<std::wstring> chain;
    // The bound is inclusive so that the path itself ends the chain.
    for (std::size_t n = *depth; n <= target.parts.size(); ++n)
        chain.push_back(join(target, n));
    return chain;
}

bool trustedChain(const std::vector<ChainFolder> &chain)
{
    // all_of is true for an empty range, hence the separate test.
    return !chain.empty() && std::all_of(chain.begin(), chain.end(), [](const ChainFolder &folder) {
        return !folder.link && folder.owner != FolderOwner::other;
    });
}
