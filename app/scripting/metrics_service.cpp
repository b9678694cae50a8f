/*
 * Keeps the metrics endpoint in step with the stored settings and feeds it fresh text. start()
 * follows the control's signals for the two facts text() needs, then apply() compares the settings
 * with the running server and starts, replaces or ends it. The setters write to the store and let
 * apply() read it back, so a stored value and a changed one take the same path. Two lists of
 * subscriptions differ in life: one lasts from start() to stop(), the other as long as a server
 * does.
 */
#include "scripting/metrics_service.h"

#include <QCoreApplication>
#include <QString>

#include "alerts/alert_monitor.h"
#include "common/storage_manager.h"
#include "control/control_signals.h"
#include "protocol/frame_parsing.h"
#include "scripting/metrics_source.h"
#include "scripting/metrics_text.h"

namespace polarune::app {

namespace {

constexpr const char* kServeKey = "metrics/serve";
constexpr const char* kPortKey = "metrics/port";
constexpr int kMinPort = 1024;
constexpr int kMaxPort = 65535;

}  // namespace

MetricsService& MetricsService::instance() {
  static MetricsService* service = new MetricsService();  // lives until the process ends
  return *service;
}

bool MetricsService::serveSetting() {
  auto* store = StorageManager::sharedPreferences();
  const auto v = store ? store->getString(kServeKey) : std::nullopt;
  return v && (*v == "true" || *v == "1");
}

int MetricsService::portSetting() {
  auto* store = StorageManager::sharedPreferences();
  const auto v = store ? store->getString(kPortKey) : std::nullopt;
  if (!v) return kDefaultMetricsPort;
  bool ok = false;
  const int port = QString::fromStdString(*v).trimmed().toInt(&ok);
  // " 9800 " gives 9800; "80", "70000" and "abc" give the default.
  return ok && port >= kMinPort && port <= kMaxPort ? port : kDefaultMetricsPort;
}

void MetricsService::setServe(bool on) {
  if (auto* store = StorageManager::sharedPreferences()) {
    store->setString(kServeKey, on ? "true" : "false");
  }
  // Before start() the value is just stored; start() picks it up through apply().
  if (started_) apply();
}

void MetricsService::setPort(int port) {
  if (port < kMinPort || port > kMaxPort) return;
  if (auto* store = StorageManager::sharedPreferences()) {
    store->setString(kPortKey, std::to_string(port));
  }
  if (started_) apply();
}

std::string MetricsService::text() const {
  return prometheusText(currentMetrics(statusSinceLink_, cpu_));
}

void MetricsService::start() {
  if (started_) return;
  started_ = true;
  if (!quitHooked_ && QCoreApplication::instance()) {
    // The server's threads end while Qt still runs, not with the static.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [this] { stop(); });
    // Stays set across stop(), so a second start() does not connect the quit handler again.
    quitHooked_ = true;
  }
  ControlSignals& control = ControlSignals::instance();
  watching_.push_back(control.tick.listen([this](const LoopTick& t) { cpu_ = t.cpuTemperature; }));
  watching_.push_back(control.frameRead.listen([this](const FrameRead& f) {
    if (f.kind == protocol::kOldStatusFrame || f.kind == protocol::kNewStatusFrame) {
      statusSinceLink_ = true;
    }
  }));
  // A link change in either direction clears the flag, so figures from an earlier link are not
  // shown as current ones.
  watching_.push_back(
      control.link.listen([this](const LinkChanged&) { statusSinceLink_ = false; }));
  apply();
}

void MetricsService::stop() {
  watching_.clear();
  subscriptions_.clear();
  server_.reset();
  started_ = false;
}

void MetricsService::apply() {
  const bool serve = serveSetting();
  const int port = portSetting();
  // A server already on the wanted port is left running, so applying unchanged settings does not
  // interrupt it.
  if (server_ && (!serve || server_->port() != port)) {
    subscriptions_.clear();
    server_.reset();
  }
  if (!serve || server_) return;
  auto server = std::make_unique<MetricsServer>();
  // Published before the server listens, so the first scrape does not get an empty text.
  server->publish(text());
  // On failure `server_` stays null and nothing is subscribed; the next apply() tries again.
  if (!server->start(port)) return;
  server_ = std::move(server);
  // A fresh text whenever the state may have moved: each loop tick, each frame from the
  // cooler, each change of the alerts.
  ControlSignals& control = ControlSignals::instance();
  subscriptions_.push_back(control.tick.listen([this](const LoopTick&) { publish(); }));
  subscriptions_.push_back(control.frameRead.listen([this](const FrameRead&) { publish(); }));
  subscriptions_.push_back(control.link.listen([this](const LinkChanged&) { publish(); }));
  subscriptions_.push_back(AlertMonitor::instance().changed.listen([this](int) { publish(); }));
}

void MetricsService::publish() {
  if (server_) server_->publish(text());
}

}  // namespace polarune::app
