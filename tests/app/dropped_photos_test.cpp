// SPDX-License-Identifier: MIT
#include "app/dropped_photos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/collation.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

// The result follows the order of the drop. loose.doc and missing.jpg add nothing. The folder adds
// its four pictures in case-blind name order and skips notes.txt and the dot-file. loose.jpeg then
// comes once more, so duplicates are kept.
TEST(PhotosFromDrop, FoldersGiveTheirPicturesInNameOrderAndShiftTakesSubfolders) {
  testing::TempFolder temp;
  const std::string dir = temp.Folder() + "drop/";
  for (const char* name : {"b.JPG", "a.png", "C.tif", "notes.txt", ".hidden.jpg", "sub/z.jpg",
                           "sub/deeper/y.bmp", "Alpha/x.pcx", "loose.jpeg", "loose.doc"}) {
    const std::filesystem::path file = dir + name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";  // only names matter here
  }
  // The link points back at the dropped folder. The second expectation lists each file once, so
  // the walk does not enter it.
  std::filesystem::create_directory_symlink(dir, dir + "sub/loop");  // never followed
  const Collation collation;
  const std::vector<std::string> dropped = {dir + "loose.doc", dir, dir + "loose.jpeg", dir + "missing.jpg"};

  EXPECT_EQ(PhotosFromDrop(dropped, false, collation),
            (std::vector<std::string>{dir + "a.png", dir + "b.JPG", dir + "C.tif", dir + "loose.jpeg",
                                      dir + "loose.jpeg"}));
  // With subfolders, the folder's own files come first. Subfolders follow in name order ("Alpha"
  // before "sub"), and sub's own file comes before its deeper folder's file.
  EXPECT_EQ(PhotosFromDrop({dir}, true, collation),
            (std::vector<std::string>{dir + "a.png", dir + "b.JPG", dir + "C.tif", dir + "loose.jpeg",
                                      dir + "Alpha/x.pcx", dir + "sub/z.jpg", dir + "sub/deeper/y.bmp"}));
}

}  // namespace
}  // namespace ornalume
