// SPDX-License-Identifier: MIT
// What the window's export writes must be what its true preview shows and what the command line
// writes from the same settings store, for every setting of the photo look.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "compose/codec/image_reader.h"
#include "compose/codec/output_metadata.h"
#include "compose/codec_fixtures.h"
#include "compose/colour_fixtures.h"
#include "compose/colour_profile.h"
#include "compose/metadata_fixtures.h"
#include "export/true_preview.h"
#include "modal_driver.h"
#include "run_window_fixture.h"
#include "ui/choice_box.h"
#include "ui/frame_tree_widget.h"
#include "ui/preview_view.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

struct LookCase {
  const char* name;
  int orientation;  // EXIF Orientation of the photo
  bool autoOrient;
  int logoScale;  // percent, 0 the logo's own size
  int logo;       // default logo entry (1 Badge, 2 Wordmark)
  int position;   // default logo position
  bool onPhoto;
  int rotation;      // the photo's own quarter turns, chosen in the window
  const char* text;  // the text watermark's template, typed into the window; "" for none
  int textPosition;  // 0..7 as the logo's, 8 tiled
};

// A photo whose rows and columns all differ, stored with a camera orientation.
std::string WriteTurnedPhoto(const std::string& path, int orientation) {
  testing::JpegFixture jpeg;
  jpeg.width = 360;
  jpeg.height = 240;
  jpeg.samples = testing::RgbSamples(testing::SmoothImage(360, 240));
  jpeg.segments = {{0xE1, testing::ExifWithOrientation(orientation, false)}};
  testing::WriteBytes(path, testing::MakeJpeg(jpeg));
  return path;
}

// Runs ornalume-cli with the window's settings file as its own; true when it exited with 0.
bool RunCli(const std::string& settingsFile, const std::string& configFolder, const std::string& args) {
  fs::create_directories(configFolder + "Velt");
  fs::copy_file(settingsFile, configFolder + "Velt/Ornalume.reg", fs::copy_options::overwrite_existing);
  const std::string command = "XDG_CONFIG_HOME='" + configFolder + "' '" + ExecutableFolder() +
                              "ornalume-cli' " + args + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Picks the sample library's gold frame in the window's tree, as a user does before adding photos;
// kFrameNone when the library has none.
FrameRef ChooseGoldFrame(RunWindow& f) {
  FrameRef gold = kFrameNone;
  for (size_t i = 0; i < f.library.Catalogue.Count(); ++i) {
    if (f.library.Catalogue.At(i).DefFile == "Gold.INI") {
      gold = static_cast<FrameRef>(i + 1);
    }
  }
  auto* tree = f.window->findChild<FrameTreeWidget*>("TreeView_FrameEffect");
  QTreeWidgetItem* root = tree->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    if (FrameTreeWidget::NodeRef(root->child(i)) == gold) {
      tree->setCurrentItem(root->child(i));
    }
  }
  return f.window->CurrentFrameRef() == gold ? gold : kFrameNone;
}

class RunLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(RunLookTest, ExportEqualsTruePreviewAndCommandLine) {
  const LookCase& c = GetParam();
  RunWindow f;
  // The command line reads the program's own key; the window's store is empty until now.
  f.store.SetBaseKey(std::string(kOrnalumeBaseKey));
  TFrmOrnalume_Main& window = *f.window;
  // The look and the default logo, set as a user sets them before adding photos.
  auto* autoOrient = window.findChild<QCheckBox*>("CheckBox_AutoOrient");
  autoOrient->setChecked(!c.autoOrient);
  autoOrient->setChecked(c.autoOrient);
  auto* scale = window.findChild<QComboBox*>("ComboBox_LogoScale");
  scale->setCurrentIndex(scale->findData(c.logoScale));
  window.ComboBox_LogoScaleChange();
  window.findChild<QComboBox*>("ComboBox_DefaultLogoName")->setCurrentIndex(c.logo);
  window.ComboBox_DefaultLogoNameChange();
  window.findChild<QComboBox*>("ComboBox_DefaultLogoPos")->setCurrentIndex(c.position);
  window.ComboBox_DefaultLogoPosChange();
  auto* onPhoto = window.findChild<QCheckBox*>("CheckBox_DefaultLogoInPic");
  onPhoto->setChecked(!c.onPhoto);
  onPhoto->setChecked(c.onPhoto);
  if (*c.text != '\0') {
    auto* text = window.findChild<QLineEdit*>("Edit_TextTemplate");
    text->setFocus();
    QTest::keyClicks(text, QString::fromUtf8(c.text));
    auto* position = window.findChild<QComboBox*>("ComboBox_TextPos");
    position->setCurrentIndex(c.textPosition);
    emit qobject_cast<ChoiceBox*>(position)->Picked(c.textPosition);
    ASSERT_EQ(f.store.ReadString("", "TextTemplate", ""), c.text);
  }
  ASSERT_EQ(f.store.ReadBool("", "AutoOrient", !c.autoOrient), c.autoOrient);
  ASSERT_EQ(f.store.ReadInteger("", "LogoScale", -1), c.logoScale);

