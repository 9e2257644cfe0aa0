// SPDX-License-Identifier: MIT
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace ornalume {

namespace {

constexpr int kKnockTimeoutMs = 2000;
constexpr char kKnock[] = "activate\n";
constexpr qsizetype kKnockLength = sizeof kKnock - 1;
// A whole knock, read or not, is given up after this.
constexpr int kReceiveTimeoutMs = 5000;

// Only a copy running as our own user may hand us anything. The socket's file mode says the
// same; this check holds even where the runtime folder is shared.
bool PeerIsOurUser(const QLocalSocket& socket) {
#ifdef Q_OS_LINUX
  ucred peer{};
  socklen_t length = sizeof peer;
  const int fd = static_cast<int>(socket.socketDescriptor());
  return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
#else
  (void)socket;
  return true;
#endif
}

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

bool SingleInstanceGuard::Acquire(KnockHandler onKnock) {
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
  on_knock_ = std::move(onKnock);
  // We own the lock, so a socket file left here belongs to a copy that died.
  QLocalServer::removeServer(socket_path_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      Receive(socket);
    }
  });
  server_->listen(socket_path_);
  return true;
}

void SingleInstanceGuard::Receive(QLocalSocket* socket) {
  if (!PeerIsOurUser(*socket)) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  // The knock is complete when the peer hangs up; until then its bytes are only collected.
  auto* timer = new QTimer(socket);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, socket, [socket] {
    socket->setProperty("dropped", true);
    socket->abort();
  });
  timer->start(kReceiveTimeoutMs);
  auto collect = [socket] {
    if (socket->property("dropped").toBool() || !socket->isOpen()) {
      return;
    }
    QByteArray bytes = socket->property("knock").toByteArray();
    bytes += socket->readAll();
    if (bytes.size() > kMaxKnockBytes) {
      socket->setProperty("dropped", true);
      socket->abort();
      return;
    }
    socket->setProperty("knock", bytes);
  };
  QObject::connect(socket, &QLocalSocket::readyRead, socket, collect);
  QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, collect] {
    collect();
    const bool dropped = socket->property("dropped").toBool();
    const QByteArray bytes = socket->property("knock").toByteArray();
    socket->deleteLater();
    if (!dropped && on_knock_ && bytes.startsWith(kKnock)) {
      on_knock_(DecodeKnock(bytes));
    }
  });
  // A peer that wrote and hung up before we got here has no disconnect still to come.
  if (socket->state() == QLocalSocket::UnconnectedState) {
    QMetaObject::invokeMethod(socket, "disconnected", Qt::QueuedConnection);
  }
}

QByteArray SingleInstanceGuard::EncodeKnock(const QStringList& files) {
  QByteArray bytes(kKnock);
  for (const QString& file : files) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(file));
    if (path.isEmpty() || path.contains('\0') || bytes.size() + path.size() + 1 > kMaxKnockBytes) {
      continue;
    }
    bytes += path;
    bytes += '\0';
  }
  return bytes;
}

QStringList SingleInstanceGuard::DecodeKnock(const QByteArray& bytes) {
  QStringList files;
  if (!bytes.startsWith(kKnock) || bytes.size() > kMaxKnockBytes) {
    return files;
  }
  // Only whole records count: anything after the last zero byte was cut off.
  const QList<QByteArray> records = bytes.mid(kKnockLength).split('\0');
  for (qsizetype i = 0; i + 1 < records.size(); ++i) {
    const QString path = QFile::decodeName(records[i]);
    if (!path.isEmpty() && QDir::isAbsolutePath(path)) {
      files << QDir::cleanPath(path);
    }
  }
  return files;
}

bool SingleInstanceGuard::ActivateFirst(const QStringList& files) const {
  QLocalSocket socket;
  socket.connectToServer(socket_path_);
  if (!socket.waitForConnected(kKnockTimeoutMs)) {
    return false;
  }
  QStringList absolute;
  for (const QString& file : files) {
    absolute << QDir::current().absoluteFilePath(file);
  }
  socket.write(EncodeKnock(absolute));
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(kKnockTimeoutMs)) {
      return false;
    }
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) {
    socket.waitForDisconnected(kKnockTimeoutMs);
  }
  return true;
}

}  // namespace ornalume
