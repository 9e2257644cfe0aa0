// SPDX-License-Identifier: MIT
#include "export/output_cleanup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "export/wastebasket.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;

// Each test works in its own folder under the system temp folder, named by process id and test
// name, so runs and sibling tests never share files; TearDown removes it again.
class OutputCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ornalume-cleanup-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run with the same process id and test name, so counts
    // start from the six files made below.
    fs::remove_all(root_);
    // A folder whose name ends in ".bmp" holding a ".bmp" file: it checks that cleanup neither
    // removes folders that look like outputs nor reaches into them.
    fs::create_directories(root_ / "out" / "sub.bmp");
    fs::create_directories(root_ / "data");
    // Overwrites the variable, so the desktop wastebasket writes under root_/data/Trash, where the
    // tests look, and not into the user's own trash.
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    for (const char* name : {"x.BMP", "y.bmp", "z.jpg", "w.jpeg", "v.Jpg", "sub.bmp/inner.bmp"})
      Touch(name);
  }
  void TearDown() override { fs::remove_all(root_); }
  // std::ofstream makes no folders, so a name may only point into "out" or "out/sub.bmp".
  void Touch(const std::string& name) { std::ofstream(root_ / "out" / name) << "x"; }
  bool Exists(const std::string& name) const { return fs::exists(root_ / "out" / name); }
  // Ends in "/" because tests append bare file names to it, both for the folder argument and for
  // the spared paths.
  std::string Out() const { return (root_ / "out").string() + "/"; }

  fs::path root_;
};

// The type matches whatever its case: ".bmp" takes "x.BMP" and "y.bmp", so 2 are removed, while
// "sub.bmp/inner.bmp" stays.
TEST_F(OutputCleanupTest, PermanentDeleteTakesFilesOfTheTypeOnly) {
  const CleanupOutcome outcome = DeleteOutputFiles(Out(), ".bmp", false, {});
  EXPECT_EQ(outcome.removed, 2);
  EXPECT_FALSE(Exists("x.BMP"));
  EXPECT_FALSE(Exists("y.bmp"));
  EXPECT_TRUE(Exists("z.jpg"));
  EXPECT_TRUE(Exists("sub.bmp/inner.bmp"));
}

// ".JPG" takes "z.jpg" and "v.Jpg" but not "w.jpeg": only the extension given counts, not its
// other spellings.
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

// The plan is fixed when it is made: "y.bmp" is on the keep list, so it counts as spared, and
// "late.bmp", made after planning, is not removed by DeletePlannedFiles.
TEST_F(OutputCleanupTest, ThePlanNamesWhatIsDeletedAndNothingElseGoes) {
  const CleanupPlan plan = PlanOutputCleanup(Out(), ".BMP", {Out() + "y.bmp"});
  EXPECT_EQ(plan.victims, std::vector<std::string>{Out() + "x.BMP"});
  EXPECT_EQ(plan.spared, 1);
  Touch("late.bmp");  // came after the user was told what goes
  const CleanupOutcome outcome = DeletePlannedFiles(plan, false);
  EXPECT_EQ(outcome.removed, 1);
  EXPECT_FALSE(Exists("x.BMP"));
  EXPECT_TRUE(Exists("late.bmp"));
  EXPECT_TRUE(Exists("y.bmp"));
}

