/*
 * Turns each keyring request into one run of the helper program, and the way that run ended into a
 * SecretResult. The public calls build a Job and put it in a queue shared by the whole process;
 * the front job is run, its outcome goes to its callback, and the next job starts. The queue has
 * no lock, so requests and helper outcomes must arrive on the same thread.
 */
#include "common/secret_store.h"

#include <deque>

#include "common/beside_module.h"
#include "common/helper_process.h"
#include "keyring_helper/keyring_exit.h"

namespace polarune::app {

namespace {

constexpr const char* kHelperName = "polarune-keyring";

struct Job {
  std::vector<std::string> arguments;
  QByteArray input;
  bool missingIsOk = false;
  SecretStore::Callback done;
};

std::string& configuredPath() {
  static std::string path;
  return path;
}

// The result starts as Unavailable, so a branch that sets only the error reports that kind. With
// exit status kNotFound, a remove (missingIsOk true) gives Ok with an empty value, while a read
// gives NotFound.
SecretResult resultOf(const HelperOutcome& helper, const Job& job) {
  SecretResult r;
  if (!helper.startError.empty()) {
    r.error = helper.startError;
    return r;
  }
  if (!helper.exited) {
    r.error = kHelperName + std::string(" ended without an answer");
    return r;
  }
  switch (helper.exitStatus) {
    case keyring_exit::kOk:
      r.kind = SecretResult::Kind::Ok;
      r.value = helper.out.toStdString();
      break;
    case keyring_exit::kNotFound:
      r.kind = job.missingIsOk ? SecretResult::Kind::Ok : SecretResult::Kind::NotFound;
      break;
    case keyring_exit::kUnavailable:
      r.error = helper.err.trimmed().toStdString();
      break;
    default:
      r.error = kHelperName + std::string(" failed (exit status ") +
                std::to_string(helper.exitStatus) + ")";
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
    running_ = true;
    const std::string program = SecretStore::helperPath();
    if (program.empty()) {
      HelperOutcome none;
      none.startError = std::string(kHelperName) + ": the program's folder is not known";
      finish(none);
      return;
    }
    // The job stays at the front until finish takes it off; jobs added meanwhile go to the back.
    runHelper(program, jobs_.front().arguments, jobs_.front().input,
              [this](const HelperOutcome& helper) { finish(helper); });
  }

  void finish(const HelperOutcome& helper) {
    // The job is taken off and running_ cleared before the callback, which may itself add a job.
    // If B is waiting when A's callback adds C, that add starts B, and C still comes after it.
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = false;
    const SecretResult r = resultOf(helper, job);
    if (job.done) job.done(r);
    if (!running_) startNext();  // unless the callback's own job has started already
  }

  std::deque<Job> jobs_;
  bool running_ = false;
};

// Never destroyed: nothing of it is left to tidy at exit, and a helper still running then (a
// logout just before quitting) finishes its job on its own.
Queue& queue() {
  static auto* q = new Queue;
  return *q;
}

void run(const char* op, const std::string& service, const std::string& key, QByteArray input,
         bool missingIsOk, SecretStore::Callback done) {
  queue().add(Job{{op, service, key}, std::move(input), missingIsOk, std::move(done)});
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
  // A path once found is kept. While it is empty the lookup is repeated on each call, so setting
  // an empty path brings back the default.
  if (configuredPath().empty()) configuredPath() = besideThisModule(kHelperName);
  return configuredPath();
}

}  // namespace polarune::app
