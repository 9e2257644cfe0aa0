// SPDX-License-Identifier: MIT
// The window over the real engine and the sample library that the build places beside the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "app/photo_look_settings.h"
#include "app/settings_store.h"
#include "app/ui/engine_preview.h"
#include "app/ui/main_window.h"
#include "app/ui/preview_view.h"
#include "compose/codec/image_writer.h"
#include "export/batch_run.h"
#include "export/true_preview.h"
#include "platform/collation.h"
#include "platform/paths.h"

namespace ornalume {
namespace {

// Drives the main window over the real engine and frame library. Each test writes a JPEG into a
// temporary folder, builds an EnginePreview from the executable's folder, loads the frame
// catalogue from the skin folder, hands the preview to TFrmOrnalume_Main and fills the frame tree
// before adding the photo. The window owns the preview after the move, so the tests keep a
// reference to reach its catalogue and logos. The first test checks the framed preview size and
// the rotation combo. The second gives the photo a stored orientation, waits for the true preview
// and compares it with a BatchRun of the same row fitted to the view.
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
  auto preview = std::make_unique<EnginePreview>(exe, ListLogos(LogoFolderOf(exe), collation));
  // The reference is taken before the move below, because afterwards the unique_ptr is empty and
  // only the window holds the engine.
  EnginePreview& engine = *preview;
  LoadFrameCatalogue(engine.Catalogue(), SkinFolderOf(exe), collation);
  // Every later frame lookup needs a non-empty catalogue, so an empty one stops the test here with
  // a readable reason.
  ASSERT_FALSE(engine.Catalogue().Empty()) << "the sample library is missing beside the tests";
  TFrmOrnalume_Main window(store, std::move(preview), exe, {});
  window.FillFrameTree(engine.Catalogue().Entries());
  window.resize(1200, 900);
  window.show();
  window.AppendFiles({QString::fromStdString(photo)});

  ASSERT_TRUE(window.PhotoLoaded());
  const FrameSkin* frame = engine.Catalogue().Find(window.CurrentFrameRef());
  ASSERT_NE(frame, nullptr);
  const auto* view = window.findChild<PreviewView*>("Image_Preview");
  // The preview is the photo grown by the frame's ExtraSpace: with, say, ExtraSpace (80, 60), a
  // 400x300 photo shows as 480x360.
  EXPECT_EQ(view->Picture().size(), QSize(400 + frame->ExtraSpace.first, 300 + frame->ExtraSpace.second));
  EXPECT_EQ(window.findChild<QLabel*>("Info_ImageResolution")->text(), "400x300x16M");
  EXPECT_EQ(window.findChild<QLabel*>("Info_ImageFileIndex")->text(), "1/1");

