#include "common/storage_manager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include "common/log_util.h"
#include "common/secret_store.h"
#include "common/startup_notices.h"

namespace polarune::app {

namespace {

constexpr int kKeyringOpenLimitMs = 10000;
// Whether the keyring holds a login, as this store last saw it: "true" or "false", absent
// until the keyring first gave a definite answer. Says only that, never the login.
const QString kLoginKeptKey = QStringLiteral("keyring/loginKept");

QString defaultIniPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         "/polarune/polarune.ini";
}

// Text QSettings wrote is UTF-8 with no control characters but line ends and tabs; random
// bytes or a binary file are neither, and QSettings would read them as a few odd keys and
// drop them at the first save.
bool looksDamaged(const QByteArray& bytes) {
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\n' && c != '\r' && c != '\t') return true;
    if (u == 0x7f) return true;
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  [[maybe_unused]] const QString text = utf8.decode(bytes);
  return utf8.hasError();
}

std::unique_ptr<PreferenceStore>& held() {
  static std::unique_ptr<PreferenceStore>* store = new std::unique_ptr<PreferenceStore>();
  return *store;
}

}  // namespace

PreferenceStore::PreferenceStore(const StorageOptions& options) : options_(options) {
  const QString path =
      options.iniPath.empty() ? defaultIniPath() : QString::fromStdString(options.iniPath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  const bool damaged = file.open(QIODevice::ReadOnly) && looksDamaged(file.readAll());
  file.close();
  if (!damaged) settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
  if (damaged || settings_->status() == QSettings::FormatError) {
    // Kept beside it, as it was, before the first save could overwrite it.
    settings_.reset();
    const QString aside = QString::fromStdString(keepAside(path.toStdString(), true));
    LogUtil::info("preferences: " + path.toStdString() + " is damaged; kept as " +
                  aside.toStdString() + ", starting on defaults");
    StartupNotices::add("设置文件已损坏，已使用默认设置启动。原文件保存在 %1", aside.toStdString());
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
  }
}

std::string PreferenceStore::keepAside(const std::string& path, bool move) {
  const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmss'Z'");
  const QString from = QString::fromStdString(path);
  QString target = from + ".broken-" + stamp;
  for (int i = 1; QFileInfo::exists(target); ++i) {
    target = from + ".broken-" + stamp + "-" + QString::number(i);
  }
  const bool kept = move ? QFile::rename(from, target) : QFile::copy(from, target);
  return kept ? target.toStdString() : std::string();
}

std::string PreferenceStore::keepCopyAside() const {
  settings_->sync();
  return keepAside(settings_->fileName().toStdString(), false);
}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::readable() const { return settings_->status() == QSettings::NoError; }

std::string PreferenceStore::fileName() const { return settings_->fileName().toStdString(); }

void PreferenceStore::open(std::function<void()> done) {
  auto finish = [this, done = std::move(done)] {
    if (!protectedValue_) {
      // Written unprotected by an older build: still read; the next save moves it.
      const QString key = QStringLiteral("KUser");
      if (settings_->contains(key))
        protectedValue_ = settings_->value(key).toString().toStdString();
    }
    if (done) done();
  };
  if (!options_.useKeyring) {
    keyringAvailable_ = false;
    LogUtil::info("keyring: not used; a login is kept for this run only");
    finish();
    return;
  }
  // Asking the keyring runs its helper program and may start the user's keyring daemon, or
  // its unlock prompt, for an answer this store already knows: when it last saw no login
  // there, the keyring is first asked when a login is stored. While that is not known (a
  // first run, or a keyring that did not answer) it is asked as always.
  if (settings_->value(kLoginKeptKey).toString() == QLatin1String("false")) {
    keyringAvailable_ = true;
    finish();
    return;
  }
  // A keyring that never answers (a stuck unlock prompt, say) must not keep the window from
  // appearing: after a while the run goes on as if there were none.
  auto answered = std::make_shared<bool>(false);
  auto onResult = [this, answered, finish](const SecretResult& r) {
    if (*answered) return;
    *answered = true;
    keyringAvailable_ = r.kind != SecretResult::Kind::Unavailable;
    if (r.kind == SecretResult::Kind::Ok) protectedValue_ = r.value;
    if (r.kind != SecretResult::Kind::Unavailable) {
      recordLoginKept(r.kind == SecretResult::Kind::Ok && !r.value.empty());
    }
    if (!keyringAvailable_) {
      LogUtil::info("keyring: no Secret Service (" + r.error +
                    "); a login is kept for this run only");
    }
    finish();
  };
  QTimer::singleShot(kKeyringOpenLimitMs, [onResult] {
    onResult(SecretResult{SecretResult::Kind::Unavailable, {}, "no answer"});
  });
  SecretStore::read(options_.keyringService, "KUser", onResult);
}

std::optional<std::string> PreferenceStore::getString(const std::string& key) const {
  if (isProtectedKey(key)) return protectedValue_;
  const QString k = QString::fromStdString(key);
  if (!settings_->contains(k)) return std::nullopt;
  return settings_->value(k).toString().toStdString();
}

void PreferenceStore::setString(const std::string& key, const std::string& value,
                                std::function<void(bool)> done) {
  if (isProtectedKey(key)) {
    setProtected(key, value, std::move(done));
    return;
  }
  settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
  settings_->sync();
  const bool stored = settings_->status() == QSettings::NoError;
  if (!stored) LogUtil::info("preferences: could not write " + fileName());
  if (done) done(stored);
}

bool PreferenceStore::removePlain(const std::string& key) {
  const QString k = QString::fromStdString(key);
  if (!settings_->contains(k)) return true;
  settings_->remove(k);
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

void PreferenceStore::setProtected(const std::string& key, const std::string& value,
                                   std::function<void(bool)> done) {
  protectedValue_ = value;
  // Whatever happens below, no copy of the token stays in the plain file.
  removePlain(key);
  if (!keyringAvailable_) {
    if (done) done(false);
    return;
  }
  // Recorded before the keyring is asked: a run ended in between then costs the next start a
  // needless question (a login) or the login it had just logged out of, never a kept login.
  recordLoginKept(!value.empty());
  auto finished = [done = std::move(done)](const SecretResult& r) {
    const bool stored = r.kind == SecretResult::Kind::Ok;
    if (!stored) LogUtil::info("keyring: could not store the login (" + r.error + ")");
    if (done) done(stored);
  };
  // Logging out stores "": the entry is removed rather than kept empty.
  if (value.empty()) {
    SecretStore::remove(options_.keyringService, key, std::move(finished));
  } else {
    SecretStore::write(options_.keyringService, key, value, std::move(finished));
  }
}

void PreferenceStore::recordLoginKept(bool kept) {
  const QString value = kept ? QStringLiteral("true") : QStringLiteral("false");
  if (settings_->value(kLoginKeptKey).toString() == value) return;
  settings_->setValue(kLoginKeptKey, value);
  settings_->sync();
}

void StorageManager::init(std::function<void()> done, const StorageOptions& options) {
  held() = std::make_unique<PreferenceStore>(options);
  held()->open(std::move(done));
}

PreferenceStore* StorageManager::sharedPreferences() { return held().get(); }

void StorageManager::close() { held().reset(); }

}  // namespace polarune::app
