// SPDX-License-Identifier: MIT
// The window over the real engine and the sample library that the build places beside the tests.
#include "engine_window_fixture.h"

#include "compose/codec/image_reader.h"
#include "export/batch_run.h"

namespace ornalume::test {
namespace {

TEST_F(EngineWindowTest, SelectingAPhotoShowsItFramedAndRotationReloads) {
  const std::string photo = WritePhoto("wide.jpg", 400, 300);
  window->AppendFiles({QString::fromStdString(photo)});

  ASSERT_TRUE(window->PhotoLoaded());
  const FrameSkin* frame = catalogue.Find(window->CurrentFrameRef());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Preview()->Picture().size(),
            QSize(400 + frame->ExtraSpace.first, 300 + frame->ExtraSpace.second));
  EXPECT_EQ(Pane("Info_ImageResolution"), "400x300x16M");
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "1/1");

  Combo("ComboBox_RotateIndex")->setCurrentIndex(1);
  window->ComboBox_RotateIndexChange();
  EXPECT_EQ(Entry(0).RotateIndex, 1);
  EXPECT_EQ(Preview()->Picture().size(),
            QSize(300 + frame->ExtraSpace.first, 400 + frame->ExtraSpace.second));
  EXPECT_EQ(Pane("Info_ImageResolution"), "300x400x16M");
}

// The run writes, for every photo, what the preview showed for it last.
TEST_F(EngineWindowTest, ChoicesMadeAfterTheRootReachTheExport) {
  window->AppendFiles({QString::fromStdString(WritePhoto("a.jpg", 320, 200)),
                       QString::fromStdString(WritePhoto("b.jpg", 300, 240))});
  const FrameRef wood = RefOf("Wood01.INI");
  const FrameRef gold = RefOf("Gold.INI");
  ASSERT_NE(wood, gold);

  // a: the root first, then a frame, a rotation and a logo move.
  ChooseRef(kFrameUnassigned);
  EXPECT_FALSE(Entry(0).HasSettings);
  ChooseRef(wood);
  EXPECT_TRUE(Entry(0).HasSettings);
  Combo("ComboBox_RotateIndex")->setCurrentIndex(1);
  window->ComboBox_RotateIndexChange();
  Combo("ComboBox_CurrentLogoPos")->setCurrentIndex(0);
  window->ComboBox_CurrentLogoPosChange();
  const QImage shownA = Preview()->Picture();
  EXPECT_EQ(List()->topLevelItem(0)->text(2), QString::fromStdString(catalogue.Find(wood)->DispName));

  // b: the root, then only a rotation; the run draws its frame and keeps its rotation.
  window->SelectRow(1);
  ChooseRef(kFrameUnassigned);
  Combo("ComboBox_RotateIndex")->setCurrentIndex(1);
  window->ComboBox_RotateIndexChange();
  EXPECT_TRUE(Entry(1).HasSettings);
  EXPECT_EQ(Entry(1).Frame, kFrameUnassigned);

  // The tree moves on while no photo is selected; neither photo follows it.
  List()->clearSelection();
  ChooseRef(gold);
  window->SelectRow(0);
  ASSERT_EQ(Preview()->Picture(), shownA) << "selecting the photo again shows the same";
  EXPECT_EQ(Entry(0).Frame, wood);
  EXPECT_EQ(Entry(0).RotateIndex, 1);
  EXPECT_EQ(Entry(0).LogoPos, 0);

  ExportOptions options;
  options.OutputFolder = temp.Folder() + "out/";
  options.OutputExt = ".BMP";
  options.KeepSize = false;
  std::filesystem::create_directories(options.OutputFolder);
  const LibraryView library{&catalogue, SkinFolderOf(exe), LogoFolderOf(exe), &engine->Logos()};
  const LogoSettings logo = window->DefaultLogoSettings();
  BatchRun run(
      window->Photos(), library, options, {window->CurrentFrameRef(), logo.Logo, logo.Position, logo.OnPhoto},
      [](int) { return 0; }, 1);
  run.Run({});
  RasterImage written;
  ASSERT_TRUE(DecodeImage(run.OutputPathOf(0), written).ok());
  EXPECT_EQ(ToQImage(written), shownA);
  ASSERT_TRUE(DecodeImage(run.OutputPathOf(1), written).ok());
  const FrameSkin& drawn = catalogue.At(0);  // the run's draw gives the first frame
  EXPECT_EQ(written.Width(), 240 + drawn.ExtraSpace.first);
  EXPECT_EQ(written.Height(), 300 + drawn.ExtraSpace.second);
}

TEST_F(EngineWindowTest, WithoutALoadedPhotoAFrameChoiceShowsNothing) {
  const std::string bad = temp.Folder() + "broken.jpg";
  std::ofstream(bad) << "not a picture";
  window->AppendFiles(
      {QString::fromStdString(WritePhoto("good.jpg", 200, 150)), QString::fromStdString(bad)});
  ASSERT_FALSE(Preview()->IsBlank());

  window->SelectRow(1);
  ASSERT_FALSE(window->PhotoLoaded());
  const FrameRef gold = RefOf("Gold.INI");
  for (FrameRef ref : {gold, kFrameUnassigned, kFrameNone}) {
    ChooseRef(ref);
    EXPECT_TRUE(Preview()->IsBlank()) << ref;
  }
  ChooseRef(gold);
  EXPECT_EQ(Entry(1).Frame, gold) << "the choice is stored";
  EXPECT_FALSE(Entry(1).HasSettings);

  window->Button_ClearFileListClick();
  for (FrameRef ref : {kFrameUnassigned, gold}) {
    ChooseRef(ref);
    EXPECT_TRUE(Preview()->IsBlank()) << ref;
  }
}

}  // namespace
}  // namespace ornalume::test
