// SPDX-License-Identifier: MIT
#include "ui/batch_run_controller.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <memory>
#include <random>

#include "export/batch_run.h"
#include "export/engine_preview.h"
#include "library/frame_catalogue.h"
#include "ui/export_options_dialog.h"
#include "ui/main_window.h"
#include "ui/overwrite_question.h"
#include "ui/progress_dialog.h"
#include "ui/select_path_dialog.h"
#include "ui/wait_cursor.h"

namespace ornalume {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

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

BatchRunController::~BatchRunController() = default;

void BatchRunController::Button_StartOperateClick() {
  // The progress dialog keeps the window from taking input; this covers a call from code.
  if (running_) {
    return;
  }
  PhotoList& photos = window_.Photos();
  if (const int code = CheckRunPreconditions(window_.Catalogue().Count(), photos.Count()); code != 0) {
    message_(&window_, FromUtf8(PreconditionMessage(code)));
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
  progress_->setWindowTitle(QStringLiteral("添加边框"));
  progress_->ShowProgress();
  const int remembered = window_.SelectedRow();
  {
    const WaitCursor wait;
    window_.MarkPhotoNotLoaded();
    try {
      RunOnWorker(options);
    } catch (...) {
      // Setting the run up failed (no memory for the list's copy): the cleared rows make the
      // summary report it, and the window comes back as after any run.
    }
    progress_->CloseProgress();
  }
  running_ = false;
  FinishRun(remembered);
}

void BatchRunController::RunOnWorker(const ExportOptions& options) {
  // The worker has its own copy of the list; the window's rows follow through rowChanged, on the
  // window's thread, so nothing the window paints is written from two threads.
  PhotoList work = window_.Photos();
  // The worker reads the window's own catalogue: a rename or favourite toggle cannot happen
  // meanwhile, since the progress dialog and the overwrite question keep the window from input.
  // Everything else comes from the settings store, as for the preview and the command line; the
  // window's controls wrote it there the moment they changed.
  RunSettings settings = ReadRunSettings(store_, static_cast<int>(library_.Logos.size()));
  settings.Options = options;
  settings.DefaultFrame = window_.CurrentFrameRef();
  std::mt19937 random = window_.Random();
  BatchRun run(
      work, library_.View(), std::move(settings),
      [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }, threads_);

  RunCallbacks callbacks;
  // The worker waits until the window has shown the next file: a Cancel pressed up to then
  // stops the run before that photo is saved, as when the window processes its messages.
  callbacks.progress = [this](int position, int, const std::string& fileName) {
    QMetaObject::invokeMethod(
        progress_,
        [this, position, name = QString::fromStdString(fileName)] {
          progress_->SetFileName(name);
          progress_->SetPosition(position);
        },
        Qt::BlockingQueuedConnection);
  };
  callbacks.cancelRequested = [this] { return progress_->CancelRequested(); };
  const auto asking = [this](bool original) {
    return [this, original](const std::string& name) {
      OverwriteAnswer answer = OverwriteAnswer::No;
      QMetaObject::invokeMethod(
          this,
          [this, &name, original] {
            progress_->CloseProgress();
            const OverwriteAnswer given = original ? question_->AskOriginal(name) : question_->Ask(name);
            progress_->ShowProgress();
            return given;
          },
          Qt::BlockingQueuedConnection, &answer);
      return answer;
    };
  };
  callbacks.askOverwrite = asking(false);
  callbacks.askReplaceOriginal = asking(true);
  callbacks.rowChanged = [this, &work](int row) {
    QMetaObject::invokeMethod(
        this,
        [this, row, copy = work.Row(row)] {
          PhotoRow& target = window_.Photos().Row(row);
          target.Entry = copy.Entry;
          target.FrameText = copy.FrameText;
          target.ResultText = copy.ResultText;
          target.ResultReason = copy.ResultReason;
          target.Note = copy.Note;
          window_.ShowListRow(row);
        },
        Qt::QueuedConnection);
  };

  // The run keeps every photo's failure to its row. Whatever still escapes it (a front-end hook)
  // ends the run here like a cancel: the rows show how far it came and the summary follows, so
  // the window never stays behind a progress dialog.
  QEventLoop loop;
  QThread* worker = QThread::create([&] {
    try {
      last_summary_ = run.Run(callbacks);
    } catch (...) {
    }
  });
  connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  worker->start();
  loop.exec();
  worker->wait();
  delete worker;
  // Row updates still queued behind the end of the run are applied now, before the summary.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  // A run that came to its end counted every row; only then does it know every output.
  if (last_summary_.saved + last_summary_.failed + last_summary_.notReached == work.Count()) {
    for (int i = 0; i < work.Count(); ++i) {
      last_outputs_.push_back(run.OutputPathOf(i));
    }
  }
  window_.Random() = random;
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
