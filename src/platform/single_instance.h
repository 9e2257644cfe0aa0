// SPDX-License-Identifier: MIT
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ornalume {

// One running copy per user and title: the first start holds a lock file in the runtime folder
// for its lifetime and listens on a local socket; a later start finds the lock taken and knocks
// on the socket so that the first copy can come to the front, handing over the photos it was
// started with.
//
// A knock is "activate\n" followed by absolute file paths, each ending in a zero byte. The first
// copy takes knocks only from a peer of its own user, and treats what arrives as untrusted: a
// knock over kMaxKnockBytes or not finished within a few seconds is dropped whole, and only
// absolute paths are passed on.
class SingleInstanceGuard {
 public:
  // folder: where the lock and the socket live; empty for the user's runtime folder.
  explicit SingleInstanceGuard(const QString& title, const QString& folder = QString());
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // The identifier the title stands for: title + ".OneInstance." with every "\" made "/".
  static QString IdentifierFor(const QString& title);

  static constexpr qint64 kMaxKnockBytes = 1 << 20;

  using KnockHandler = std::function<void(const QStringList& files)>;

  // True when this is the first copy; it then keeps the lock and starts listening, and calls
  // onKnock (on the event loop) with the handed-over files whenever a later copy knocks.
  bool Acquire(KnockHandler onKnock);
  bool Held() const { return held_; }

  // From a later copy: asks the first one to come to the front and take files (absolute paths;
  // as many as fit in one knock). False if it could not be reached.
  bool ActivateFirst(const QStringList& files = {}) const;

  // The knock's bytes for these files, and the files a knock's bytes carry (empty when the bytes
  // are not a knock); the two halves of the channel's format.
  static QByteArray EncodeKnock(const QStringList& files);
  static QStringList DecodeKnock(const QByteArray& bytes);

  QString LockPath() const { return lock_path_; }
  QString SocketPath() const { return socket_path_; }

 private:
  QString lock_path_;
  QString socket_path_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  void Receive(QLocalSocket* socket);
  KnockHandler on_knock_;
  bool held_ = false;
};

}  // namespace ornalume
