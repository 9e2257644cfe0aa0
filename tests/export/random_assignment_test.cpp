// SPDX-License-Identifier: MIT
#include "export/random_assignment.h"

#include <gtest/gtest.h>

#include "platform/collation.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

class RandomAssignmentTest : public ::testing::Test {
 protected:
  // Each definition names the same picture; only the count and collation order of the frames
  // matter to these tests.
  void LoadFrames(std::initializer_list<const char*> names) {
    for (const char* name : names)
      temp_.Write(std::string("Skin/") + name + ".INI", "[Skin]\nfile=x.png\n");
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, temp_.Folder() + "Skin/", collation_),
              CatalogueLoadOutcome::Done);
  }
  testing::TempFolder temp_;
  Collation collation_;
  FrameCatalogue catalogue_;
  PhotoList list_;
  std::vector<int> asked_;
  // The returned draw records each n it is asked for and answers with results in call order, so a
  // test must supply one result per expected call.
  std::function<int(int)> Draw(std::vector<int> results) {
    return [this, results](int n) {
      asked_.push_back(n);
      return results[asked_.size() - 1];
    };
  }
};

TEST_F(RandomAssignmentTest, OnlyRowsWithoutSettingsDrawAFrameEach) {
  LoadFrames({"A", "B", "C"});
  list_.AddPhotoRow("/p/one.jpg");
  list_.AddPhotoRow("/p/two.jpg");
  list_.AddPhotoRow("/p/three.jpg");
  list_.Row(1).Entry = {true, 2, kFrameUnassigned, 1, 3, false};  // settings given while the root was chosen
  list_.Row(1).FrameText = "";
  // Rows 0 and 2 have no settings and each draw from 3 frames. The draws 2 and 0 become the
  // 1-based frames 3 and 1, named C and A. The logo comes from {2, 5, false}, and the rotation is
  // 0.
  const int assigned = AssignRandomFrames(list_, catalogue_, {2, 5, false}, Draw({2, 0}));
  EXPECT_EQ(assigned, 2);
  EXPECT_EQ(asked_, (std::vector<int>{3, 3}));
  EXPECT_EQ(list_.Row(0).Entry.Frame, 3);
  EXPECT_EQ(list_.Row(0).FrameText, "C");
  EXPECT_EQ(list_.Row(0).Entry.Logo.LogoIndex, 2);
  EXPECT_EQ(list_.Row(0).Entry.Logo.LogoPos, 5);
  EXPECT_FALSE(list_.Row(0).Entry.Logo.LogoInPic);
  EXPECT_EQ(list_.Row(0).Entry.RotateIndex, 0);
  EXPECT_EQ(list_.Row(2).Entry.Frame, 1);
  EXPECT_EQ(list_.Row(2).FrameText, "A");
  // The row with settings keeps them, its unassigned frame included.
  EXPECT_EQ(list_.Row(1).Entry.Frame, kFrameUnassigned);
  EXPECT_EQ(list_.Row(1).Entry.RotateIndex, 2);
  EXPECT_EQ(list_.Row(1).FrameText, "");
}

TEST_F(RandomAssignmentTest, EmptyCatalogueOrSettledListChangesNothing) {
  list_.AddPhotoRow("/p/one.jpg");
  // With an empty catalogue the draw is never called and the row stays without settings.
  EXPECT_EQ(AssignRandomFrames(list_, catalogue_, {}, Draw({})), 0);
  EXPECT_FALSE(list_.Row(0).Entry.HasSettings);
  LoadFrames({"Only"});
  EXPECT_EQ(AssignRandomFrames(list_, catalogue_, {}, Draw({0})), 1);
  EXPECT_EQ(list_.Row(0).FrameText, "Only");
  // The only row now has settings, so nothing is drawn and asked_ keeps its one entry.
  EXPECT_EQ(AssignRandomFrames(list_, catalogue_, {}, Draw({})), 0);
  EXPECT_EQ(asked_.size(), 1u);
}

}  // namespace
}  // namespace ornalume
