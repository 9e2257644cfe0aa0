// SPDX-License-Identifier: MIT
// The window's camera-orientation box, logo size drop-down and true-preview box: what they show
// of the store, what they write back, and what they ask of the engine.
#include <QFile>

#include "window_fixture.h"

namespace ornalume::test {
namespace {

class LookWindowTest : public WindowTest {
 protected:
  QCheckBox* AutoOrient() const { return Find<QCheckBox>("CheckBox_AutoOrient"); }
  QComboBox* LogoScale() const { return Combo("ComboBox_LogoScale"); }
  QCheckBox* TruePreview() const { return Find<QCheckBox>("CheckBox_TruePreview"); }
  void PickLogoScale(const QString& text) {
    LogoScale()->setCurrentIndex(LogoScale()->findText(text));
    window->ComboBox_LogoScaleChange();
  }
  // Hands the engine's answer to the window as its worker thread would, then lets it arrive.
  void Deliver(uint64_t generation, int w, int h) {
    TruePreviewResult result;
    result.generation = generation;
    result.outputWidth = w * 10;
    result.outputHeight = h * 10;
    EXPECT_TRUE(result.picture.Resize(w, h));
    result.picture.FillAll(Bgr{1, 2, 3});
    pipe->receiver(std::move(result));
    QApplication::processEvents();
  }
};

TEST_F(LookWindowTest, ControlsShowTheStoredValues) {
  struct Case {
    bool store;
    bool autoOrient;
    int logoScale;
    bool truePreview;
    QString shown;
    PhotoLook look;
  };
  const Case cases[] = {
      {false, true, 0, true, "原始大小", {true, 0}},  // nothing stored: the defaults
      {true, false, 15, false, "15 %", {false, 15}},
      {true, true, 17, true, "17 %", {true, 17}},      // not in the list: shown as it is
      {true, true, 300, true, "原始大小", {true, 0}},  // out of range counts as the logo's own size
  };
  for (const Case& c : cases) {
    settings = std::make_unique<TZTRegistryControl>(settings_dir.filePath("look.reg").toStdString());
    QFile::remove(settings_dir.filePath("look.reg"));
    if (c.store) {
      settings->WriteBool("", "AutoOrient", c.autoOrient);
      settings->WriteInteger("", "LogoScale", c.logoScale);
      settings->WriteBool("", "TruePreview", c.truePreview);
    }
    Open();
    EXPECT_EQ(AutoOrient()->isChecked(), c.look.AutoOrient);
    EXPECT_EQ(AutoOrient()->text(), "按拍摄方向摆正");
    EXPECT_EQ(LogoScale()->currentText(), c.shown);
    EXPECT_EQ(TruePreview()->isChecked(), c.truePreview || !c.store);
    ASSERT_FALSE(pipe->looks.empty());
    EXPECT_EQ(pipe->looks.back(), c.look) << c.shown.toStdString();
    if (c.logoScale == 17) {  // kept in order between 15 % and 20 %
      EXPECT_EQ(LogoScale()->itemText(LogoScale()->currentIndex() - 1), "15 %");
      EXPECT_EQ(LogoScale()->itemText(LogoScale()->currentIndex() + 1), "20 %");
    }
    window.reset();
  }
  Open();
  QStringList items;
  for (int i = 0; i < LogoScale()->count(); ++i)
    items << LogoScale()->itemText(i);
  EXPECT_EQ(items, QStringList({"原始大小", "5 %", "10 %", "15 %", "20 %", "25 %", "30 %"}));
}

TEST_F(LookWindowTest, ChangesAreStoredAndReachThePreview) {
  Open();
  AddThree();
  ASSERT_TRUE(window->PhotoLoaded());
  const int loads = pipe->loads;
  const size_t renders = pipe->renders.size();

  // Orientation: stored, handed to the engine, and the same photo is read again.
  AutoOrient()->click();
  EXPECT_FALSE(settings->ReadBool("", "AutoOrient", true));
  EXPECT_FALSE(pipe->looks.back().AutoOrient);
  EXPECT_EQ(pipe->loads, loads + 1);
  EXPECT_EQ(pipe->renders.size(), renders + 1);

  // Logo size: stored and rendered again without a read.
  PickLogoScale("20 %");
  EXPECT_EQ(settings->ReadInteger("", "LogoScale", 0), 20);
  EXPECT_EQ(pipe->looks.back(), (PhotoLook{false, 20}));
  EXPECT_EQ(pipe->loads, loads + 1);
  EXPECT_EQ(pipe->renders.size(), renders + 2);
  PickLogoScale("原始大小");
  EXPECT_EQ(settings->ReadInteger("", "LogoScale", -1), 0);

  TruePreview()->click();
  EXPECT_FALSE(settings->ReadBool("", "TruePreview", true));
  TruePreview()->click();
  EXPECT_TRUE(settings->ReadBool("", "TruePreview", false));
}

TEST_F(LookWindowTest, TruePreviewReplacesTheQuickPictureOnlyWhileItIsCurrent) {
  Open();
  AddThree();
  ASSERT_FALSE(pipe->asks.empty());
  PreviewPipeline::TruePreviewAsk ask = pipe->asks.back();
  EXPECT_EQ(ask.path, "/p/a.jpg");
  EXPECT_EQ(ask.entry.Frame, window->CurrentFrameRef());
  EXPECT_EQ(ask.entry.Logo.LogoIndex, Combo("ComboBox_CurrentLogoName")->currentIndex());
  EXPECT_EQ(ask.viewWidth, Preview()->width());
  EXPECT_EQ(ask.settings.Options.NWidth, 800);  // the export options as the dialog would show them
  const QSize quick = Preview()->Picture().size();

  Deliver(ask.generation + 1, 50, 40);  // not the request in force
  EXPECT_EQ(Preview()->Picture().size(), quick);
  Deliver(ask.generation, 50, 40);
  EXPECT_EQ(Preview()->Picture().size(), QSize(50, 40));
  EXPECT_EQ(Preview()->Zoom(), 100.0);
  EXPECT_EQ(Pane("Info_ImageResolution"), "800x600x16M");  // status texts stay the photo's

  // A resized view: the fitted answer gives way to the quick picture, and the new size is asked for.
  const size_t beforeResize = pipe->asks.size();
  window->resize(1000, 700);
  QApplication::processEvents();
  EXPECT_NE(Preview()->Picture().size(), QSize(50, 40));
  ASSERT_GT(pipe->asks.size(), beforeResize);
  EXPECT_EQ(pipe->asks.back().viewWidth, Preview()->width());
  ask = pipe->asks.back();
  const double quickZoom = Preview()->Zoom();

  // Another photo: its quick picture with its own zoom at once; the first photo's answer is late.
  window->SelectRow(1);
  EXPECT_EQ(Preview()->Zoom(), quickZoom);
  ASSERT_GT(pipe->asks.back().generation, ask.generation);
  EXPECT_EQ(pipe->asks.back().path, "/p/b.jpg");
  Deliver(ask.generation, 60, 30);
  EXPECT_EQ(Preview()->Picture().size(), quick);

  // The root of the tree leaves the frame to chance: nothing to ask for. Box off: nothing either.
  const size_t asked = pipe->asks.size();
  ChooseNode("边框列表");
  EXPECT_EQ(pipe->asks.size(), asked);
  TruePreview()->click();
  ChooseNode("B");
  EXPECT_EQ(pipe->asks.size(), asked);
}

}  // namespace
}  // namespace ornalume::test
