#pragma once
// Counterpart of NativeMethod for channel "local/mac", used only when the platform text
// contains "macOS". The native side of that channel is not part of this program.
#include <memory>

#include "common/native_method.h"
#include "models/fan.h"

namespace polarune::app {

class LocalMacMethod {
 public:
  static LocalMacMethod& instance();

  void attach(engine::BinaryMessenger* messenger);
  void detach();

  // "modeChange" calls: the integer "mode" entry (calls without one are dropped).
  CallView<int> modeChange();
  // Sends "updateFan" with Fan.toJson(); the reply is not awaited.
  void updateFan(const Fan& fan);

 private:
  LocalMacMethod() = default;
  std::unique_ptr<engine::UiMethodChannel> channel_;
  Broadcast<engine::MethodCall> calls_;
};

}  // namespace polarune::app
