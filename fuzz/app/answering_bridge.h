#pragma once
// The bridge's end of channel "local" for the frame handler target, without an engine: the
// app's calls are decoded with the channel's codec as they are sent, every "cmd" text is
// recorded, and the encoded answers ("cmd": true, "getConnectedBleName": a fixed name) wait
// until answer() hands them back in order. The engine's thread and queues would only add a
// handoff per call; nothing the target feeds in passes through them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "polarune/engine/binary_messenger.h"

namespace polarune::app::fuzz {

class AnsweringBridge : public engine::BinaryMessenger {
 public:
  // Binds NativeMethod to the one bridge, made on first use and kept to the end.
  static AnsweringBridge& instance();

  void send(const std::string& channel, std::vector<std::uint8_t> message,
            engine::BinaryReply reply) override;
  // Nothing calls the app in this target.
  void setMessageHandler(const std::string&, engine::BinaryMessageHandler) override {}

  // Delivers the answers to every call sent so far, and to calls those answers send.
  void answer();
  // The "cmd" texts received since the last call, in order.
  std::vector<std::string> takeCommands() { return std::exchange(commands_, {}); }

 private:
  AnsweringBridge() = default;

  // Emptied by answer() but kept at its size, so an input that allocates nothing of its own
  // frees everything it allocated.
  std::vector<std::pair<engine::BinaryReply, std::vector<std::uint8_t>>> answers_;
  std::vector<std::string> commands_;
};

}  // namespace polarune::app::fuzz
