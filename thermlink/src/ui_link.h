#pragma once
// The process-wide channel "local" and the way native-to-UI calls reach it. The engine's
// messenger may be used from the platform thread only, so calls made on worker and
// notification threads are posted there, in the order they were made, and sent from there.
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "polarune/engine/method_channel.h"
#include "polarune/engine/task_runner.h"
#include "polarune/engine/value.h"

namespace thermlink {

class UiLink {
 public:
  static UiLink& instance();

  // Registration: `channel` takes the place of the stored one, which is destroyed after the
  // swap. Calls posted for the old channel and not yet sent are dropped, never sent through a
  // destroyed channel.
  void install(std::unique_ptr<polarune::engine::MethodChannel> channel,
               polarune::engine::TaskRunner* platformRunner);

  // A native-to-UI call from any thread: handed to the platform thread and sent from there.
  void post(std::string method, polarune::engine::Value arguments);

  // A native-to-UI call made on the platform thread itself, sent at once.
  void sendNow(const std::string& method, const polarune::engine::Value& arguments);

  // Plug-in teardown for the engine whose platform thread is `platformRunner`: nothing more
  // is posted to it or sent through its messenger, and calls still queued there are dropped.
  // The channel object itself stays until a new registration replaces it.
  void detach(polarune::engine::TaskRunner* platformRunner);

 private:
  UiLink() = default;
  void sendIfCurrent(std::uint64_t generation, const std::string& method,
                     const polarune::engine::Value& arguments);

  std::shared_mutex mutex_;
  std::unique_ptr<polarune::engine::MethodChannel> channel_;
  polarune::engine::TaskRunner* runner_ = nullptr;
  std::uint64_t generation_ = 0;  // changes whenever channel_ or runner_ changes
};

}  // namespace thermlink
