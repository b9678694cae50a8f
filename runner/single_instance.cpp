#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace polarune::runner {

namespace {

constexpr int kAnswerWithinMs = 1000;

}  // namespace

SingleInstance::SingleInstance(const QString& settingsFolder)
    : folder_(settingsFolder), lock_(settingsFolder + "/polarune.lock") {
  // Only a dead owner makes a lock stale, never its age: a program left running for days
  // keeps its lock.
  lock_.setStaleLockTime(std::chrono::milliseconds(0));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSettingsFolder() {
  // The folder of the preference store (app/common/storage_manager.cpp).
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/polarune";
}

QString SingleInstance::socketPath(const QString& settingsFolder) {
  const QString canonical = QFileInfo(settingsFolder).absoluteFilePath();
  const QByteArray hash =
      QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  // The user's runtime folder is private to the user; the temporary folder is the fallback.
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::tempPath();
  return dir + "/polarune-" + QString::fromLatin1(hash) + ".socket";
}

SingleInstance::Outcome SingleInstance::claim(bool showOther, std::string* line) {
  const std::string folder = folder_.toStdString();
  if (!QDir().mkpath(folder_)) {
    *line = "polarune: cannot create the settings folder " + folder +
            "; running without the one-instance guard";
    return Outcome::Unguarded;
  }
  // A second start racing the first: one of them gets the lock, the other waits for the
  // winner's socket a little.
  if (!lock_.tryLock(0)) {
    if (lock_.error() != QLockFile::LockFailedError) {
      *line = "polarune: cannot lock " + lock_.fileName().toStdString() +
              "; running without the one-instance guard";
      return Outcome::Unguarded;
    }
    qint64 pid = 0;
    QString host;
    QString app;
    lock_.getLockInfo(&pid, &host, &app);
    const QByteArray request = showOther ? "show\n" : "hello\n";
    if (ask(request)) {
      *line = "polarune: already running for " + folder + " (process " + std::to_string(pid) +
              (showOther ? "); its window was brought to the front" : ")");
      return Outcome::Handed;
    }
    *line = "polarune: another polarune (process " + std::to_string(pid) + ") holds " +
            lock_.fileName().toStdString() + " but did not answer; not starting a second one";
    return Outcome::NotReached;
  }

  const QString path = socketPath(folder_);
  // We hold the lock: a socket file still there is a crashed run's.
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    *line = "polarune: cannot listen on " + path.toStdString() + ": " +
            server_->errorString().toStdString() + "; a second start will not reach this one";
    // Still the one instance: the lock stands.
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine()) return;
        const QByteArray request = socket->readLine(64).trimmed();
        if (request == "show" && show_) show_();
        socket->write("ok\n");
        socket->disconnectFromServer();
      });
    }
  });
  return Outcome::First;
}

bool SingleInstance::ask(const QByteArray& request) {
  const QString path = socketPath(folder_);
  QDeadlineTimer deadline(kAnswerWithinMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      socket.write(request);
      socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
      while (!socket.canReadLine() &&
             socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      }
      if (socket.canReadLine() && socket.readLine().trimmed() == "ok") return true;
    }
    QThread::msleep(50);
  }
  return false;
}

}  // namespace polarune::runner
