// SPDX-License-Identifier: MIT
#include "ui/batch_run_controller.h"

#include <QPointer>
#include <memory>
#include <random>

#include "export/batch_run.h"
#include "export/engine_preview.h"
#include "library/frame_catalogue.h"
#include "ui/engine_texts.h"
#include "ui/export_options_dialog.h"
#include "ui/main_window.h"
#include "ui/overwrite_question.h"
#include "ui/progress_dialog.h"
#include "ui/run_job.h"
#include "ui/select_path_dialog.h"
#include "ui/wait_cursor.h"

namespace ornalume {

BatchRunController::BatchRunController(TFrmOrnalume_Main& window, TZTRegistryControl& store,
                                       const RunLibrary& library)
    : QObject(&window),
      window_(window),
      store_(store),
      library_(library),
      message_(ShowHintMessage),
      open_folder_(OpenFolderOnDesktop),
      picker_(new TFrmSelectPathForm(&window)),
      progress_(new ProcessHintDialog(&window)),
      question_(new ConfimOverwriteDlg(&window)) {
  setObjectName(QStringLiteral("BatchRunController"));
  cancel_source_ = [progress = progress_] { return progress->CancelRequested(); };
  summary_ = [this](QWidget* parent, const RunReport& report) {
    RunSummaryDialog dialog(report, open_folder_, parent);
    dialog.exec();
  };
  // The controller dies with the window, as its child, after the window's own part is gone; the
  // guard covers a controller deleted before its window.
  window_.SetStartOperateHandler([controller = QPointer<BatchRunController>(this)] {
    if (controller) {
      controller->Button_StartOperateClick();
    }
  });
}

// The job goes first: it stops and joins its worker, which reads the progress dialog's flag.
BatchRunController::~BatchRunController() {
  job_.reset();
}

void BatchRunController::Button_StartOperateClick() {
  // The progress dialog keeps the window from taking input; this covers a call from code.
  if (running_) {
    return;
  }
  PhotoList& photos = window_.Photos();
  if (const RunPrecondition ready = CheckRunPreconditions(window_.Catalogue().Count(), photos.Count());
      ready != RunPrecondition::kReady) {
    message_(&window_, ShownText(PreconditionMessage(ready)));
    return;
  }

  ExportOptions options;
  {
    std::vector<std::string> listed;
    for (const PhotoRow& row : photos.Rows()) {
      listed.push_back(row.FullPath());
    }
    TFrmOrnalume_ProcOptions dialog(store_, picker_, std::move(listed), message_, &window_);
    if (dialog.exec() != QDialog::Accepted) {
      return;
    }
    options = dialog.Snapshot();
  }
  last_options_ = options;

  running_ = true;
  last_summary_ = RunSummary{};
  last_outputs_.clear();
  photos.ClearResults();
  window_.ShowListRows();
  window_.SetPreviewShown(false);
  progress_->SetMaximum(photos.Count());
  progress_->SetPosition(0);
  progress_->SetFileName(QString());
  progress_->setWindowTitle(tr("添加边框"));
  progress_->ShowProgress();
  remembered_row_ = window_.SelectedRow();
  wait_ = std::make_unique<WaitCursor>();
  window_.MarkPhotoNotLoaded();
  try {
    StartJob(options);
  } catch (...) {
    // Setting the run up failed (no memory for the list's copy): the cleared rows make the
    // summary report it, and the window comes back as after any run.
    job_.reset();
    EndRun();
  }
}

void BatchRunController::StartJob(const ExportOptions& options) {
  // Everything but the window's own choices comes from the settings store, as for the preview
  // and the command line; the window's controls wrote it there the moment they changed.
  RunSettings settings = ReadRunSettings(store_, static_cast<int>(library_.Logos.size()));
  settings.Options = options;
  settings.DefaultFrame = window_.CurrentFrameRef();
  // The job works on its own copy of the list; the window's rows follow through rowChanged. It
  // reads the window's own catalogue: a rename or favourite toggle cannot happen meanwhile, since
  // the progress dialog and the overwrite question keep the window from input.
  job_ = std::make_unique<RunJob>(window_.Photos(), library_.View(), std::move(settings), window_.Random(),
                                  threads_, cancel_source_);
  connect(job_.get(), &RunJob::progressed, this, [this](int position, const QString& name) {
    progress_->SetFileName(name);
    progress_->SetPosition(position);
  });
  connect(job_.get(), &RunJob::rowChanged, this, [this](int index, const PhotoRow& row) {
    PhotoRow& target = window_.Photos().Row(index);
    target.Entry = row.Entry;
    target.FrameText = row.FrameText;
    target.ResultText = row.ResultText;
    target.ResultReason = row.ResultReason;
    target.Note = row.Note;
    window_.ShowListRow(index);
  });
  connect(job_.get(), &RunJob::questionAsked, this, [this](const QString& name, bool original) {
    progress_->CloseProgress([this, name, original] {
      if (!job_) {
        return;
      }
      const std::string text = name.toStdString();
      const OverwriteAnswer answer = original ? question_->AskOriginal(text) : question_->Ask(text);
      progress_->ShowProgress();
      if (job_) {
        job_->Answer(answer);
      }
    });
  });
  connect(job_.get(), &RunJob::finished, this, [this] {
    last_summary_ = job_->Summary();
    last_outputs_ = job_->Outputs();
    window_.Random() = job_->Random();
    // The job is deleted later: this runs inside its own signal.
    job_.release()->deleteLater();
    EndRun();
  });
  job_->Start();
}

void BatchRunController::EndRun() {
  progress_->CloseProgress([this] {
    wait_.reset();
    running_ = false;
    FinishRun(remembered_row_);
    emit runFinished();
  });
}

void BatchRunController::FinishRun(int rememberedRow) {
  PhotoList& photos = window_.Photos();
  if (last_summary_.saved + last_summary_.failed + last_summary_.notReached != photos.Count()) {
    // The run did not come to its end by itself (its set-up failed): what the rows show is all
    // there is to say.
    last_summary_ = RunSummary{};
    for (const PhotoRow& row : photos.Rows()) {
      (row.ResultText == kResultSaved ? last_summary_.saved : last_summary_.failed) += 1;
    }
    if (last_summary_.failed > 0) {
      last_summary_.message = std::string(kMessageSomeFailed);
    }
  }
  summary_(&window_, MakeRunReport(photos.Rows(), last_summary_, last_outputs_));
  // What stays in the window after a run: the resize options, and the filter the preview's
  // stretched overlays resample with.
  window_.SetPreviewResampleFilter(last_options_.ReFilter);
  window_.SelectRow(rememberedRow);
  if (rememberedRow != -1) {
    if (auto* list = window_.findChild<QWidget*>(QStringLiteral("ListView_FileList"))) {
      list->setFocus();
    }
  }
  window_.SetPreviewShown(true);
  window_.MarkPhotoNotLoaded();
  window_.SelectPhoto(window_.SelectedRow());
}

BatchRunController& AttachBatchRun(TFrmOrnalume_Main& window, const EnginePreview& engine,
                                   TZTRegistryControl& store) {
  return *new BatchRunController(window, store, engine.Library());
}

}  // namespace ornalume
