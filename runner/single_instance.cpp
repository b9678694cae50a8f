#include "single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

namespace polarune::runner {

namespace {

constexpr int kAnswerWithinMs = 1000;

// The local socket, on plain POSIX calls: the window maps before anything else loads, and Qt
// Network would bring a dozen libraries (Kerberos, libproxy) into that time for one socket.
bool fillAddress(const std::string& path, sockaddr_un* address) {
  if (path.size() >= sizeof address->sun_path) return false;
  *address = {};
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Listens on `path`, only for this user (the socket file is made 0600, as its folder is the
// user's own); -1 with the reason in `error`.
int listenOn(const std::string& path, std::string* error) {
  sockaddr_un address;
  if (!fillAddress(path, &address)) {
    *error = "the path is too long";
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  ::unlink(path.c_str());
  const mode_t before = ::umask(0177);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const int bindError = errno;
  ::umask(before);
  if (!bound || ::listen(fd, 8) != 0) {
    *error = std::strerror(bound ? errno : bindError);
    ::close(fd);
    return -1;
  }
  return fd;
}

int connectTo(const std::string& path) {
  sockaddr_un address;
  if (!fillAddress(path, &address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One later start's request: a line of at most 64 bytes, answered with "ok", then closed. A
// client that sends no whole line within the answer time is closed too.
class Request : public QObject {
 public:
  Request(int fd, QObject* parent, std::function<void(const QByteArray&)> handle)
      : QObject(parent), fd_(fd), handle_(std::move(handle)) {
    auto* readable = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(readable, &QSocketNotifier::activated, this, [this] { read(); });
    auto* patience = new QTimer(this);
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, this, [this] { finish(); });
    patience->start(kAnswerWithinMs);
  }
  ~Request() override {
    // The notifier goes before the descriptor it watches.
    qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
    ::close(fd_);
  }

 private:
  void read() {
    if (finished_) return;
    char chunk[64];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n > 0) buffer_.append(chunk, static_cast<qsizetype>(n));
    const qsizetype end = buffer_.indexOf('\n');
    if (end < 0 && n > 0 && buffer_.size() < 64) return;  // the rest of the line is to come
    if (end >= 0) {
      handle_(buffer_.left(end).trimmed());
      [[maybe_unused]] const ssize_t sent = ::send(fd_, "ok\n", 3, MSG_NOSIGNAL);
    }
    finish();
  }
  void finish() {
    if (finished_) return;
    finished_ = true;
    deleteLater();
  }

  int fd_;
  std::function<void(const QByteArray&)> handle_;
  QByteArray buffer_;
  bool finished_ = false;
};

}  // namespace

SingleInstance::SingleInstance(const QString& settingsFolder)
    : folder_(settingsFolder), lock_(settingsFolder + "/polarune.lock") {
  // Only a dead owner makes a lock stale, never its age: a program left running for days
  // keeps its lock.
  lock_.setStaleLockTime(std::chrono::milliseconds(0));
}

SingleInstance::~SingleInstance() {
  if (server_ < 0) return;
  // The notifiers go before the socket they watch, and the socket file with the socket.
  qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
  ::close(server_);
  ::unlink(socketPath(folder_).toStdString().c_str());
}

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
  std::string error;
  server_ = listenOn(path.toStdString(), &error);
  if (server_ < 0) {
    *line = "polarune: cannot listen on " + path.toStdString() + ": " + error +
            "; a second start will not reach this one";
    // Still the one instance: the lock stands.
    return Outcome::First;
  }
  auto* incoming = new QSocketNotifier(server_, QSocketNotifier::Read, this);
  connect(incoming, &QSocketNotifier::activated, this, [this] {
    for (;;) {
      const int client = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) break;
      new Request(client, this, [this](const QByteArray& request) {
        if (request == "show" && show_) show_();
      });
    }
  });
  return Outcome::First;
}

bool SingleInstance::ask(const QByteArray& request) {
  const std::string path = socketPath(folder_).toStdString();
  QDeadlineTimer deadline(kAnswerWithinMs);
  while (!deadline.hasExpired()) {
    const int fd = connectTo(path);
    if (fd >= 0) {
      bool answered = false;
      if (::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) ==
          request.size()) {
        QByteArray reply;
        pollfd wait{fd, POLLIN, 0};
        while (!reply.contains('\n') && !deadline.hasExpired() &&
               ::poll(&wait, 1, static_cast<int>(deadline.remainingTime())) > 0) {
          char chunk[16];
          const ssize_t n = ::read(fd, chunk, sizeof chunk);
          if (n <= 0) break;
          reply.append(chunk, static_cast<qsizetype>(n));
        }
        answered = reply.left(reply.indexOf('\n')).trimmed() == "ok";
      }
      ::close(fd);
      if (answered) return true;
    }
    QThread::msleep(50);
  }
  return false;
}

}  // namespace polarune::runner