  // A bordered frame, wide enough for a logo on its border.
  const FrameRef gold = ChooseGoldFrame(f);
  ASSERT_NE(gold, kFrameNone) << "the sample library has no Gold.INI";

  const std::string photo = WriteTurnedPhoto(f.temp.Folder() + "phone.jpg", c.orientation);
  window.AppendFiles({QString::fromStdString(photo)});
  ASSERT_TRUE(window.PhotoLoaded());
  if (c.rotation != 0) {
    window.findChild<QComboBox*>("ComboBox_RotateIndex")->setCurrentIndex(c.rotation);
    window.ComboBox_RotateIndexChange();
  }
  f.engine->WaitForTruePreview();
  QApplication::processEvents();
  const auto* preview = window.findChild<PreviewView*>("Image_Preview");
  const QImage shown = preview->Picture();

  f.Start();
  ASSERT_EQ(f.Results(), std::vector<std::string>{"v"});
  const std::string written = f.out + "phone.BMP";
  RasterImage output;
  ASSERT_TRUE(DecodeImage(written, output).ok());
  // Upright photos come out wider than tall, turned ones taller than wide; the frame adds 88.
  const bool sideways = (c.autoOrient && c.orientation >= 5) != (c.rotation % 2 == 1);
  EXPECT_EQ(output.Width() > output.Height(), !sideways);

  // The true preview shows the written picture, fitted into the view.
  RasterImage fitted;
  ASSERT_TRUE(FitToView(output, preview->width(), preview->height(), fitted, 1));
  EXPECT_EQ(shown, ToQImage(fitted)) << "the preview shows another picture than the export writes";

