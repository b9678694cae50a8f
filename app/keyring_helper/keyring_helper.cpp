// polarune-keyring: one keyring job for the app, then exit (common/secret_store.h says why it
// runs apart from the app).
//
//   polarune-keyring read|write|remove SERVICE KEY
//
// write stores its standard input as the entry's text; read prints the entry's text on
// standard output. The exit status says how it went (keyring_exit.h); a failure's reason is
// one line on standard error. Nothing else is printed: above all, never a value.
#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QFile>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "keyring_helper/keyring_exit.h"

namespace {

using namespace polarune::app;

int exitStatusOf(const QKeychain::Job& job) {
  switch (job.error()) {
    case QKeychain::NoError:
      return keyring_exit::kOk;
    case QKeychain::EntryNotFound:
      return keyring_exit::kNotFound;
    default:
      return keyring_exit::kUnavailable;
  }
}

void writeAll(FILE* to, const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
  std::fflush(to);
}

QKeychain::Job* makeJob(const char* op, const QString& service) {
  QKeychain::Job* job = nullptr;
  if (std::strcmp(op, "read") == 0) {
    job = new QKeychain::ReadPasswordJob(service);
  } else if (std::strcmp(op, "write") == 0) {
    auto* write = new QKeychain::WritePasswordJob(service);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return nullptr;
    write->setTextData(QString::fromUtf8(in.readAll()));
    job = write;
  } else if (std::strcmp(op, "remove") == 0) {
    job = new QKeychain::DeletePasswordJob(service);
  }
  return job;
}

}  // namespace

int main(int argc, char** argv) {
  // A helper whose program has ended has no one left to answer: it goes too, rather than wait
  // for the rest of the session on a keyring that does not answer (an unlock prompt no one
  // sees, a Secret Service that never starts).
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) return keyring_exit::kUnavailable;
  QCoreApplication app(argc, argv);
  QKeychain::Job* job = argc == 4 ? makeJob(argv[1], QString::fromUtf8(argv[2])) : nullptr;
  if (!job) {
    std::fputs("usage: polarune-keyring read|write|remove SERVICE KEY\n", stderr);
    return keyring_exit::kUsage;
  }
  job->setAutoDelete(false);
  job->setInsecureFallback(false);  // never a plain-text fallback file
  job->setKey(QString::fromUtf8(argv[3]));
  int status = keyring_exit::kUnavailable;
  bool finished = false;
  QObject::connect(job, &QKeychain::Job::finished, &app, [&](QKeychain::Job* j) {
    status = exitStatusOf(*j);
    if (status == keyring_exit::kOk) {
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) {
        writeAll(stdout, read->textData().toUtf8());
      }
    } else if (status == keyring_exit::kUnavailable) {
      writeAll(stderr, j->errorString().simplified().toUtf8() + '\n');
    }
    finished = true;
    app.quit();
  });
  job->start();
  // A job may finish inside start(); quit() does nothing before the loop runs.
  if (!finished) app.exec();
  delete job;
  return status;
}
