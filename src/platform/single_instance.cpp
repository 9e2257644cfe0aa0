// SPDX-License-Identifier: MIT
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace ornalume {

namespace {

constexpr int kKnockTimeoutMs = 2000;
constexpr char kKnock[] = "activate\n";

QString RuntimeFolder(const QString& folder) {
  if (!folder.isEmpty()) {
    return folder;
  }
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

QString SingleInstanceGuard::IdentifierFor(const QString& title) {
  QString id = title + QStringLiteral(".OneInstance.");
  id.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return id;
}

SingleInstanceGuard::SingleInstanceGuard(const QString& title, const QString& folder) {
  // The title may hold any character; a hash of the identifier makes a safe, fixed-length name.
  const QByteArray key =
      QCryptographicHash::hash(IdentifierFor(title).toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  const QDir dir(RuntimeFolder(folder));
  lock_path_ = dir.filePath(QStringLiteral("ornalume-%1.lock").arg(QString::fromLatin1(key)));
  socket_path_ = dir.filePath(QStringLiteral("ornalume-%1.sock").arg(QString::fromLatin1(key)));
}

SingleInstanceGuard::~SingleInstanceGuard() {
  server_.reset();
  if (lock_) {
    lock_->unlock();
  }
}

bool SingleInstanceGuard::Acquire(std::function<void()> onActivate) {
  if (held_) {
    return true;
  }
  lock_ = std::make_unique<QLockFile>(lock_path_);
  // Only a lock whose owner has died is stale; a long-running first copy keeps its claim.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    lock_.reset();
    return false;
  }
  held_ = true;
  on_activate_ = std::move(onActivate);
  // We own the lock, so a socket file left here belongs to a copy that died.
  QLocalServer::removeServer(socket_path_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      // Any knock means "come to the front"; its bytes carry nothing we act on.
      socket->disconnectFromServer();
      if (on_activate_) {
        on_activate_();
      }
    }
  });
  server_->listen(socket_path_);
  return true;
}

bool SingleInstanceGuard::ActivateFirst() const {
  QLocalSocket socket;
  socket.connectToServer(socket_path_);
  if (!socket.waitForConnected(kKnockTimeoutMs)) {
    return false;
  }
  socket.write(kKnock);
  socket.waitForBytesWritten(kKnockTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

}  // namespace ornalume
