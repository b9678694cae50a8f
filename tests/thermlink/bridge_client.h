#pragma once
// The UI side of channel "local" for the bridge's tests: a headless engine with the real
// plug-in registered, a UI channel that records the bridge's calls, and the lines the bridge
// printed.
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "polarune/engine/headless_engine.h"
#include "polarune/engine/method_call.h"
#include "polarune/engine/ui_method_channel.h"
#include "polarune/engine/value.h"

namespace thermlink::test {

class BridgeClient {
 public:
  BridgeClient();
  ~BridgeClient();  // shuts the engine down: the plug-in's teardown runs

  // Sends a call and pumps the UI side until its reply arrives.
  polarune::engine::MethodReply call(const std::string& method,
                                     const polarune::engine::Value& arguments = {});
  // Waits for the running scan and connect workers, then delivers everything they sent.
  void settle();
  // Pumps the UI side until `count` calls named `method` arrived; false if they did not.
  bool waitForCalls(const std::string& method, std::size_t count);

  // Arguments of the calls the bridge made so far with this name, in arrival order.
  std::vector<polarune::engine::Value> calls(const std::string& method) const;
  std::vector<std::string> lines() const;
  std::size_t countLines(const std::string& line) const;

  polarune::engine::HeadlessEngine& engine() { return *engine_; }

 private:
  std::unique_ptr<polarune::engine::HeadlessEngine> engine_;
  std::unique_ptr<polarune::engine::UiMethodChannel> channel_;
  std::vector<polarune::engine::MethodCall> incoming_;  // UI side only
  struct Lines {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
};

// The map {"name": name}, as "connect" takes it.
polarune::engine::Value NameArgument(const std::string& name);

}  // namespace thermlink::test

namespace polarune::engine {
// Readable values in test failure messages.
void PrintTo(const Value& value, std::ostream* out);
}  // namespace polarune::engine
