/*
 * Plays the native side within the caller's own thread. send() decodes and records a call but only
 * queues its answer, so no reply callback runs inside send(); the app hears back when answer()
 * walks the queue.
 */
#include "answering_bridge.h"

#include "common/native_method.h"
#include "polarune/engine/codec.h"

namespace polarune::app::fuzz {

using engine::StandardMethodCodec;
using engine::Value;

AnsweringBridge& AnsweringBridge::instance() {
  static AnsweringBridge* bridge = [] {
    // Attaching inside the static's initializer binds NativeMethod exactly once, before any caller
    // gets the bridge.
    auto* made = new AnsweringBridge();  // NativeMethod keeps a channel on it to the end
    NativeMethod::instance().attach(made);
    return made;
  }();
  return *bridge;
}

void AnsweringBridge::send(const std::string& channel, std::vector<std::uint8_t> message,
                           engine::BinaryReply reply) {
  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  const auto call = codec.decodeMethodCall(message);
  std::vector<std::uint8_t> answer;
  if (channel != "local" || !call) {
    answer = codec.encodeError("malformed", "not a method call on channel \"local\"", Value());
  } else if (call->method == "cmd") {
    const auto* args = call->arguments.get<engine::ValueMap>();
    // With no argument map this is a placeholder iterator; the test of args below comes first, so
    // it is never compared or dereferenced.
    const auto it = args ? args->find("hex") : engine::ValueMap::const_iterator();
    // A malformed command is recorded as a marker, so a check of the expected texts fails instead
    // of missing it.
    commands_.push_back(args && it != args->end() && it->second.is<std::string>()
                            ? *it->second.get<std::string>()
                            : "<malformed cmd>");
    answer = codec.encodeSuccess(Value(true));
  } else if (call->method == "getConnectedBleName") {
    answer = codec.encodeSuccess(Value(std::string("Cooler-7")));
  } else {
    answer = codec.encodeNotImplemented();
  }
  if (reply) answers_.emplace_back(std::move(reply), std::move(answer));
}

void AnsweringBridge::answer() {
  // By index: an answer may send again, which adds to the end.
  for (std::size_t i = 0; i < answers_.size(); ++i) {
    // Moved into locals before the call: a reply that sends again may reallocate answers_, and a
    // reference into it would dangle.
    auto [reply, bytes] = std::move(answers_[i]);
    reply(std::move(bytes));
  }
  answers_.clear();
}

}  // namespace polarune::app::fuzz
