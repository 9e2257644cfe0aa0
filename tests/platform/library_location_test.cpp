// SPDX-License-Identifier: MIT
#include "platform/library_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/paths.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program folder without Skin/, installed samples beside it and an empty user data folder.
class LibraryLocationTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ornalume-location-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "data");
    Write(samples() / "Skin" / "Wood.INI", "[Skin]\nfile=wood.bmp\n");
    Write(samples() / "Skin" / "Wood.KFX", "[Velt Info]\nLove=0\n");
    Write(samples() / "Skin" / "pieces" / "wood.bmp", "BM-sample");
    Write(samples() / "Logo" / "Badge.PNG", "png-sample");
    places_.exe_folder = NormalizeFolderPath((root_ / "bin").string());
    places_.data_home = NormalizeFolderPath((root_ / "data").string());
    places_.samples_folder = NormalizeFolderPath(samples().string());
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path samples() const { return root_ / "share" / "veltornalume"; }
  fs::path user() const { return root_ / "data" / kUserLibraryName; }

  fs::path root_;
  LibraryPlaces places_;
};

TEST_F(LibraryLocationTest, SkinBesideTheProgramMeansPortableUse) {
  fs::create_directories(root_ / "bin" / "Skin");
  const LibraryLocation location = LocateLibrary(places_);
  EXPECT_EQ(location.mode, LibraryMode::kPortable);
  EXPECT_EQ(location.folder, places_.exe_folder);
  EXPECT_FALSE(fs::exists(user()));

  // Without any user data folder the program's folder is all there is.
  fs::remove(root_ / "bin" / "Skin");
  places_.data_home.clear();
  EXPECT_EQ(LocateLibrary(places_).folder, places_.exe_folder);
}

TEST_F(LibraryLocationTest, FirstStartSeedsTheUserLibraryFromTheSamples) {
  const LibraryLocation location = LocateLibrary(places_);
  EXPECT_EQ(location.mode, LibraryMode::kUser);
  EXPECT_EQ(location.folder, NormalizeFolderPath(user().string()));
  EXPECT_TRUE(location.problems.empty());
  EXPECT_EQ(Read(user() / "Skin" / "Wood.INI"), "[Skin]\nfile=wood.bmp\n");
  EXPECT_EQ(Read(user() / "Skin" / "pieces" / "wood.bmp"), "BM-sample");
  EXPECT_EQ(Read(user() / "Logo" / "Badge.PNG"), "png-sample");
  // The seeded library is the user's to write (favourites go into side files there).
  const fs::perms skin = fs::status(user() / "Skin").permissions();
  EXPECT_NE(skin & fs::perms::owner_write, fs::perms::none);
  // Only Skin and Logo: no staging folder stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(user()), fs::directory_iterator()), 2);
}

TEST_F(LibraryLocationTest, LaterStartsKeepWhatTheUserHas) {
  ASSERT_TRUE(LocateLibrary(places_).problems.empty());
  Write(user() / "Skin" / "Wood.KFX", "[Velt Info]\nLove=1\n");    // a favourite set by the user
  fs::remove(user() / "Skin" / "Wood.INI");                        // a sample the user did not want
  Write(user() / "Skin" / "Mine.INI", "[Skin]\nfile=mine.png\n");  // a frame the user added
  fs::remove_all(user() / "Logo");                                 // gone entirely: seeded again

  const LibraryLocation again = LocateLibrary(places_);
  EXPECT_TRUE(again.problems.empty());
  EXPECT_EQ(Read(user() / "Skin" / "Wood.KFX"), "[Velt Info]\nLove=1\n");
  EXPECT_FALSE(fs::exists(user() / "Skin" / "Wood.INI"));
  EXPECT_TRUE(fs::exists(user() / "Skin" / "Mine.INI"));
  EXPECT_EQ(Read(user() / "Logo" / "Badge.PNG"), "png-sample");
}

TEST_F(LibraryLocationTest, PlantedLinksAreNeverWrittenThrough) {
  // Skin points at a folder outside the library, Logo is a dangling link to a file name outside.
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  fs::create_directories(user());
  fs::create_directory_symlink(outside, user() / "Skin");
  fs::create_symlink(outside / "planted", user() / "Logo");
  // A link among the samples is not copied either.
  fs::create_symlink(root_ / "outside", samples() / "Skin" / "escape");

  const LibraryLocation location = LocateLibrary(places_);
  EXPECT_EQ(location.mode, LibraryMode::kUser);
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(fs::is_symlink(user() / "Logo"));
  EXPECT_FALSE(fs::exists(outside / "planted"));

  fs::remove(user() / "Skin");
  EXPECT_TRUE(LocateLibrary(places_).problems.empty());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(user() / "Skin" / "Wood.INI")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(user() / "Skin" / "escape")));
}

TEST_F(LibraryLocationTest, MissingSamplesOrUnusableDataFolderLeaveAnEmptyLibrary) {
  fs::remove_all(samples());
  LibraryLocation location = LocateLibrary(places_);
  EXPECT_EQ(location.mode, LibraryMode::kUser);
  EXPECT_TRUE(location.problems.empty());
  EXPECT_FALSE(fs::exists(user() / "Skin"));  // left free, so samples installed later still seed it

  // A data folder that cannot hold the library (here a file where the folder should be).
  Write(samples() / "Skin" / "Wood.INI", "x");
  fs::remove_all(root_ / "data");
  Write(root_ / "data", "not a folder");
  location = LocateLibrary(places_);
  EXPECT_EQ(location.folder, NormalizeFolderPath(user().string()));
  ASSERT_EQ(location.problems.size(), 1u);
  EXPECT_NE(location.problems[0].find(root_.string()), std::string::npos);
}

}  // namespace
}  // namespace ornalume
