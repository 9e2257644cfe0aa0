// SPDX-License-Identifier: MIT
#include "platform/file_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_folder.h"

namespace ornalume {
namespace {

// Tests the case-insensitive file lookups. They list a folder's regular files by extension, find
// one name in a folder, and resolve a relative path one component at a time. Where several
// spellings exist the exact one wins. Components that match nothing are kept as written.
TEST(FileLookupTest, ListsFilesByExtensionRegardlessOfCase) {
  testing::TempFolder temp;
  // Only names ending in a dot and INI in any case count. ".INI" and ".hidden.ini" do. d.INIX, the
  // bare "ini" and the folder folder.INI do not.
  for (const char* name :
       {"a.INI", "b.ini", "c.Ini", ".INI", ".hidden.ini", "d.INIX", "e.txt", "ini", "f.png"}) {
    temp.Write(name, "x");
  }
  std::filesystem::create_directory(temp.Path("folder.INI"));
  std::vector<std::string> names = ListFilesWithExtension(temp.Folder(), "INI");
  // The listing order is not fixed, so it is sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".INI", ".hidden.ini", "a.INI", "b.ini", "c.Ini"}));
  // A missing folder yields an empty list.
  EXPECT_TRUE(ListFilesWithExtension(temp.Path("missing"), "INI").empty());
}

TEST(FileLookupTest, FindsNamesRegardlessOfCasePreferringExact) {
  testing::TempFolder temp;
  temp.Write("Wood.KFX", "1");
  temp.Write("sub/Frame.PNG", "2");
  EXPECT_EQ(FindInFolderIgnoreCase(temp.Folder(), "wood.kfx"), temp.Path("Wood.KFX"));
  EXPECT_EQ(FindInFolderIgnoreCase(temp.Folder(), "gold.kfx"), std::nullopt);
  temp.Write("wood.kfx", "3");
  // Once a file with the exact spelling exists, it is preferred over Wood.KFX.
  EXPECT_EQ(FindInFolderIgnoreCase(temp.Folder(), "wood.kfx"), temp.Path("wood.kfx"));

  // Backslashes separate components like slashes, and each component is matched in any case.
  EXPECT_EQ(ResolvePathIgnoreCase(temp.Folder(), "SUB\\frame.png"), temp.Path("sub/Frame.PNG"));
  EXPECT_EQ(ResolvePathIgnoreCase(temp.Folder(), "sub/none.png"), temp.Path("sub/none.png"));
  // When a component matches nothing, that component and the rest of the path are joined as given,
  // with separators turned into slashes.
  EXPECT_EQ(ResolvePathIgnoreCase(temp.Folder(), "other\\x\\y.png"), temp.Path("other/x/y.png"));
}

}  // namespace
}  // namespace ornalume
