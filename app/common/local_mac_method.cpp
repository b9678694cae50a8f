/*
 * Publishes incoming channel calls to listeners, which see them through filtered views, and sends
 * fan data the other way.
 */
#include "common/local_mac_method.h"

#include "common/json_value.h"

namespace polarune::app {

using engine::MethodCall;
using engine::MethodReply;
using engine::Value;

LocalMacMethod& LocalMacMethod::instance() {
  static LocalMacMethod* mac = new LocalMacMethod();  // lives until the process ends
  return *mac;
}

void LocalMacMethod::attach(engine::BinaryMessenger* messenger) {
  channel_ = std::make_unique<engine::UiMethodChannel>(messenger, "local/mac");
  // Every call is answered with an empty success, whatever its method name and whether or not
  // anyone listens.
  channel_->setMethodCallHandler([this](const MethodCall& call) {
    calls_.publish(call);
    return MethodReply::success(Value());
  });
}

// Only the channel goes; the broadcast stays, so views made earlier still point at a live object.
void LocalMacMethod::detach() { channel_.reset(); }

CallView<int> LocalMacMethod::modeChange() {
  return CallView<int>(&calls_, "modeChange", [](const MethodCall& call) -> std::optional<int> {
    const auto* map = call.arguments.get<engine::ValueMap>();
    if (!map) return std::nullopt;
    auto it = map->find("mode");
    if (it == map->end()) return std::nullopt;
    // The integer may arrive in either width, so both are tried; any other type drops the call.
    if (auto i = it->second.get<std::int32_t>()) return *i;
    if (auto i = it->second.get<std::int64_t>()) return static_cast<int>(*i);
    return std::nullopt;
  });
}

void LocalMacMethod::updateFan(const Fan& fan) {
  // Without an attached channel the update is dropped, not queued.
  if (!channel_) return;
  channel_->invokeMethod("updateFan", toChannelValue(fan.toJson()));
}

}  // namespace polarune::app
