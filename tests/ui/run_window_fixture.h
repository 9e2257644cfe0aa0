// SPDX-License-Identifier: MIT
// A shown main window with the batch run attached, over the real engine and the sample library
// that the build places beside the tests.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "compose/codec/image_writer.h"
#include "export/engine_preview.h"
#include "export/run_setup.h"
#include "modal_driver.h"
#include "platform/collation.h"
#include "platform/paths.h"
#include "support/temp_folder.h"
#include "ui/batch_run_controller.h"
#include "ui/export_options_dialog.h"
#include "ui/main_window.h"

namespace ornalume {

// The real engine, noting the filter the window hands to the preview.
class RecordingEngine : public EnginePreview {
 public:
  using EnginePreview::EnginePreview;
  void SetResampleFilter(ResizeFilter reFilter) override {
    filter = static_cast<int>(reFilter);
    EnginePreview::SetResampleFilter(reFilter);
  }
  int filter = -1;
};

struct RunWindow {
  testing::TempFolder temp;
  TZTRegistryControl store{temp.Folder() + "settings.reg"};
  RunLibrary library;
  RecordingEngine* engine = nullptr;
  std::unique_ptr<TFrmOrnalume_Main> window;
  BatchRunController* run = nullptr;
  std::vector<QString> messages;
  std::vector<RunReport> reports;  // one per finished run
  std::string out = temp.Folder() + "out/";
  int optionsShown = 0;

  explicit RunWindow(bool withFrames = true) {
    const std::string exe = ExecutableFolder();
    const Collation collation;
    library.Folder = exe;
    library.LoadLogos(collation);
    auto preview = std::make_unique<RecordingEngine>(library);
    engine = preview.get();
    if (withFrames) {
      library.LoadFrames(collation);
    }
    window = std::make_unique<TFrmOrnalume_Main>(store, library.Catalogue, std::move(preview), exe,
                                                 library.LogoNames());
    window->FillFrameTree();
    run = &AttachBatchRun(*window, *engine, store);
    run->SetMessageFn([this](QWidget*, const QString& text) { messages.push_back(text); });
    run->SetSummaryFn([this](QWidget*, const RunReport& report) { reports.push_back(report); });
    run->SetThreads(1);
    window->resize(1000, 700);
    window->show();
  }

  std::string AddPhoto(const std::string& name, int width = 400, int height = 300) {
    const std::string path = temp.Folder() + name;
    RasterImage picture;
    EXPECT_TRUE(picture.Resize(width, height));
    picture.FillAll(Bgr{30, 140, 200});
    EXPECT_TRUE(WriteJpeg(path, picture, JpegWriteParams{}).ok());
    return path;
  }

  // Starts a run that writes JPEG files beside the photos, without the frame suffix.
  void StartBeside() {
    testing::ModalDriver<TFrmOrnalume_ProcOptions> options([this](TFrmOrnalume_ProcOptions* dialog) {
      ++optionsShown;
      auto* ext = dialog->findChild<QComboBox*>("ComboBox_NewFileExt");
      ext->setCurrentIndex(0);
      emit ext->activated(0);
      dialog->findChild<QCheckBox*>("CheckBox_UseNewPath")->setChecked(false);
      dialog->Button_OKClick();
    });
    ClickStartAndWait();
  }

  // Starts a run whose options dialog is confirmed with the output folder `out`.
  void Start() {
    testing::ModalDriver<TFrmOrnalume_ProcOptions> options([this](TFrmOrnalume_ProcOptions* dialog) {
      ++optionsShown;
      dialog->findChild<QComboBox*>("ComboBox_NewFileSavePath")->setEditText(QString::fromStdString(out));
      dialog->Button_OKClick();
    });
    ClickStartAndWait();
  }

  // The run is a job: the click returns at once, and the window reports its end.
  void ClickStartAndWait() {
    QSignalSpy finished(run, &BatchRunController::runFinished);
    window->findChild<QPushButton*>("Button_StartOperate")->click();
    if (run->Running() && finished.count() == 0) {
      EXPECT_TRUE(finished.wait(120000)) << "the run did not end";
    }
  }

  std::vector<std::string> Results() const {
    std::vector<std::string> texts;
    for (const PhotoRow& row : window->Photos().Rows()) {
      texts.push_back(row.ResultText);
    }
    return texts;
  }
  std::vector<std::string> Summaries() const {
    std::vector<std::string> texts;
    for (const RunReport& report : reports) {
      texts.push_back(report.message);
    }
    return texts;
  }
  QString ShownResult(int row) const {
    return window->findChild<QTreeWidget*>("ListView_FileList")->topLevelItem(row)->text(3);
  }
};

}  // namespace ornalume
