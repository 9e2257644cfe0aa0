// SPDX-License-Identifier: MIT
#include "ui/run_job.h"

#include <utility>

namespace ornalume {

RunJob::RunJob(PhotoList work, LibraryView library, RunSettings settings, std::mt19937 random, int threads,
               std::function<bool()> cancelRequested, QObject* parent)
    : QObject(parent),
      work_(std::move(work)),
      library_(library),
      settings_(std::move(settings)),
      random_(random),
      threads_(threads),
      cancel_requested_(std::move(cancelRequested)) {}

RunJob::~RunJob() {
  stop_.store(true);
  {
    const std::lock_guard lock(mutex_);
    if (!answer_) {
      answer_ = OverwriteAnswer::No;
    }
  }
  answered_.notify_all();
  if (worker_.joinable()) {
    worker_.join();
  }
}

void RunJob::Start() {
  worker_ = std::thread([this] { Work(); });
}

void RunJob::Answer(OverwriteAnswer answer) {
  {
    const std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  answered_.notify_all();
}

OverwriteAnswer RunJob::Ask(const std::string& name, bool original) {
  std::unique_lock lock(mutex_);
  if (stop_.load()) {
    return OverwriteAnswer::No;
  }
  answer_.reset();
  // Queued with the job as context: a job deleted meanwhile drops the question, and its
  // destructor answers it.
  QMetaObject::invokeMethod(
      this, [this, text = QString::fromStdString(name), original] { emit questionAsked(text, original); },
      Qt::QueuedConnection);
  answered_.wait(lock, [this] { return answer_.has_value(); });
  return *answer_;
}

void RunJob::Work() {
  RunCallbacks callbacks;
  callbacks.progress = [this](int position, int, const std::string& fileName) {
    QMetaObject::invokeMethod(
        this, [this, position, name = QString::fromStdString(fileName)] { emit progressed(position, name); },
        Qt::QueuedConnection);
  };
  callbacks.cancelRequested = [this] { return stop_.load() || (cancel_requested_ && cancel_requested_()); };
  callbacks.askOverwrite = [this](const std::string& name) { return Ask(name, false); };
  callbacks.askReplaceOriginal = [this](const std::string& name) { return Ask(name, true); };
  callbacks.rowChanged = [this](int row) {
    QMetaObject::invokeMethod(
        this, [this, row, copy = work_.Row(row)] { emit rowChanged(row, copy); }, Qt::QueuedConnection);
  };

  // The run keeps every photo's failure to its row. Whatever still escapes it (no memory for the
  // run's set-up, a front-end hook) ends the run like a cancel: the rows show how far it came.
  try {
    BatchRun run(
        work_, library_, std::move(settings_),
        [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }, threads_);
    summary_ = run.Run(callbacks);
    // A run that came to its end counted every row; only then does it know every output.
    if (summary_.saved + summary_.failed + summary_.notReached == work_.Count()) {
      for (int i = 0; i < work_.Count(); ++i) {
        outputs_.push_back(run.OutputPathOf(i));
      }
    }
  } catch (...) {
    summary_ = RunSummary{};
    outputs_.clear();
  }
  // Queued behind every row change and progress report the run sent.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (worker_.joinable()) {
          worker_.join();
        }
        finished_ = true;
        emit finished();
      },
      Qt::QueuedConnection);
}

}  // namespace ornalume
