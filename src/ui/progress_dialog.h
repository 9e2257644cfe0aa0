// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ornalume {

// The run's progress window: stays on top, has no close box, shows the current file, how far the
// run is ("n/N") with the time it still needs, and a bar, and offers Cancel, which only raises a
// flag that the run reads (from any thread). Its width is fixed: a long name is shortened in the
// middle, so Cancel stays where it is. Once shown it stays up at least kMinimumShownMs, so that a
// short run does not merely flicker.
class ProcessHintDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMinimumShownMs = 200;
  static constexpr int kWidth = 440;

  explicit ProcessHintDialog(QWidget* parent = nullptr);

  // A new run of `maximum` photos: the count and the time left start afresh.
  void SetMaximum(int maximum);
  void SetPosition(int position);
  void SetFileName(const QString& name);
  // Shows the window and clears the cancel flag.
  void ShowProgress();
  // Hides the window once it was up long enough, then calls `then` (at once when it was up long
  // enough or not shown; otherwise later, from the window's event loop).
  void CloseProgress(std::function<void()> then = {});
  bool CancelRequested() const { return cancel_.load(); }
  void Button_CancelClick() { cancel_.store(true); }

  int Position() const;
  int Maximum() const;
  QString FileName() const;  // the whole name, as given
  QString ShownFileName() const;
  QString CountText() const;
  QString TimeLeft() const;

 signals:
  // The bar moved on to the photo at position (from 1).
  void positionChanged(int position);

 protected:
  // Esc is the Cancel button; the window itself closes only when the run is over.
  void reject() override { Button_CancelClick(); }

 private:
  QLabel* line_ = nullptr;
  QLabel* file_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* time_left_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QString file_name_;
  // The time the run has been working, without the time the window was away for a question.
  QElapsedTimer working_;
  qint64 worked_ms_ = 0;
  QPushButton* cancel_button_ = nullptr;
  QElapsedTimer shown_;
  std::atomic<bool> cancel_{false};
};

}  // namespace ornalume
