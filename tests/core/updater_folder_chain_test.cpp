// The chain of folders above the update's work folder: which folders it
// holds, and whose they may be.
#include "core/folder_chain.h"

#include <gtest/gtest.h>

namespace {

using Chain = std::vector<std::wstring>;

TEST(FolderChain, RunsFromTheRootThatHoldsTheWorkFolder)
{
    // Two of the roots lie one inside the other, and one is empty. The empty root must match
    // nothing, or a path on drive D would get a chain.
    const std::vector<std::wstring> roots = {L"C:\\ProgramData", L"C:\\Users\\ali\\AppData\\Roaming", L"C:\\Users\\ali",
                                             L"\\\\hall\\share", L""};
    const struct
    {
        const char *name;
        std::wstring path;
        // One entry for each level, from the root down to the path itself; empty when the path is
        // refused.
        Chain chain;
    } cases[] = {
        {"under ProgramData", L"C:\\ProgramData\\Tavrin Brax\\update",
         {L"C:\\ProgramData", L"C:\\ProgramData\\Tavrin Brax", L"C:\\ProgramData\\Tavrin Brax\\update"}},
        {"other case, forward and doubled separators, a trailing one", L"c:/programdata//Tavrin Brax\\update\\",
         {L"c:\\programdata", L"c:\\programdata\\Tavrin Brax", L"c:\\programdata\\Tavrin Brax\\update"}},
        {"the longest root that holds it", L"C:\\Users\\ali\\AppData\\Roaming\\Tavrin Games\\update",
         {L"C:\\Users\\ali\\AppData\\Roaming", L"C:\\Users\\ali\\AppData\\Roaming\\Tavrin Games",
          L"C:\\Users\\ali\\AppData\\Roaming\\Tavrin Games\\update"}},
        {"the root itself", L"C:\\ProgramData", {L"C:\\ProgramData"}},
        {"a network share", L"\\\\hall\\share\\update", {L"\\\\hall\\share", L"\\\\hall\\share\\update"}},
        {"a folder whose name only begins like a root", L"C:\\ProgramDataX\\update", {}},
        {"outside every root", L"D:\\Tavrin Brax\\update", {}},
        {"a drive-relative path", L"C:ProgramData\\update", {}},
        {"a step up out of the root", L"C:\\ProgramData\\..\\Windows\\update", {}},
        {"a step in place", L"C:\\ProgramData\\.\\Tavrin Brax", {}},
        {"no path", L"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The chain keeps the letter case of the given path, not of the root, and has single
        // backslashes between levels: c:/programdata// gives c:\programdata. With nested roots it
        // starts at the deeper one. Steps such as . and .. are refused and not resolved.
        EXPECT_EQ(folderChain(roots, c.path), c.chain);
    }
}

TEST(FolderChain, OnlyThisUserSystemAndAdministratorsMayOwnAFolderOfIt)
{
    using O = FolderOwner;
    // Builds the usual three levels with the given owners; only the middle one can be made a link.
    const auto chain = [](O root, O middle, O leaf, bool middleLink = false) {
        return std::vector<ChainFolder>{{L"C:\\ProgramData", root, false},
                                        {L"C:\\ProgramData\\Tavrin Brax", middle, middleLink},
                                        {L"C:\\ProgramData\\Tavrin Brax\\update", leaf, false}};
    };
    // One wrong level is enough to refuse the whole chain, wherever it stands, and so is a link
    // whose owner would do. An empty chain is refused too, which covers the paths for which
    // folderChain finds no root.
    const struct
    {
        const char *name;
        std::vector<ChainFolder> chain;
        bool trusted;
    } cases[] = {
        {"system, administrators, this user", chain(O::system, O::administrators, O::thisUser), true},
        {"all this user's", chain(O::thisUser, O::thisUser, O::thisUser), true},
        {"all system's", chain(O::system, O::system, O::system), true},
        {"another user made the program's folder first", chain(O::system, O::other, O::thisUser), false},
        {"another user made the work folder first", chain(O::system, O::administrators, O::other), false},
        {"the root is another user's", chain(O::other, O::administrators, O::thisUser), false},
        {"the program's folder is a link", chain(O::system, O::administrators, O::thisUser, true), false},
        {"nothing found", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trustedChain(c.chain), c.trusted);
    }
}

} // namespace
