// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "export/batch_run.h"
#include "export/export_options.h"
#include "export/run_report.h"
#include "export/run_setup.h"
#include "ui/hint_message.h"
#include "ui/run_summary_dialog.h"

namespace ornalume {

class ConfimOverwriteDlg;
class EnginePreview;
class ProcessHintDialog;
class TFrmOrnalume_Main;
class TFrmSelectPathForm;
class TZTRegistryControl;

// The batch run as the main window starts it: preconditions, the options dialog, the run itself
// on a worker thread behind the progress dialog, the overwrite question on the window's thread,
// the summary, and the preview shown again. It keeps the window's folder picker and the run's
// dialogs for the window's whole life, and it is a child of the window.
class BatchRunController : public QObject {
  Q_OBJECT
 public:
  // library: the program's one library, which the window shows; it must outlive the controller.
  BatchRunController(TFrmOrnalume_Main& window, TZTRegistryControl& store, const RunLibrary& library);
  ~BatchRunController() override;

  void Button_StartOperateClick();

  void SetMessageFn(HintMessageFn message) { message_ = std::move(message); }
  // How the summary after a run is shown (the summary dialog unless replaced).
  using SummaryFn = std::function<void(QWidget* parent, const RunReport& report)>;
  void SetSummaryFn(SummaryFn summary) { summary_ = std::move(summary); }
  // Where the summary's folder button sends the folder (the desktop's file manager unless replaced).
  void SetOpenFolderFn(OpenFolderFn open) { open_folder_ = std::move(open); }
  // Worker threads of the resampler during a run.
  void SetThreads(int threads) { threads_ = threads; }
  bool Running() const { return running_; }
  // Fields 6 to 12 of the last confirmed options (the defaults before the first run).
  const ExportOptions& LastOptions() const { return last_options_; }

  TFrmSelectPathForm& PathPicker() { return *picker_; }
  ProcessHintDialog& Progress() { return *progress_; }
  ConfimOverwriteDlg& OverwriteQuestion() { return *question_; }

 private:
  void RunOnWorker(const ExportOptions& options);
  void FinishRun(int rememberedRow);

  TFrmOrnalume_Main& window_;
  TZTRegistryControl& store_;
  const RunLibrary& library_;
  HintMessageFn message_;
  SummaryFn summary_;
  OpenFolderFn open_folder_;
  RunSummary last_summary_;
  std::vector<std::string> last_outputs_;
  int threads_ = 2;
  bool running_ = false;
  ExportOptions last_options_;
  TFrmSelectPathForm* picker_ = nullptr;
  ProcessHintDialog* progress_ = nullptr;
  ConfimOverwriteDlg* question_ = nullptr;
};

// Joins the batch run to a window over the real engine; the window owns what this makes.
BatchRunController& AttachBatchRun(TFrmOrnalume_Main& window, const EnginePreview& engine,
                                   TZTRegistryControl& store);

}  // namespace ornalume
