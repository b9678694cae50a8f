/*
 * Owns the store and the recorder as a pair that comes and goes with the setting, while link
 * health is watched from the first start on. Both start and stop may be called repeatedly: start
 * tears down a running pair before building a new one, and stop does nothing when there is none.
 * Queries answer with an empty result or an error text while no store exists.
 */
#include "history/history_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "common/storage_manager.h"

namespace polarune::app::history {

namespace {
constexpr const char* kEnabledKey = "history/enabled";
}

HistoryService& HistoryService::instance() {
  static HistoryService* service = new HistoryService();  // lives until the process ends
  return *service;
}

std::string HistoryService::defaultPath() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty() || QFileInfo(base).isRelative()) {
    base = QDir::homePath() + "/.local/state";
  }
  return (base + "/polarune/history.sqlite").toStdString();
}

bool HistoryService::enabledSetting() {
  auto* store = StorageManager::sharedPreferences();
  const auto v = store ? store->getString(kEnabledKey) : std::nullopt;
  // Only a stored "0" turns history off; a missing preference store or a missing value counts as
  // on.
  return !v || *v != "0";
}

void HistoryService::setEnabledSetting(bool on) {
  if (auto* store = StorageManager::sharedPreferences())
    store->setString(kEnabledKey, on ? "1" : "0");
}

void HistoryService::start(StoreOptions options) {
  stop();
  linkHealth_.watch();
  if (!quitHooked_ && QCoreApplication::instance()) {
    // The service outlives the event loop: what is still in memory is written when the
    // program quits, not lost with the process.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [this] { stop(); });
    quitHooked_ = true;
  }
  if (options.path.empty()) options.path = defaultPath();
  // Remembered before the setting is checked, so that setEnabled(true) can later open the same
  // path even when this start creates no store.
  lastOptions_ = options;
  if (!enabledSetting()) return;
  store_ = std::make_unique<HistoryStore>(std::move(options));
  recorder_ = std::make_unique<HistoryRecorder>(*store_);
}

void HistoryService::setEnabled(bool on) {
  // The setting is stored first because start() reads it back and returns without a store while it
  // says off.
  setEnabledSetting(on);
  if (on) {
    start(lastOptions_);
  } else {
    stop();
  }
}

void HistoryService::stop() {
  // The recorder goes first: its callbacks use the store by reference, and a tick must not reach a
  // destroyed store.
  recorder_.reset();
  store_.reset();
}

std::vector<std::pair<std::int64_t, double>> HistoryService::since(const std::string& metric,
                                                                   std::int64_t sinceMs,
                                                                   std::size_t max) {
  const auto m = metricFromName(metric);
  if (!store_ || !m) return {};
  return store_->since(*m, sinceMs, max);
}

bool HistoryService::exportCsv(const std::string& range, const std::vector<std::string>& metrics,
                               const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!store_) return fail("history is off");
  const auto r = rangeFromName(range);
  if (!r) return fail("unknown range: " + range);
  std::vector<Metric> chosen;
  // The names are resolved before writing begins, so one unknown name leaves the file at path
  // untouched.
  for (const std::string& name : metrics) {
    const auto m = metricFromName(name);
    if (!m) return fail("unknown series: " + name);
    chosen.push_back(*m);
  }
  if (chosen.empty()) chosen.assign(kAllMetrics.begin(), kAllMetrics.end());
  return writeCsv(loadRange(*store_, *r, store_->now()), chosen, path, error);
}

}  // namespace polarune::app::history
