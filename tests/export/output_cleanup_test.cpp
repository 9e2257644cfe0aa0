// SPDX-License-Identifier: MIT
#include "export/output_cleanup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ornalume {
namespace {

namespace fs = std::filesystem;

class OutputCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ornalume-cleanup-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "out" / "sub.bmp");
    fs::create_directories(root_ / "data");
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    for (const char* name : {"x.BMP", "y.bmp", "z.jpg", "w.jpeg", "v.Jpg", "sub.bmp/inner.bmp"})
      Touch(name);
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const std::string& name) { std::ofstream(root_ / "out" / name) << "x"; }
  bool Exists(const std::string& name) const { return fs::exists(root_ / "out" / name); }
  std::string Out() const { return (root_ / "out").string() + "/"; }

  fs::path root_;
};

TEST_F(OutputCleanupTest, PermanentDeleteTakesFilesOfTheTypeOnly) {
  const CleanupOutcome outcome = DeleteOutputFiles(Out(), ".bmp", false, {});
  EXPECT_EQ(outcome.removed, 2);
  EXPECT_FALSE(Exists("x.BMP"));
  EXPECT_FALSE(Exists("y.bmp"));
  EXPECT_TRUE(Exists("z.jpg"));
  EXPECT_TRUE(Exists("sub.bmp/inner.bmp"));
}

TEST_F(OutputCleanupTest, JpegCleanupToTrashKeepsJpegNamedFiles) {
  const CleanupOutcome outcome = DeleteOutputFiles(Out(), ".JPG", true, {});
  EXPECT_EQ(outcome.removed, 2);
  EXPECT_FALSE(Exists("z.jpg"));
  EXPECT_FALSE(Exists("v.Jpg"));
  EXPECT_TRUE(Exists("w.jpeg"));
  EXPECT_TRUE(Exists("x.BMP"));
  // They went to the trash under the test's own data folder, not into nothing.
  EXPECT_TRUE(fs::exists(root_ / "data" / "Trash" / "files" / "z.jpg"));
  EXPECT_TRUE(fs::exists(root_ / "data" / "Trash" / "files" / "v.Jpg"));
}

TEST_F(OutputCleanupTest, ListedPhotosAreNeverDeleted) {
  const CleanupOutcome outcome = DeleteOutputFiles(Out(), ".jpg", false, {Out() + "./z.jpg"});
  EXPECT_EQ(outcome.spared, 1);
  EXPECT_EQ(outcome.removed, 1);
  EXPECT_TRUE(Exists("z.jpg"));
  EXPECT_FALSE(Exists("v.Jpg"));
}

TEST_F(OutputCleanupTest, MissingFolderDoesNothing) {
  const CleanupOutcome outcome = DeleteOutputFiles((root_ / "nowhere/").string(), ".bmp", false, {});
  EXPECT_EQ(outcome.removed + outcome.failed + outcome.spared, 0);
}

}  // namespace
}  // namespace ornalume
