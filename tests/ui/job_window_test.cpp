// SPDX-License-Identifier: MIT
// A list saved as a job and the window's settings saved as a preset bring back the same export:
// in a fresh window that opens them, and in the command line's batch run over them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/job_file.h"
#include "app/preset_file.h"
#include "compose/codec_fixtures.h"
#include "run_window_fixture.h"
#include "ui/choice_box.h"
#include "ui/frame_tree_widget.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;

// Chooses the frame of this definition file in the window's tree, as a click does.
void ChooseFrame(TFrmOrnalume_Main& window, const RunLibrary& library, const std::string& defFile) {
  FrameRef ref = kFrameUnassigned;
  for (size_t i = 0; i < library.Catalogue.Count(); ++i) {
    if (library.Catalogue.At(i).DefFile == defFile) {
      ref = static_cast<FrameRef>(i + 1);
    }
  }
  ASSERT_NE(ref, kFrameUnassigned) << "the sample library has no " << defFile;
  auto* tree = window.findChild<FrameTreeWidget*>("TreeView_FrameEffect");
  QTreeWidgetItem* root = tree->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    if (FrameTreeWidget::NodeRef(root->child(i)) == ref) {
      tree->setCurrentItem(root->child(i));
    }
  }
  ASSERT_EQ(window.CurrentFrameRef(), ref);
}

std::vector<std::string> OutputFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(JobWindowTest, SavedJobAndPresetExportTheSameBytesInAFreshWindowAndTheCommandLine) {
  RunWindow f;
  TFrmOrnalume_Main& window = *f.window;
  // The look, the default logo and the text, set as a user sets them.
  auto* scale = window.findChild<QComboBox*>("ComboBox_LogoScale");
  scale->setCurrentIndex(scale->findData(15));
  window.ComboBox_LogoScaleChange();
  window.findChild<QComboBox*>("ComboBox_DefaultLogoName")->setCurrentIndex(1);
  window.ComboBox_DefaultLogoNameChange();
  window.findChild<QComboBox*>("ComboBox_DefaultLogoPos")->setCurrentIndex(5);
  window.ComboBox_DefaultLogoPosChange();
  auto* text = window.findChild<QLineEdit*>("Edit_TextTemplate");
  text->setFocus();
  QTest::keyClicks(text, QStringLiteral("{FileName}"));

  // Three photos: the first turned with its own frame and logo, the second with another frame,
  // the third left to the defaults (the frame last chosen in the tree).
  const std::vector<std::string> photos = {f.AddPhoto("一.jpg", 400, 300), f.AddPhoto("two.jpg", 300, 420),
                                           f.AddPhoto("three.jpg", 360, 360)};
  window.AppendFiles({QString::fromStdString(photos[0]), QString::fromStdString(photos[1]),
                      QString::fromStdString(photos[2])});
  ASSERT_TRUE(window.PhotoLoaded());
  ChooseFrame(window, f.library, "Gold.INI");
  window.findChild<QComboBox*>("ComboBox_RotateIndex")->setCurrentIndex(1);
  window.ComboBox_RotateIndexChange();
  window.findChild<QComboBox*>("ComboBox_CurrentLogoName")->setCurrentIndex(2);
  window.ComboBox_CurrentLogoNameChange();
  window.SelectRow(1);
  ChooseFrame(window, f.library, "FilmStrip.INI");
  ASSERT_TRUE(window.Photos().Row(0).Entry.HasSettings);
  ASSERT_TRUE(window.Photos().Row(1).Entry.HasSettings);
  ASSERT_FALSE(window.Photos().Row(2).Entry.HasSettings);

  const std::string jobPath = f.temp.Folder() + "任务.ornalume";
  ASSERT_EQ(window.SaveJob(jobPath), "");
  // A name of its own in the shared sample library, gone again at the end.
  const std::string preset = "job-window-test-" + std::to_string(getpid());
  f.Start();  // confirms the output folder, which the preset then carries
  ASSERT_EQ(f.Results(), (std::vector<std::string>{"v", "v", "v"}));
  ASSERT_EQ(window.SavePresetNamed(preset), "");
  const std::string presetFile = PresetPath(ExecutableFolder(), preset);
  struct Cleanup {
    std::string name;
    ~Cleanup() {
      DeletePreset(ExecutableFolder(), name);
      std::error_code ignored;
      fs::remove(PresetFolderOf(ExecutableFolder()), ignored);  // only when no other preset is there
    }
  } cleanup{preset};
  const std::vector<std::string> written = OutputFiles(f.out);
  ASSERT_EQ(written.size(), 3u);

  // A fresh window with its own empty settings takes the preset, then opens the job.
  RunWindow g;
  TFrmOrnalume_Main& fresh = *g.window;
  EXPECT_TRUE(fresh.ApplyPresetNamed(preset).empty());
  EXPECT_EQ(fresh.Look(), window.Look());
  EXPECT_EQ(fresh.DefaultLogo(), window.DefaultLogo());
  const TFrmOrnalume_Main::JobOpenResult opened = fresh.OpenJob(jobPath);
  EXPECT_EQ(opened.error, "");
  EXPECT_TRUE(opened.missingPhotos.empty());
  EXPECT_TRUE(opened.problems.empty());
  ASSERT_EQ(fresh.Photos().Count(), 3);
  EXPECT_EQ(fresh.Photos().Row(0).FrameText, window.Photos().Row(0).FrameText);
  // The tree follows the selected photo; the photo without settings takes the frame it shows, as
  // in the first window, whose last selected photo was the second.
  fresh.SelectRow(1);
  ASSERT_EQ(fresh.CurrentFrameRef(), window.CurrentFrameRef());
  g.Start();
  ASSERT_EQ(g.Results(), (std::vector<std::string>{"v", "v", "v"}));
  ASSERT_EQ(OutputFiles(g.out), written);
  for (const std::string& name : written) {
    EXPECT_EQ(testing::ReadBytes(g.out + name), testing::ReadBytes(f.out + name)) << name;
  }

  // The command line with no settings of its own: the job and the preset say it all.
  const std::string cliOut = f.temp.Folder() + "cli/";
  const std::string command = "XDG_CONFIG_HOME='" + f.temp.Folder() + "empty-config' '" + ExecutableFolder() +
                              "ornalume-cli' batch --job '" + jobPath + "' --preset '" + presetFile +
                              "' --library '" + ExecutableFolder() + "' --out '" + cliOut + "' --frame " +
                              std::to_string(fresh.CurrentFrameRef()) + " --overwrite no >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_EQ(OutputFiles(cliOut), written);
  for (const std::string& name : written) {
    EXPECT_EQ(testing::ReadBytes(cliOut + name), testing::ReadBytes(f.out + name)) << name;
  }
}

