#pragma once
// Moves encoded messages between the UI side (the app module, on the UI thread) and the native
// side (plug-ins, on the platform thread). The engine hands out one messenger per side; each
// side must use its own only on its own thread, and every handler and reply callback of a side
// runs on that side's thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace polarune::engine {

// Called once per message: with the reply bytes, or with nullopt when the receiving side
// answered nothing (its reply object was released unanswered, or no handler was installed,
// in which case the bytes are the not-implemented envelope instead).
using BinaryReply = std::function<void(std::optional<std::vector<std::uint8_t>> reply)>;
using BinaryMessageHandler =
    std::function<void(std::vector<std::uint8_t> message, BinaryReply reply)>;

class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  // Sends a message to the other side. `reply` may be empty (fire and forget).
  virtual void send(const std::string& channel, std::vector<std::uint8_t> message,
                    BinaryReply reply = {}) = 0;
  // Installs (or, with an empty handler, removes) the handler for incoming messages.
  virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace polarune::engine
