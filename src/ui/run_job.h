// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/photo_list.h"
#include "export/batch_run.h"
#include "export/output_naming.h"
#include "export/run_setup.h"

namespace ornalume {

// The window's batch run as a job: it works on its own copy of the photo list on a thread of its
// own and reports through signals, which it emits on the thread that made it (the window's).
// Nothing of the window is touched from the worker, and the worker never waits for the window,
// except for an overwrite question, which only the user can answer.
//
// Lifetime: the job may be deleted at any time on its own thread; deleting it cancels the run,
// answers an open question with "No", and waits for the worker to stop.
class RunJob : public QObject {
  Q_OBJECT
 public:
  // cancelRequested is read from the worker (it must be thread-safe); the job's own Cancel()
  // stops the run too.
  RunJob(PhotoList work, LibraryView library, RunSettings settings, std::mt19937 random, int threads,
         std::function<bool()> cancelRequested, QObject* parent = nullptr);
  ~RunJob() override;
  RunJob(const RunJob&) = delete;
  RunJob& operator=(const RunJob&) = delete;

  void Start();
  void Cancel() { stop_.store(true); }
  // The answer to the question last asked by questionAsked; the worker goes on with it.
  void Answer(OverwriteAnswer answer);

  // Valid once finished() was emitted.
  const RunSummary& Summary() const { return summary_; }
  // Every row's output path when the run came to its end, otherwise empty.
  const std::vector<std::string>& Outputs() const { return outputs_; }
  // The generator after the run's draws, for the window to go on with.
  const std::mt19937& Random() const { return random_; }
  bool Finished() const { return finished_; }

 signals:
  // Before each photo: its place in the list (from 1) and its file name.
  void progressed(int position, const QString& fileName);
  // A row's texts or settings changed; `row` is the job's copy of it.
  void rowChanged(int index, const PhotoRow& row);
  // An output exists; `original` tells that it is one of the listed photos. Answer() releases
  // the worker.
  void questionAsked(const QString& name, bool original);
  // The run is over (by its end, a cancel or a failure); the worker has stopped.
  void finished();

 private:
  void Work();
  OverwriteAnswer Ask(const std::string& name, bool original);

  PhotoList work_;
  LibraryView library_;
  RunSettings settings_;
  std::mt19937 random_;
  int threads_;
  std::function<bool()> cancel_requested_;
  std::atomic<bool> stop_{false};

  // The question handed to the window: the worker waits on answered_ until Answer() or the
  // job's end. Guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<OverwriteAnswer> answer_;

  // Written by the worker before it signals its end, read on the job's thread after it.
  RunSummary summary_;
  std::vector<std::string> outputs_;
  bool finished_ = false;
  std::thread worker_;
};

}  // namespace ornalume