// All cases run on one folder, so each type must remove exactly its own files while the earlier
// types' files are already gone; ".tif" leaves "f.tiff" behind.
TEST_F(OutputCleanupTest, EachNewTypeTakesItsOwnExtensionOnly) {
  for (const char* name : {"a.PNG", "b.png", "c.webp", "d.WEBP", "e.tif", "f.tiff", "g.avif", "h.jxl"})
    Touch(name);
  struct Case {
    const char* ext;
    const char* pattern;
    std::vector<const char*> gone;
  };
  const Case cases[] = {{".png", "*.PNG", {"a.PNG", "b.png"}},
                        {".WEBP", "*.WEBP", {"c.webp", "d.WEBP"}},
                        {".tif", "*.TIF", {"e.tif"}},
                        {".AVIF", "*.AVIF", {"g.avif"}},
                        {".jxl", "*.JXL", {"h.jxl"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    // The pattern is "*" followed by the extension in upper case, whatever case was passed in.
    EXPECT_EQ(CleanupPatternFor(c.ext), c.pattern);
    EXPECT_EQ(DeleteOutputFiles(Out(), c.ext, false, {}).removed, static_cast<int>(c.gone.size()));
    for (const char* name : c.gone)
      EXPECT_FALSE(Exists(name)) << name;
  }
  // The other types' files are all still there.
  for (const char* name : {"f.tiff", "x.BMP", "z.jpg", "w.jpeg"})
    EXPECT_TRUE(Exists(name)) << name;
}

// The kept path is written with "./" in it and still spares "z.jpg", so paths are not matched by
// their raw text.
TEST_F(OutputCleanupTest, ListedPhotosAreNeverDeleted) {
  const CleanupOutcome outcome = DeleteOutputFiles(Out(), ".jpg", false, {Out() + "./z.jpg"});
  EXPECT_EQ(outcome.spared, 1);
  EXPECT_EQ(outcome.removed, 1);
  EXPECT_TRUE(Exists("z.jpg"));
  EXPECT_FALSE(Exists("v.Jpg"));
}

// A folder that does not exist gives all three counts as zero rather than a failure.
TEST_F(OutputCleanupTest, MissingFolderDoesNothing) {
  const CleanupOutcome outcome = DeleteOutputFiles((root_ / "nowhere/").string(), ".bmp", false, {});
  EXPECT_EQ(outcome.removed + outcome.failed + outcome.spared, 0);
}

// With "v.Jpg" kept, "z.jpg" is the only candidate: it counts as failed, stays where it is, and
// the failure text gives the reason for the module.
TEST_F(OutputCleanupTest, WithoutAWorkingWastebasketNothingIsDeleted) {
  struct Case {
    const char* module;
    const char* why;
  };
  // Not there at all, and there but built for something else (the HEIF reader beside it).
  for (const Case& c : {Case{"libornalume_nothing.so",
                             "the wastebasket helper libornalume_nothing.so is missing (looked for "},
                        Case{"libornalume_heif.so", "does not belong to this program version"}}) {
    const Wastebasket broken(c.module);
    const CleanupOutcome outcome = DeleteOutputFiles(Out(), ".JPG", &broken, {Out() + "v.Jpg"});
    EXPECT_EQ(outcome.removed, 0) << c.module;
    EXPECT_EQ(outcome.failed, 1) << c.module;
    EXPECT_EQ(outcome.spared, 1) << c.module;
    EXPECT_NE(outcome.failure.find(c.why), std::string::npos) << outcome.failure;
    EXPECT_TRUE(Exists("z.jpg")) << c.module;
    EXPECT_FALSE(fs::exists(root_ / "data" / "Trash" / "files" / "z.jpg")) << c.module;
  }
}

TEST_F(OutputCleanupTest, WastebasketSaysWhyAFileStayed) {
  // Moving a file that is not there reports moved false, with a reason that names the file.
  const TrashOutcome gone = DesktopWastebasket().Move(root_ / "out" / "never.jpg");
  EXPECT_FALSE(gone.moved);
  EXPECT_NE(gone.reason.find("never.jpg"), std::string::npos) << gone.reason;
  const TrashOutcome moved = DesktopWastebasket().Move(root_ / "out" / "x.BMP");
  EXPECT_TRUE(moved.moved) << moved.reason;
  EXPECT_TRUE(fs::exists(root_ / "data" / "Trash" / "files" / "x.BMP"));
  // A data folder that does not exist yet is made, and the file goes into its wastebasket rather
  // than into a folder under the current one.
  setenv("XDG_DATA_HOME", (root_ / "fresh" / "data").c_str(), 1);
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  const TrashOutcome fresh = DesktopWastebasket().Move(root_ / "out" / "y.bmp");
  // Put back before the checks so later tests and TearDown run from the usual folder.
  fs::current_path(before);
  EXPECT_TRUE(fresh.moved) << fresh.reason;
  EXPECT_TRUE(fs::exists(root_ / "fresh" / "data" / "Trash" / "files" / "y.bmp"));
  EXPECT_FALSE(fs::exists(root_ / "files"));
}

// Every place listed must end in the module's file name, and the first one must exist.
TEST(WastebasketModule, IsLookedForBesideTheEngineAndTheExecutable) {
  const std::vector<fs::path> places = TrashModuleLocations();
  ASSERT_FALSE(places.empty());
  for (const fs::path& p : places)
    EXPECT_EQ(p.filename(), kTrashModuleName);
  // This test program is built beside the module, as every program of ours is.
  EXPECT_TRUE(fs::exists(places.front())) << places.front();
}

}  // namespace
}  // namespace ornalume
