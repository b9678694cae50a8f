#pragma once
// The history of the running program: the store, the recorder that feeds it and the link
// health, made once at start-up and kept for the life of the process (the window only
// watches them). The setting "history/enabled" in the preference store ("0" turns it off;
// on by default) decides whether samples are kept; the link health runs either way.
//
// The calls below work without the window, for the scripting interface as much as for the
// monitor tab.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_csv.h"
#include "history/history_range.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/link_health.h"

namespace polarune::app::history {

class HistoryService {
 public:
  static HistoryService& instance();

  // $XDG_STATE_HOME/polarune/history.sqlite ($HOME/.local/state when unset or relative).
  static std::string defaultPath();
  static bool enabledSetting();
  static void setEnabledSetting(bool on);

  // Opens the store (when the setting allows) and starts watching. Options fill in the
  // path and clock when left empty. Calling again restarts with the new options.
  void start(StoreOptions options = {});
  // Stops recording; what is in memory is written first.
  void stop();
  // Stores the setting and starts (with the options of the last start) or stops.
  void setEnabled(bool on);

  HistoryStore* store() { return store_.get(); }
  LinkHealth& linkHealth() { return linkHealth_; }

  // For scripts: the readings of `metric` ("cpu", "water", ...) after sinceMs, at most max,
  // oldest first (the newest max when there are more). Empty when history is off or the
  // name is unknown.
  std::vector<std::pair<std::int64_t, double>> since(const std::string& metric,
                                                     std::int64_t sinceMs, std::size_t max);
  // Writes range `range` ("5m", "1h", "24h", "7d", "30d") of the named series (all when
  // empty) to `path` as CSV. False with `error` set on an unknown name, history off or a
  // file that cannot be written.
  bool exportCsv(const std::string& range, const std::vector<std::string>& metrics,
                 const std::string& path, std::string* error = nullptr);

 private:
  HistoryService() = default;
  std::unique_ptr<HistoryStore> store_;
  std::unique_ptr<HistoryRecorder> recorder_;
  LinkHealth linkHealth_;
  StoreOptions lastOptions_;
  bool quitHooked_ = false;
};

}  // namespace polarune::app::history
