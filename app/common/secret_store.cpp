#include "common/secret_store.h"

#include <qt6keychain/keychain.h>

namespace polarune::app {

namespace {

SecretResult resultOf(QKeychain::Job* job, bool missingIsOk) {
  SecretResult r;
  switch (job->error()) {
    case QKeychain::NoError:
      r.kind = SecretResult::Kind::Ok;
      break;
    case QKeychain::EntryNotFound:
      r.kind = missingIsOk ? SecretResult::Kind::Ok : SecretResult::Kind::NotFound;
      break;
    default:
      r.kind = SecretResult::Kind::Unavailable;
      r.error = job->errorString().toStdString();
      break;
  }
  return r;
}

template <class JobT>
JobT* makeJob(const std::string& service, const std::string& key) {
  auto* job = new JobT(QString::fromStdString(service));
  job->setAutoDelete(true);
  job->setInsecureFallback(false);  // never a plain-text fallback file
  job->setKey(QString::fromStdString(key));
  return job;
}

}  // namespace

void SecretStore::read(const std::string& service, const std::string& key, Callback done) {
  auto* job = makeJob<QKeychain::ReadPasswordJob>(service, key);
  QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
    SecretResult r = resultOf(j, false);
    if (r.kind == SecretResult::Kind::Ok) {
      r.value = static_cast<QKeychain::ReadPasswordJob*>(j)->textData().toStdString();
    }
    if (done) done(r);
  });
  job->start();
}

void SecretStore::write(const std::string& service, const std::string& key,
                        const std::string& value, Callback done) {
  auto* job = makeJob<QKeychain::WritePasswordJob>(service, key);
  job->setTextData(QString::fromStdString(value));
  QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
    if (done) done(resultOf(j, false));
  });
  job->start();
}

void SecretStore::remove(const std::string& service, const std::string& key, Callback done) {
  auto* job = makeJob<QKeychain::DeletePasswordJob>(service, key);
  QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
    if (done) done(resultOf(j, true));
  });
  job->start();
}

}  // namespace polarune::app
