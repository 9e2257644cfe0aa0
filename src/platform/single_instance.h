// SPDX-License-Identifier: MIT
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

namespace ornalume {

// One running copy per user and title: the first start holds a lock file in the runtime folder
// for its lifetime and listens on a local socket; a later start finds the lock taken and knocks
// on the socket so that the first copy can come to the front.
class SingleInstanceGuard {
 public:
  // folder: where the lock and the socket live; empty for the user's runtime folder.
  explicit SingleInstanceGuard(const QString& title, const QString& folder = QString());
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // The identifier the title stands for: title + ".OneInstance." with every "\" made "/".
  static QString IdentifierFor(const QString& title);

  // True when this is the first copy; it then keeps the lock and starts listening, and calls
  // onActivate (on the event loop) whenever a later copy knocks.
  bool Acquire(std::function<void()> onActivate);
  bool Held() const { return held_; }

  // From a later copy: asks the first one to come to the front. False if it could not be reached.
  bool ActivateFirst() const;

  QString LockPath() const { return lock_path_; }
  QString SocketPath() const { return socket_path_; }

 private:
  QString lock_path_;
  QString socket_path_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> on_activate_;
  bool held_ = false;
};

}  // namespace ornalume
