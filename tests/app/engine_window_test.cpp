// SPDX-License-Identifier: MIT
// The window over the real engine and the sample library that the build places beside the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include "app/settings_store.h"
#include "app/ui/engine_preview.h"
#include "app/ui/main_window.h"
#include "app/ui/preview_view.h"
#include "compose/codec/image_writer.h"
#include "platform/collation.h"
#include "platform/paths.h"

namespace ornalume {
namespace {

TEST(EngineWindow, SelectingAPhotoShowsItFramedAndRotationReloads) {
  QTemporaryDir dir;
  const std::string photo = QDir(dir.path()).filePath("wide.jpg").toStdString();
  RasterImage picture;
  ASSERT_TRUE(picture.Resize(400, 300));
  picture.FillAll(Bgr{40, 160, 220});
  ASSERT_TRUE(WriteJpeg(photo, picture, JpegWriteParams{}).ok());

  const std::string exe = ExecutableFolder();
  const Collation collation;
  TZTRegistryControl store(QDir(dir.path()).filePath("Ornalume.reg").toStdString());
  FrameCatalogue catalogue;
  auto preview = std::make_unique<EnginePreview>(exe, ListLogos(LogoFolderOf(exe), collation), catalogue);
  EnginePreview& engine = *preview;
  LoadFrameCatalogue(catalogue, SkinFolderOf(exe), collation);
  ASSERT_FALSE(engine.Catalogue().Empty()) << "the sample library is missing beside the tests";
  TFrmOrnalume_Main window(store, catalogue, std::move(preview), exe, {});
  window.FillFrameTree();
  window.resize(1200, 900);
  window.show();
  window.AppendFiles({QString::fromStdString(photo)});

  ASSERT_TRUE(window.PhotoLoaded());
  const FrameSkin* frame = engine.Catalogue().Find(window.CurrentFrameRef());
  ASSERT_NE(frame, nullptr);
  const auto* view = window.findChild<PreviewView*>("Image_Preview");
  EXPECT_EQ(view->Picture().size(), QSize(400 + frame->ExtraSpace.first, 300 + frame->ExtraSpace.second));
  EXPECT_EQ(window.findChild<QLabel*>("Info_ImageResolution")->text(), "400x300x16M");
  EXPECT_EQ(window.findChild<QLabel*>("Info_ImageFileIndex")->text(), "1/1");

  auto* rotate = window.findChild<QComboBox*>("ComboBox_RotateIndex");
  rotate->setCurrentIndex(1);
  window.ComboBox_RotateIndexChange();
  EXPECT_EQ(window.Photos().Row(0).Entry.RotateIndex, 1);
  EXPECT_EQ(view->Picture().size(), QSize(300 + frame->ExtraSpace.first, 400 + frame->ExtraSpace.second));
  EXPECT_EQ(window.findChild<QLabel*>("Info_ImageResolution")->text(), "300x400x16M");
}

}  // namespace
}  // namespace ornalume