TEST(JobWindowTest, OpeningTellsMissingPhotosAndKeepsTheOthers) {
  RunWindow f;
  const std::string kept = f.AddPhoto("kept.jpg");
  const std::string jobPath = f.temp.Write("list.ornalume",
                                           "VeltOrnalume job 1\n[photo]\npath=gone.jpg\n"
                                           "[photo]\npath=kept.jpg\nframe=Nowhere.ini\n");
  f.window->AppendFiles({QString::fromStdString(f.AddPhoto("before.jpg"))});
  TFrmOrnalume_Main::JobOpenResult opened = f.window->OpenJob(jobPath);
  EXPECT_EQ(opened.missingPhotos, std::vector<std::string>{f.temp.Folder() + "gone.jpg"});
  EXPECT_EQ(opened.problems, std::vector<std::string>{"kept.jpg: 边框库中没有边框 \"Nowhere.ini\""});
  ASSERT_EQ(f.window->Photos().Count(), 1);
  EXPECT_EQ(f.window->Photos().Row(0).FullPath(), kept);
  EXPECT_TRUE(f.window->PhotoLoaded());

  // A bad file, or one none of whose photos is here, leaves the list as it was.
  const std::string bad =
      f.temp.Write("bad.ornalume", "VeltOrnalume job 1\n[photo]\npath=kept.jpg\nrotation=9\n");
  opened = f.window->OpenJob(bad);
  EXPECT_NE(opened.error.find("第 4 行: rotation"), std::string::npos) << opened.error;
  const std::string none = f.temp.Write("none.ornalume", "VeltOrnalume job 1\n[photo]\npath=gone.jpg\n");
  opened = f.window->OpenJob(none);
  EXPECT_NE(opened.error, "");
  ASSERT_EQ(f.window->Photos().Count(), 1);
  EXPECT_EQ(f.window->Photos().Row(0).FullPath(), kept);
}

// The menu's actions through their dialogs: saving adds the extension, and opening over photos
// with choices of their own asks first; "否" keeps the list.
TEST(JobWindowTest, ActionsAskForTheFileAndBeforeDroppingChoices) {
  RunWindow f;
  TFrmOrnalume_Main& window = *f.window;
  const std::string a = f.AddPhoto("a.jpg");
  const std::string b = f.AddPhoto("b.jpg");
  window.AppendFiles({QString::fromStdString(a)});
  ChooseFrame(window, f.library, "Gold.INI");
  ASSERT_TRUE(window.Photos().Row(0).Entry.HasSettings);

  std::string picked = f.temp.Folder() + "saved";
  testing::ModalDriver<QFileDialog> files([&picked](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(picked));
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept is protected
  });
  window.Action_SaveJobClick();
  const JobParse saved = ReadJobFile(f.temp.Folder() + "saved.ornalume");
  ASSERT_TRUE(saved.job) << saved.error;
  EXPECT_EQ(saved.job->Photos.size(), 1u);

  picked = f.temp.Write("other.ornalume", "VeltOrnalume job 1\n[photo]\npath=b.jpg\n");
  QMessageBox::StandardButton answer = QMessageBox::No;
  testing::ModalDriver<QMessageBox> question([&answer](QMessageBox* box) { box->button(answer)->click(); });
  window.Action_OpenJobClick();
  EXPECT_EQ(question.Count(), 1);
  ASSERT_EQ(window.Photos().Count(), 1);
  EXPECT_EQ(window.Photos().Row(0).FullPath(), a);

  answer = QMessageBox::Yes;
  window.Action_OpenJobClick();
  EXPECT_EQ(question.Count(), 2);
  ASSERT_EQ(window.Photos().Count(), 1);
  EXPECT_EQ(window.Photos().Row(0).FullPath(), b);

  // An empty list has nothing to lose: no question.
  window.Button_ClearFileListClick();
  window.Action_OpenJobClick();
  EXPECT_EQ(question.Count(), 2);
  EXPECT_EQ(window.Photos().Row(0).FullPath(), b);
}

}  // namespace
}  // namespace ornalume