  auto* rotate = window.findChild<QComboBox*>("ComboBox_RotateIndex");
  rotate->setCurrentIndex(1);
  // The change handler is called directly after setting the index, so the test does not depend on
  // how the combo's signal is connected.
  window.ComboBox_RotateIndexChange();
  // The choice is kept on the photo's row, not only in the combo.
  EXPECT_EQ(window.Photos().Row(0).Entry.RotateIndex, 1);
  // Index 1 turns the photo a quarter turn, so width and height swap before the frame's margins
  // are added: 300+first by 400+second.
  EXPECT_EQ(view->Picture().size(), QSize(300 + frame->ExtraSpace.first, 400 + frame->ExtraSpace.second));
  EXPECT_EQ(window.findChild<QLabel*>("Info_ImageResolution")->text(), "300x400x16M");
}

// A phone photo stored on its side shows upright, and the true preview that replaces the quick
// picture is the batch run's composition of the row, fitted to the view.
TEST(EngineWindow, TruePreviewIsTheRunsOutputOfTheUprightPhoto) {
  QTemporaryDir dir;
  const std::string flat = QDir(dir.path()).filePath("flat.jpg").toStdString();
  const std::string photo = QDir(dir.path()).filePath("phone.jpg").toStdString();
  RasterImage picture;
  // A gradient rather than a flat fill, so a picture that is turned or placed wrongly cannot
  // compare equal to the expected one.
  ASSERT_TRUE(picture.Resize(1600, 1200));
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x)
      picture.SetPixel(x, y, Bgr{static_cast<uint8_t>(x / 7), static_cast<uint8_t>(y / 5), 90});
  ASSERT_TRUE(WriteJpeg(flat, picture, JpegWriteParams{}).ok());
  // Our writer stores every Orientation as 1, so the camera's value is put in by hand.
  QFile in(QString::fromStdString(flat));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  // These fixed segment bytes go right after the file's first two bytes, ahead of every segment
  // the writer produced.
  const QByteArray app1 = QByteArray::fromHex(
      "ffe10022457869660000"
      "4d4d002a00000008"
      "0001"
      "011200030000000100060000"
      "00000000");
  QFile out(QString::fromStdString(photo));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes.left(2) + app1 + bytes.mid(2));
  out.close();

  const std::string exe = ExecutableFolder();
  const Collation collation;
  TZTRegistryControl store(QDir(dir.path()).filePath("Ornalume.reg").toStdString());
  // The base key is set before the write so LogoScale sits under kOrnalumeBaseKey; an unset base
  // key joins to an empty path.
  store.SetBaseKey(std::string(kOrnalumeBaseKey));
  store.WriteInteger("", "LogoScale", 10);
  auto preview = std::make_unique<EnginePreview>(exe, ListLogos(LogoFolderOf(exe), collation));
  EnginePreview& engine = *preview;
  LoadFrameCatalogue(engine.Catalogue(), SkinFolderOf(exe), collation);
  // The window gets the second logo's name when the library holds more than one logo, and an empty
  // list otherwise.
  TFrmOrnalume_Main window(store, std::move(preview), exe,
                           engine.Logos().size() > 1 ? std::vector<std::string>{engine.Logos()[1].name}
                                                     : std::vector<std::string>{});
  window.FillFrameTree(engine.Catalogue().Entries());
  window.resize(1200, 900);
  window.show();
  window.AppendFiles({QString::fromStdString(photo)});
  ASSERT_TRUE(window.PhotoLoaded());
  // The stored 1600x1200 picture reports as 1200x1600: the label shows the upright size, not the
  // stored one.
  EXPECT_EQ(window.findChild<QLabel*>("Info_ImageResolution")->text(), "1200x1600x16M");
  const auto* view = window.findChild<PreviewView*>("Image_Preview");
  const FrameSkin* frame = engine.Catalogue().Find(window.CurrentFrameRef());
  ASSERT_NE(frame, nullptr);
  // The quick picture: the half-size decode, upright, framed at the frame's full pixel size.
  EXPECT_EQ(view->Picture().size(), QSize(600 + frame->ExtraSpace.first, 800 + frame->ExtraSpace.second));

  // The wait is followed by processEvents so any queued update reaches the view before it is
  // compared.
  engine.WaitForTruePreview();
  QApplication::processEvents();

  // The comparison run uses the window's own rows, the same store's look and export options, and
  // the same library, so any difference in composition shows as a pixel mismatch.
  PhotoList rows = window.Photos();
  const LibraryView library{&engine.Catalogue(), SkinFolderOf(exe), LogoFolderOf(exe), &engine.Logos()};
  BatchRun run(rows, library, ExportOptionsForm(store, ExportOptionsForm::Persist::kNo).Snapshot(), {},
               [](int) { return 0; });
  run.SetLook(ReadPhotoLook(store));
  ASSERT_EQ(run.ProcessPhoto(0), kProcessComposed);
  RasterImage expected;
  // The expected picture is the composed canvas fitted to the view's current width and height; the
  // view must then sit at zoom 100.
  ASSERT_TRUE(FitToView(run.Canvas(), view->width(), view->height(), expected, 1));
  EXPECT_EQ(view->Picture(), ToQImage(expected));
  EXPECT_EQ(view->Zoom(), 100.0);
  // The true preview leaves the reported resolution at the upright photo's size.
  EXPECT_EQ(window.findChild<QLabel*>("Info_ImageResolution")->text(), "1200x1600x16M");
}

}  // namespace
}  // namespace ornalume
