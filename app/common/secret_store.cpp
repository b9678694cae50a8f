#include "common/secret_store.h"

#include <dlfcn.h>

#include <QProcess>

#include <deque>
#include <filesystem>
#include <memory>

#include "keyring_helper/keyring_exit.h"

namespace polarune::app {

namespace {

constexpr const char* kHelperName = "polarune-keyring";

struct Job {
  QStringList arguments;
  QByteArray input;
  bool missingIsOk = false;
  SecretStore::Callback done;
};

// The helper beside the code of this module; "" when that folder cannot be told.
std::string besideThisCode() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&besideThisCode), &info) == 0 ||
      info.dli_fname == nullptr || info.dli_fname[0] != '/') {
    return {};
  }
  return (std::filesystem::path(info.dli_fname).parent_path() / kHelperName).string();
}

std::string& configuredPath() {
  static std::string path;
  return path;
}

SecretResult resultOf(QProcess& process, const Job& job) {
  SecretResult r;
  if (process.exitStatus() != QProcess::NormalExit) {
    r.error = kHelperName + std::string(" ended without an answer");
    return r;
  }
  switch (process.exitCode()) {
    case keyring_exit::kOk:
      r.kind = SecretResult::Kind::Ok;
      break;
    case keyring_exit::kNotFound:
      r.kind = job.missingIsOk ? SecretResult::Kind::Ok : SecretResult::Kind::NotFound;
      break;
    case keyring_exit::kUnavailable:
      r.error = process.readAllStandardError().trimmed().toStdString();
      break;
    default:
      r.error = kHelperName + std::string(" failed (exit status ") +
                std::to_string(process.exitCode()) + ")";
      break;
  }
  return r;
}

// One helper at a time, in the order the jobs came: a write followed by a read must read
// what was written.
class Queue {
 public:
  void add(Job job) {
    jobs_.push_back(std::move(job));
    if (!running_) startNext();
  }

 private:
  void startNext() {
    if (jobs_.empty()) return;
    running_ = std::make_unique<QProcess>();
    QProcess& p = *running_;
    const QString program = QString::fromStdString(SecretStore::helperPath());
    if (program.isEmpty()) {
      finish(SecretResult{SecretResult::Kind::Unavailable,
                          {},
                          std::string(kHelperName) + ": the program's folder is not known"});
      return;
    }
    QObject::connect(&p, &QProcess::finished,
                     [this] { finish(resultOf(*running_, jobs_.front())); });
    QObject::connect(&p, &QProcess::errorOccurred, [this](QProcess::ProcessError e) {
      if (e != QProcess::FailedToStart) return;  // the others end in finished()
      SecretResult r;
      r.error = "cannot start " + running_->program().toStdString() + ": " +
                running_->errorString().toStdString();
      finish(r);
    });
    p.start(program, jobs_.front().arguments, QIODevice::ReadWrite);
    if (p.state() != QProcess::NotRunning) {
      p.write(jobs_.front().input);
      p.closeWriteChannel();
    }
  }

  void finish(SecretResult r) {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (r.kind == SecretResult::Kind::Ok) r.value = running_->readAllStandardOutput().toStdString();
    // Still inside one of its signals: deleted once that has returned.
    running_.release()->deleteLater();
    if (job.done) job.done(r);
    if (!running_) startNext();  // unless the callback's own job has started already
  }

  std::deque<Job> jobs_;
  std::unique_ptr<QProcess> running_;
};

// Never destroyed: a write still running when the program ends (a logout just before
// quitting) is left to finish rather than killed by a destructor at exit.
Queue& queue() {
  static auto* q = new Queue;
  return *q;
}

void run(const char* op, const std::string& service, const std::string& key, QByteArray input,
         bool missingIsOk, SecretStore::Callback done) {
  queue().add(
      Job{{QString::fromLatin1(op), QString::fromStdString(service), QString::fromStdString(key)},
          std::move(input),
          missingIsOk,
          std::move(done)});
}

}  // namespace

void SecretStore::read(const std::string& service, const std::string& key, Callback done) {
  run("read", service, key, {}, false, std::move(done));
}

void SecretStore::write(const std::string& service, const std::string& key,
                        const std::string& value, Callback done) {
  run("write", service, key, QByteArray::fromStdString(value), false, std::move(done));
}

void SecretStore::remove(const std::string& service, const std::string& key, Callback done) {
  run("remove", service, key, {}, true, std::move(done));
}

void SecretStore::setHelperPath(std::string path) { configuredPath() = std::move(path); }

std::string SecretStore::helperPath() {
  if (configuredPath().empty()) configuredPath() = besideThisCode();
  return configuredPath();
}

}  // namespace polarune::app
