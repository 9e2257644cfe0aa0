// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <memory>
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
class RunJob;
class WaitCursor;
class TFrmOrnalume_Main;
class TFrmSelectPathForm;
class TZTRegistryControl;

// The batch run as the main window starts it: preconditions, the options dialog, the run itself
// as a job on a worker thread behind the progress dialog (Button_StartOperateClick returns at
// once; runFinished follows), the overwrite question on the window's thread, the summary, and
// the preview shown again. It keeps the window's folder picker and the run's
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
  // Read by the run's worker after each photo is composed: true stops the run before that photo
  // is saved. The progress dialog's Cancel unless replaced; it must be safe to call from the
  // worker.
  using CancelSource = std::function<bool()>;
  void SetCancelSource(CancelSource source) { cancel_source_ = std::move(source); }
  // Worker threads of the resampler during a run.
  void SetThreads(int threads) { threads_ = threads; }
  bool Running() const { return running_; }
  // Fields 6 to 12 of the last confirmed options (the defaults before the first run).
  const ExportOptions& LastOptions() const { return last_options_; }

  TFrmSelectPathForm& PathPicker() { return *picker_; }
  ProcessHintDialog& Progress() { return *progress_; }
  ConfimOverwriteDlg& OverwriteQuestion() { return *question_; }

 signals:
  // A run started by Button_StartOperateClick is over and its summary was shown.
  void runFinished();

 private:
  void StartJob(const ExportOptions& options);
  // After the job's end (or a failed start): the progress dialog goes, then the summary.
  void EndRun();
  void FinishRun(int rememberedRow);

  TFrmOrnalume_Main& window_;
  TZTRegistryControl& store_;
  const RunLibrary& library_;
  HintMessageFn message_;
  SummaryFn summary_;
  OpenFolderFn open_folder_;
  CancelSource cancel_source_;
  RunSummary last_summary_;
  std::vector<std::string> last_outputs_;
  int threads_ = 2;
  bool running_ = false;
  int remembered_row_ = -1;
  std::unique_ptr<RunJob> job_;
  std::unique_ptr<WaitCursor> wait_;
  ExportOptions last_options_;
  TFrmSelectPathForm* picker_ = nullptr;
  ProcessHintDialog* progress_ = nullptr;
  ConfimOverwriteDlg* question_ = nullptr;
};

// Joins the batch run to a window over the real engine; the window owns what this makes.
BatchRunController& AttachBatchRun(TFrmOrnalume_Main& window, const EnginePreview& engine,
                                   TZTRegistryControl& store);

}  // namespace ornalume
