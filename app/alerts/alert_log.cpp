/*
 * Keeps the alert history in a bounded queue and mirrors it to a file with one JSON object per
 * line. The constructor loads the file; add() then puts each entry in memory first, appends it or
 * rewrites the file, and finally publishes it. linesInFile_ follows the file's length, not the
 * queue's, and decides when to rewrite. lineOf and entryOf must agree on the field names, since
 * one reads back what the other wrote.
 */
#include "alerts/alert_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <polarune/bounded_json.h>
#include <nlohmann/json.hpp>

#include "common/log_util.h"

namespace polarune::app {

namespace {

std::string lineOf(const AlertLogEntry& e) {
  nlohmann::ordered_json j;
  j["time"] = e.timeMs;
  j["rule"] = std::string(alertRuleId(e.rule));
  // An action's entry has an event of its own, which readers that know only raises and
  // recoveries skip.
  j["event"] = !e.action.empty() ? "action" : e.raised ? "raised" : "recovered";
  j["value"] = e.value;
  j["threshold"] = e.threshold;
  if (!e.action.empty()) {
    // "event" is taken by the word "action" here, so the raise or recovery it belongs to goes
    // under a key of its own.
    j["for"] = e.raised ? "raised" : "recovered";
    j["action"] = e.action;
    j["detail"] = e.detail;
    if (e.outputCut) j["cut"] = true;
    if (e.test) j["test"] = true;
  }
  // Output of a command may be any bytes: never refuse the line for them.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<AlertLogEntry> entryOf(const QByteArray& line) {
  const auto j = polarune::json::parseBounded({line.constData(), std::size_t(line.size())});
  if (!j.is_object()) return std::nullopt;
  const auto time = j.find("time");
  const auto rule = j.find("rule");
  const auto event = j.find("event");
  const auto value = j.find("value");
  const auto threshold = j.find("threshold");
  if (time == j.end() || !time->is_number_integer() || rule == j.end() || !rule->is_string() ||
      event == j.end() || !event->is_string() || value == j.end() || !value->is_number() ||
      threshold == j.end() || !threshold->is_number()) {
    return std::nullopt;
  }
  const auto r = alertRuleFromId(rule->get<std::string>());
  std::string kind = event->get<std::string>();
  const bool isAction = kind == "action";
  if (isAction) {
    const auto of = j.find("for");
    // From here `kind` means raised or recovered for both sorts of entry, so one check below
    // serves both. An action without a usable "for" gets "" and is rejected there.
    kind = of != j.end() && of->is_string() ? of->get<std::string>() : std::string();
  }
  if (!r || (kind != "raised" && kind != "recovered")) return std::nullopt;
  AlertLogEntry e{time->get<std::int64_t>(), *r, kind == "raised", value->get<double>(),
                  threshold->get<double>()};
  if (isAction) {
    const auto action = j.find("action");
    const auto detail = j.find("detail");
    if (action == j.end() || !action->is_string() || action->get<std::string>().empty() ||
        detail == j.end() || !detail->is_string()) {
      return std::nullopt;
    }
    e.action = action->get<std::string>();
    e.detail = detail->get<std::string>();
    // lineOf writes these flags only when true, so an absent one reads as false; so does one of
    // the wrong type.
    const auto flag = [&](const char* name) {
      const auto f = j.find(name);
      return f != j.end() && f->is_boolean() && f->get<bool>();
    };
    e.outputCut = flag("cut");
    e.test = flag("test");
  }
  return e;
}

}  // namespace

std::string AlertLog::defaultPath() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored, as it would make the file depend on the working
  // directory.
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.local/state";
  return (base + "/polarune/alert-log.jsonl").toStdString();
}

AlertLog::AlertLog(std::string path) : path_(std::move(path)) { load(); }

void AlertLog::load() {
  if (path_.empty()) return;
  QFile file(QString::fromStdString(path_));
  if (!file.open(QIODevice::ReadOnly)) return;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.isEmpty()) continue;
    // Unreadable lines count too, because they take up room in the file until the next rewrite.
    ++linesInFile_;
    if (auto e = entryOf(line)) {
      entries_.push_back(*e);
      if (entries_.size() > kKept) entries_.pop_front();
    }
  }
}

void AlertLog::add(const AlertLogEntry& entry) {
  entries_.push_back(entry);
  if (entries_.size() > kKept) entries_.pop_front();
  if (!path_.empty()) {
    // With 1999 lines in the file the next entry triggers a rewrite instead of an append. That
    // entry is already in entries_, so it is written along with the rest, leaving 1000 lines and
    // room for 999 appends.
    if (linesInFile_ + 1 >= 2 * kKept) {
      rewrite();
    } else {
      const QString name = QString::fromStdString(path_);
      QDir().mkpath(QFileInfo(name).absolutePath());
      QFile file(name);
      const std::string line = lineOf(entry);
      if (file.open(QIODevice::Append) &&
          file.write(line.data(), static_cast<qint64>(line.size())) ==
              static_cast<qint64>(line.size())) {
        ++linesInFile_;
      } else {
        LogUtil::info("alert log: cannot write " + path_);
      }
    }
  }
  // Listeners hear of the entry even when the file could not be written, as it is in memory either
  // way.
  added.publish(entry);
}

void AlertLog::rewrite() {
  const QString name = QString::fromStdString(path_);
  QDir().mkpath(QFileInfo(name).absolutePath());
  // QSaveFile writes to a temporary file and replaces the old one on commit, so an interrupted
  // rewrite leaves the previous log whole.
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) {
    LogUtil::info("alert log: cannot write " + path_);
    return;
  }
  for (const AlertLogEntry& e : entries_) {
    const std::string line = lineOf(e);
    file.write(line.data(), static_cast<qint64>(line.size()));
  }
  // commit() also fails if an earlier write did, which is why the loop does not check them. After
  // a failure the count stays high, so the next add() tries the rewrite again.
  if (file.commit()) {
    linesInFile_ = entries_.size();
  } else {
    LogUtil::info("alert log: cannot write " + path_);
  }
}

}  // namespace polarune::app