  // The command line, from the same settings store: its true preview at full size has the same
  // pixels, and for a photo left with the defaults its batch writes the same bytes.
  const std::string config = f.temp.Folder() + "config/";
  const std::string library = " --library '" + ExecutableFolder() + "'";
  const std::string rendered = f.temp.Folder() + "cli-preview.bmp";
  ASSERT_TRUE(RunCli(f.temp.Folder() + "settings.reg", config,
                     "render '" + photo + "' -o '" + rendered + "'" + library + " --frame " +
                         std::to_string(gold) + " --logo " + std::to_string(c.logo) + " --pos " +
                         std::to_string(c.position) + (c.onPhoto ? "" : " --on-border") + " --rotate " +
                         std::to_string(c.rotation) + " --true-preview 100000x100000"));
  RasterImage cliPreview;
  ASSERT_TRUE(DecodeImage(rendered, cliPreview).ok());
  EXPECT_EQ(testing::MaxDifference(cliPreview, output), 0);
  if (c.rotation == 0) {
    const std::string cliOut = f.temp.Folder() + "cli/";
    fs::create_directories(cliOut);
    ASSERT_TRUE(RunCli(f.temp.Folder() + "settings.reg", config,
                       "batch '" + photo + "'" + library + " --out '" + cliOut + "' --frame " +
                           std::to_string(gold) + " --overwrite no"));
    EXPECT_EQ(testing::ReadBytes(cliOut + "phone.BMP"), testing::ReadBytes(written));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, RunLookTest,
    ::testing::Values(LookCase{"upright_badge_scaled", 1, true, 10, 1, 7, true, 0, "", 7},
                      LookCase{"half_turned_wordmark_on_border", 3, true, 20, 2, 1, false, 0, "", 7},
                      LookCase{"phone_portrait_scaled_logo", 6, true, 15, 1, 7, true, 0, "", 7},
                      LookCase{"turned_left_top_left_own_size", 8, true, 0, 1, 0, true, 0, "", 7},
                      LookCase{"orientation_ignored", 6, false, 10, 1, 5, true, 0, "", 7},
                      LookCase{"phone_portrait_turned_back", 6, true, 10, 2, 6, false, 3, "", 7},
                      LookCase{"upright_turned_clockwise", 1, true, 5, 1, 2, true, 1, "", 7},
                      LookCase{"half_turn_on_half_turn", 3, true, 25, 2, 3, false, 2, "", 7},
                      LookCase{"caption_on_turned_photo", 6, true, 10, 1, 7, true, 0,
                               "{FileName} {Width}x{Height} [ISO{ISO}]", 6},
                      LookCase{"tiled_text_on_border_logo", 1, true, 10, 2, 1, false, 1, "© {FileName}", 8}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

// The output choices of the export options, made in the window's dialog, reach the run as they
// reach the command line through the settings store: the same bytes for every type, colour space
// and metadata choice, on a photo that has a wide-gamut profile and a GPS position to lose.
struct OutputCase {
  const char* name;
  int extIndex;  // in the dialog's type list
  const char* ext;
  bool keepWideGamut;
  int metadata;   // keep, no location, none
  bool lossless;  // the file holds the composition's very pixels
};

// A JPEG with the camera's EXIF (GPS included) and an Adobe RGB profile.
std::string WriteWideGamutPhoto(const std::string& path) {
  const RasterImage image = testing::SmoothImage(640, 480);
  testing::JpegFixture jpeg;
  jpeg.width = image.Width();
  jpeg.height = image.Height();
  jpeg.samples = testing::RgbSamples(image);
  // The EXIF goes in as its own segment: rewriting the file's metadata afterwards would drop the
  // profile.
  const Bytes tiff = testing::TiffHeadedExif(testing::CameraExif());
  JpegSegment exif{0xE1, {'E', 'x', 'i', 'f', 0, 0}};
  exif.data.insert(exif.data.end(), tiff.begin(), tiff.end());
  jpeg.segments = {exif};
  for (JpegSegment& icc : IccSegments(testing::AdobeRgbProfile()))
    jpeg.segments.push_back(std::move(icc));
  testing::WriteBytes(path, testing::MakeJpeg(jpeg));
  return path;
}

class RunOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(RunOutputTest, ExportEqualsCommandLineForTheOutputChoices) {
  const OutputCase& c = GetParam();
  RunWindow f;
  f.store.SetBaseKey(std::string(kOrnalumeBaseKey));
  const FrameRef gold = ChooseGoldFrame(f);
  ASSERT_NE(gold, kFrameNone) << "the sample library has no Gold.INI";
  const std::string photo = WriteWideGamutPhoto(f.temp.Folder() + "wide.jpg");
  f.window->AppendFiles({QString::fromStdString(photo)});
  ASSERT_TRUE(f.window->PhotoLoaded());
  testing::ModalDriver<TFrmOrnalume_ProcOptions> options([&](TFrmOrnalume_ProcOptions* dialog) {
    auto* ext = dialog->findChild<QComboBox*>("ComboBox_NewFileExt");
    ext->setCurrentIndex(c.extIndex);
    emit ext->activated(c.extIndex);
    dialog->findChild<QCheckBox*>("CheckBox_KeepWideGamut")->setChecked(c.keepWideGamut);
    auto* metadata = dialog->findChild<QComboBox*>("ComboBox_Metadata");
    metadata->setCurrentIndex(c.metadata);
    emit metadata->activated(c.metadata);
    dialog->findChild<QComboBox*>("ComboBox_NewFileSavePath")->setEditText(QString::fromStdString(f.out));
    dialog->Button_OKClick();
  });
  f.ClickStartAndWait();
  ASSERT_EQ(f.Results(), std::vector<std::string>{"v"}) << f.window->Photos().Row(0).ResultReason;
  ASSERT_EQ(f.store.ReadBool("", "KeepWideGamut", false), c.keepWideGamut);
  ASSERT_EQ(f.store.ReadInteger("", "MetadataMode", -1), c.metadata);
  const std::string written = f.out + "wide" + c.ext;
  const Bytes fromWindow = testing::ReadBytes(written);
  ASSERT_FALSE(fromWindow.empty()) << written;

  const std::string config = f.temp.Folder() + "config/";
  const std::string cliOut = f.temp.Folder() + "cli/";
  fs::create_directories(cliOut);
  ASSERT_TRUE(RunCli(f.temp.Folder() + "settings.reg", config,
                     "batch '" + photo + "' --library '" + ExecutableFolder() + "' --out '" + cliOut +
                         "' --frame " + std::to_string(gold) + " --overwrite no"));
  EXPECT_EQ(testing::ReadBytes(cliOut + "wide" + c.ext), fromWindow)
      << "the window wrote other bytes than the command line from the same settings";

  // A lossless output is what the preview shows, fitted into the view; one kept in the photo's
  // colour space is shown through its profile, as a colour-managed screen shows the file.
  if (c.lossless) {
    f.engine->WaitForTruePreview();
    QApplication::processEvents();
    const auto* preview = f.window->findChild<PreviewView*>("Image_Preview");
    SourceInfo info;
    RasterImage stored;
    ASSERT_TRUE(DecodeImage(written, stored, 1, &info, ColourIntent::kAsStored).ok());
    RasterImage fitted;
    ASSERT_TRUE(FitToView(stored, preview->width(), preview->height(), fitted, 1));
    if (c.keepWideGamut) {
      ASSERT_FALSE(info.icc_profile.empty()) << "the file does not name the colour space it keeps";
      const std::optional<ColourTransform> toSrgb = ColourTransform::ToSrgb(info.icc_profile);
      ASSERT_TRUE(toSrgb.has_value());
      toSrgb->Apply(fitted);
    }
    EXPECT_EQ(preview->Picture(), ToQImage(fitted))
        << "the preview shows another picture than the export writes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RunOutputTest,
    ::testing::Values(OutputCase{"jpeg_srgb_no_location", 0, ".JPG", false, 1, false},
                      OutputCase{"png_wide_gamut_kept", 4, ".PNG", true, 0, true},
                      OutputCase{"webp_wide_gamut_no_metadata", 6, ".WEBP", true, 2, false},
                      OutputCase{"tiff_srgb_kept", 10, ".TIF", false, 0, true}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornalume
